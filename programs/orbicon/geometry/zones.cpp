// Options [2] and [11] of the geometry menu: zone axes of planes.
#include <cmath>
#include <cstdint>
#include <string>

#include "orbicon/console/console.hpp"
#include "orbicon/geometry/geometry.hpp"
#include "orbicon/geometry/internal.hpp"
#include "platform/records/records.hpp"
#include "vdl/math3d/vectors3d.hpp"
#include "vdl/numerics/tolerance.hpp"

namespace orbicon::geometry {

namespace con = orbicon::console;
using detail::Read;

namespace {

// Finds the zone axis shared by two planes, and lists the planes that meet a given plane along a
// chosen axis within a range of angles. Both options take the axis from the integer cross product
// of the plane indices. The first needs no cell; the second measures angles with Current_Cell and
// leaves when none is given. Both loop until a prompt is left blank, and a failed read starts the
// questions again.
std::string I(std::string_view format, const vdl::math3d::Vec3<int32_t>& v) {
  return records::Formatted_Text(format, {v[0], v[1], v[2]});
}

}  // namespace

void Calc_Zone_Axis_Two_Planes() {
  for (;;) {
    detail::Head(
        "        GENERAL CRYSTALLOGRAPHY CALCULATOR ",
        {"          Zone axis common to two planes", "    ==========================================="});
    vdl::math3d::Vec3<int32_t> p1{};
    vdl::math3d::Vec3<int32_t> p2{};
    Read r = detail::Ask_Ints(
        " => Enter the indices (hkl) of the  first plane (3 integers or <cr> for exit): ", p1.data(), 3);
    // The second plane is asked for only after the first has read well, so one status covers both
    // prompts: blank at either leaves, an error at either starts over.
    if (r == Read::Ok)
      r = detail::Ask_Ints(
          " => Enter the indices (hkl) of the second plane (3 integers or <cr> for exit): ", p2.data(), 3);
    if (r == Read::Empty) return;
    if (r == Read::Failed) {
      con::Line(" -> Error in the indices ... retry!");
      con::Pause();
      continue;
    }
    // Planes (1 1 0) and (0 1 0) give [0 0 1]. Parallel planes such as (1 1 0) and (2 2 0) give [0
    // 0 0], which is printed like any other axis.
    const vdl::math3d::Vec3<int32_t> z = vdl::math3d::Cross_Product_I(p1, p2);
    con::Lines({"    (Indices) Plane1  (Indices) Plane2    [Zone Axis]   ",
                "     ==============    ==============     ============ "});
    con::Line("      " + I("(3i4)", p1) + "      " + I("(3i4)", p2) + "      " + I("(3i4)", z));
    con::Line("");
    con::Pause();
  }
}

void List_Planes_In_Zone() {
  for (;;) {
    detail::Head("                  GENERAL CRYSTALLOGRAPHY CALCULATOR ",
                 {"    List of planes intersecting a given one at a particular Zone Axis",
                  "   Forming an angle with the given plane within the interval [ang1,ang2]",
                  "    ================================================================="});
    // The search measures angles in the current cell: without one it has
    // nothing to measure.
    if (detail::No_Cell()) return;
    vdl::math3d::Vec3<int32_t> p0{};
    vdl::math3d::Vec3<int32_t> axis{};
    float range[2] = {0.0F, 0.0F};
    float dmin = 0.0F;
    Read r = detail::Ask_Ints(" => Enter the (hkl) indices of the     Plane (<cr> for exit): ", p0.data(), 3);
    if (r == Read::Ok)
      r = detail::Ask_Ints(" => Enter the [uvw] indices of the Zone Axis (<cr> for exit): ", axis.data(), 3);
    // The message is replaced only when the next prompt is reached, so after a failure it belongs
    // to the prompt that failed.
    std::string_view message = " -> Error in the indices ... retry!";
    if (r == Read::Ok) {
      r = detail::Ask_Reals(" => Enter the angular range to consider (<cr> for exit): ", range, 2);
      message = " -> Error in ang1-ang2 ... retry!";
    }
    if (r == Read::Ok) {
      r = detail::Ask_Reals(" => Enter the minimum d-spacing of planes (<cr> for exit): ", &dmin, 1);
      message = " -> Error in dmin ... retry!";
    }
    if (r == Read::Empty) return;
    if (r == Read::Failed) {
      con::Line(message);
      con::Pause();
      continue;
    }
    const double q1 = static_cast<double>(Current_Cell.Cell_Lengths[1]) / dmin + 1.0;
    const double q2 = static_cast<double>(Current_Cell.Cell_Lengths[2]) / dmin + 1.0;
    // The cap of 1.0e6 is applied before the cast and keeps the product of the three ranges near
    // 4e18, inside int64_t. A dmin of 0 makes the quotient infinite and the bound -1, which skips
    // the search and leaves the list empty.
    const int64_t n1 = std::isfinite(q1) ? static_cast<int64_t>(std::round(std::fmin(q1, 1.0e6))) : -1;
    const int64_t n2 = std::isfinite(q2) ? static_cast<int64_t>(std::round(std::fmin(q2, 1.0e6))) : -1;
    // Counts h from 0 to n1, k from -n1 to n1 and l from -n2 to n2. Bounds of 99 give 100 * 199 *
    // 199 = 3960100 and pass; bounds of 100 give 4080501 and are refused.
    if (n1 >= 0 && n2 >= 0 && (n1 + 1) * (2 * n1 + 1) * (2 * n2 + 1) > Max_Zone_Candidates) {
      con::Line(" -> dmin is too small: the search would visit more than " +
                std::to_string(Max_Zone_Candidates) + " planes ... retry!");
      con::Pause();
      continue;
    }
    const detail::Vec3R p0r{static_cast<float>(p0[0]), static_cast<float>(p0[1]), static_cast<float>(p0[2])};
    const detail::Vec3R c0 = vdl::cell::Get_Cart_Vector("R", p0r, Current_Cell);
    // For a given plane 0 0 0 this length is zero, but then every cross product is zero too, and
    // each candidate is skipped before the division by l0.
    const float l0 = detail::Length(c0);
    con::Line("");
    con::Line(" => List of planes intersecting (" + I("(3i3)", p0) + ") at the zone axis: [" +
              I("(3i3)", axis) + "]");
    int32_t count = 0;
    const auto N1 = static_cast<int32_t>(n1);
    const auto N2 = static_cast<int32_t>(n2);
    // Negative h is not visited, since (-h -k -l) is the same set of planes as (h k l). In the
    // layer h = 0 both signs do occur.
    for (int32_t h = 0; n1 >= 0 && h <= N1; ++h)
      for (int32_t k = N1; k >= -N1; --k)
        for (int32_t l = N2; l >= -N2; --l) {
          const vdl::math3d::Vec3<int32_t> c{h, k, l};
          if (h == 0 && k == 0 && l == 0) continue;
          // Keeps one triple per direction, so (2 0 0) is not listed beside (1 0 0). The integer
          // tests come first because they spare most candidates the conversion and the arc cosine.
          if (!vdl::numerics::Are_Coprime(c)) continue;
          const vdl::math3d::Vec3<int32_t> z = vdl::math3d::Cross_Product_I(p0, c);
          // A plane parallel to the given one has no zone axis with it.
          if (z == vdl::math3d::Vec3<int32_t>{0, 0, 0}) continue;
          // Proportional is enough: (1 0 0) with (1 2 0) gives [0 0 2], which belongs to the axis
          // [0 0 1].
          if (!vdl::numerics::Are_Proportional_I(z, axis, 3)) continue;
          const detail::Vec3R p = vdl::cell::Get_Cart_Vector(
              "R", {static_cast<float>(h), static_cast<float>(k), static_cast<float>(l)}, Current_Cell);
          const float phi = detail::Angle_Of_Cosine(detail::Dot(c0, p) / l0 / detail::Length(p));
          // The angle tested and printed is the supplement of that between the normals. In a cubic
          // cell (1 0 0) and (1 1 0) have normals 45 degrees apart, so they appear as 135, and a
          // range of 120 to 150 takes them.
          const float theta = 180.0F - phi;
          // Both ends are included. Written as a negated condition so that a NaN angle is skipped;
          // a range typed with the larger number first lists nothing.
          if (!(range[0] <= theta && theta <= range[1])) continue;
          ++count;
          con::Line("    #" + records::Formatted_Text("(i5)", {count}) + "  (hkl):" + I("(3i4)", c) +
                    "  Angle:" + records::Formatted_Text("(f9.3)", {theta}) + " degrees");
        }
    con::Line("");
    con::Pause();
  }
}

}  // namespace orbicon::geometry
