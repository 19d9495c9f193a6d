// Options [3] to [7] and [12] of the geometry menu: directions and angles.
#include <string>

#include "orbicon/console/console.hpp"
#include "orbicon/geometry/geometry.hpp"
#include "orbicon/geometry/internal.hpp"
#include "platform/records/records.hpp"
#include "vdl/numerics/scalar.hpp"

namespace orbicon::geometry {

namespace con = orbicon::console;
using detail::F3;
using detail::Read;
using detail::Vec3R;

namespace {

// Runs the geometry options that convert directions between direct, reciprocal and Cartesian
// components and measure angles. An option is a loop of screen head, prompts, calculation, listing
// and pause, which an empty answer ends and a bad answer starts again. The pair and unit-vector
// options share one routine for head, cell test and input, while the Euler option builds its own
// frame first and then asks for vectors to compare with it. All of them read the shared
// Current_Cell, whose metric tensors GD and GR carry components from one space to the other.
constexpr std::string_view Calculator = "        GENERAL CRYSTALLOGRAPHY CALCULATOR ";

std::string F(std::string_view format, float v) { return records::Formatted_Text(format, {v}); }

// Head, cell test and the directions of one pass; false to leave the
// option, with pass false when the pass is to start again.
bool Directions_Of_Pass(std::string_view title, int rule, std::initializer_list<std::string_view> prompts,
                        Vec3R* out, bool& pass) {
  // The rule value is the count of '=' signs drawn under the title, so it is adjusted by hand when
  // a title changes length.
  const std::string under = " " + std::string(static_cast<std::size_t>(rule), '=');
  detail::Head(Calculator, {title, under});
  // Result and pass together give three outcomes: false leaves the option, true with pass false
  // starts the pass again, and true with pass true means out is filled. pass is cleared first so
  // that the early returns need not set it.
  pass = false;
  if (detail::No_Cell()) return false;
  std::size_t i = 0;
  for (std::string_view prompt : prompts) {
    // One vector is stored for each prompt, so out must have room for as many vectors as there are
    // prompts: two for a pair, one for a unit vector.
    const Read r = detail::Ask_Reals(prompt, out[i++].data(), 3);
    if (r == Read::Empty) return false;
    if (r == Read::Failed) {
      con::Line(" -> Error in the indices ... retry!");
      con::Pause();
      return true;
    }
  }
  pass = true;
  return true;
}

void Zero_Direction(std::string_view message) {
  con::Line(message);
  con::Pause();
}

// Options [3], [4], [5]: two directions, their components in the three
// spaces and the angle between them.
enum class Pair { Direct, Reciprocal, Mixed };

void Angle_Of_Pair(Pair kind) {
  static constexpr std::string_view Rec_Head =
      "             Reciprocal space[A*]      Cartesian components[e]     Direct Components[A]";
  for (;;) {
    Vec3R v[2]{};
    bool pass = false;
    bool stay = false;
    if (kind == Pair::Direct) {
      stay = Directions_Of_Pass("     Angle between two directions in direct space", 52,
                                {" => Enter the [uvw] indices of the  first direction (<cr> for exit): ",
                                 " => Enter the [uvw] indices of the second direction (<cr> for exit): "},
                                v, pass);
    } else if (kind == Pair::Reciprocal) {
      stay = Directions_Of_Pass("     Angle between two directions in reciprocal space", 55,
                                {" => Enter the [hkl]* indices of the  first direction (<cr> for exit): ",
                                 " => Enter the [hkl]* indices of the second direction (<cr> for exit): "},
                                v, pass);
    } else {
      stay = Directions_Of_Pass(
          "     Angle between two directions one in reciprocal space and the other in direct space", 91,
          {" => Enter the [hkl]* indices of the reciprocal direction (<cr> for exit): ",
           " => Enter the [uvw]  indices of the   direct   direction (<cr> for exit): "},
          v, pass);
    }
    if (!stay) return;
    if (!pass) continue;
    // In the mixed case the first direction is reciprocal and the second direct, which is why the
    // two flags are derived separately and then steer the letter and the tensor for each vector.
    const bool first_rec = kind != Pair::Direct;
    const bool second_rec = kind == Pair::Reciprocal;
    const Vec3R c1 = vdl::cell::Get_Cart_Vector(first_rec ? "R" : "D", v[0], Current_Cell);
    const Vec3R c2 = vdl::cell::Get_Cart_Vector(second_rec ? "R" : "D", v[1], Current_Cell);
    // A metric tensor times the components gives the same vector's components in the other space:
    // GR turns [hkl]* into [uvw], GD turns [uvw] into [hkl]*. In a cubic cell with a = 4, GD takes
    // [1 1 0] to [16 16 0]*.
    const Vec3R o1 = detail::Times(first_rec ? Current_Cell.GR : Current_Cell.GD, v[0]);
    const Vec3R o2 = detail::Times(second_rec ? Current_Cell.GR : Current_Cell.GD, v[1]);
    const float l1 = detail::Length(c1);
    const float l2 = detail::Length(c2);
    // The lengths divide the cosine below, so a direction of practically no length has to be
    // turned away before that step.
    if (l1 < 1.0e-5F || l2 < 1.0e-5F) {
      Zero_Direction(" -> One of the directions is [0 0 0] ... retry!");
      continue;
    }
    // Direct and reciprocal axes are dual, so in the mixed case the plain sum hu + kv + lw is
    // already the scalar product and needs no metric. In a cubic cell with a = 4, [1 0 0]* and [1
    // 1 0] give 1 / 0.25 / 5.657 = 0.7071, which is 45 degrees. The other two cases take the
    // product of the Cartesian vectors.
    const float cosine = kind == Pair::Mixed ? detail::Dot(v[0], v[1]) / l1 / l2
                                             : detail::Dot(c1, c2) / l1 / l2;
    const float a = detail::Angle_Of_Cosine(cosine);
    if (kind == Pair::Mixed) {
      con::Line(Rec_Head);
      con::Line("  h- First:" + F3("(3f8.4)", v[0]) + "  " + F3("(3f8.4)", c1) + "  " + F3("(3f8.4)", o1));
      // The second vector was entered in direct space, so its typed components go last and the
      // converted ones first. This keeps both rows under the same headings of reciprocal,
      // Cartesian and direct.
      con::Line("  u-Second:" + F3("(3f8.4)", o2) + "  " + F3("(3f8.4)", c2) + "  " + F3("(3f8.4)", v[1]));
      con::Line("     Angle:" + F("(f10.5)", a) + " degrees  or 180-Angle:" + F("(f10.5)", 180.0F - a));
    } else if (kind == Pair::Reciprocal) {
      con::Line(Rec_Head);
      con::Line("     First:" + F3("(3f8.4)", v[0]) + "  " + F3("(3f8.4)", c1) + "  " + F3("(3f8.4)", o1));
      con::Line("    Second:" + F3("(3f8.4)", v[1]) + "  " + F3("(3f8.4)", c2) + "  " + F3("(3f8.4)", o2));
      con::Line("     Angle:" + F("(f10.5)", a) + " degrees  or  180-Angle: " + F("(f10.5)", 180.0F - a));
    } else {
      con::Line(
          "               Direct space[A]         Cartesian components[e]    Reciprocal Components[A*]");
      con::Line("     First:" + F3("(3f8.4)", v[0]) + "  " + F3("(3f8.4)", c1) + "  " + F3("(3f9.3)", o1));
      con::Line("    Second:" + F3("(3f8.4)", v[1]) + "  " + F3("(3f8.4)", c2) + "  " + F3("(3f9.3)", o2));
      con::Line("     Angle:" + F("(f10.5)", a) + " degrees  or  180-Angle:" + F("(f10.5)", 180.0F - a));
    }
    con::Line("");
    con::Pause();
  }
}

// Scales one direction to unit length in three descriptions: its own components, Cartesian ones
// and those of the other space. With a = 4 in a cubic cell, [1 1 0] has length 5.657, so the
// direct result is 0.1768 0.1768 0 and the reciprocal one, from [16 16 0]*, is 2.8284 2.8284 0.
void Unit_Vectors(bool reciprocal) {
  for (;;) {
    Vec3R v[1]{};
    bool pass = false;
    const bool stay =
        reciprocal
            ? Directions_Of_Pass("     Direction in reciprocal space => unitary direction in direct space",
                                 75, {" => Enter the [hkl]* indices of direction (<cr> for exit): "}, v, pass)
            : Directions_Of_Pass("     Direction in direct space => unitary direction in reciprocal space",
                                 75, {" => Enter the [uvw] indices of direction (<cr> for exit): "}, v, pass);
    if (!stay) return;
    if (!pass) continue;
    const Vec3R p = vdl::cell::Get_Cart_Vector(reciprocal ? "R" : "D", v[0], Current_Cell);
    const Vec3R other = detail::Times(reciprocal ? Current_Cell.GR : Current_Cell.GD, v[0]);
    // other describes the same vector as v[0], so q has the length of p apart from rounding. The
    // test of l below therefore covers the division by lq as well.
    const Vec3R q = vdl::cell::Get_Cart_Vector(reciprocal ? "D" : "R", other, Current_Cell);
    const float l = detail::Length(p);
    if (l < 1.0e-5F) {
      Zero_Direction(" -> The directions is [0 0 0] ... retry!");
      continue;
    }
    const float lq = detail::Length(q);
    const Vec3R unit = detail::Scaled(v[0], 1.0F / l);
    const Vec3R cart = detail::Scaled(p, 1.0F / l);
    const Vec3R moved = detail::Scaled(other, 1.0F / lq);
    if (reciprocal) {
      con::Line("                        [hkl]*: [" + F3("(3f9.4)", v[0]) + "]  -> Unit vector: [" +
                F3("(3f9.4)", unit) + "]");
      con::Line("   Cartesian Unit vector[hkl]c: [" + F3("(3f9.4)", cart) + "]");
      con::Line("      Direct Unit vector[uvw] : [" + F3("(3f9.4)", moved) + "]");
    } else {
      con::Line("                        [uvw] : [" + F3("(3f9.4)", v[0]) + "]  -> Unit vector: [" +
                F3("(3f9.4)", unit) + "]");
      con::Line("   Cartesian Unit vector[uvw]c: [" + F3("(3f9.4)", cart) + "]");
      con::Line("  Reciprocal Unit vector[hkl]*: [" + F3("(3f9.4)", moved) + "]*");
    }
    con::Line("");
    con::Pause();
  }
}

// The angles of u, v, w with one vector of the given space; false when the
// option is to be left.
bool Frame_Angles(const Vec3R (&frame)[3], bool reciprocal) {
  // Asks until one usable vector has been handled and then returns true. The vectors of frame must
  // have unit length, because their products with n are taken as cosines without further division.
  for (;;) {
    Vec3R h{};
    const Read r = detail::Ask_Reals(
        reciprocal ? " => Enter the components of a reciprocal space vector (<cr> for exit): "
                   : " => Enter the components of a direct space vector (<cr> for exit): ",
        h.data(), 3);
    if (r == Read::Empty) return false;
    // The vector is converted before the outcome of the read is looked at, so that one branch can
    // refuse both a bad answer and a zero vector. After a failed read p and l go no further than
    // that branch.
    const Vec3R p = vdl::cell::Get_Cart_Vector(reciprocal ? "R" : "D", h, Current_Cell);
    const float l = detail::Length(p);
    if (r == Read::Failed || l < 1.0e-5F) {
      // A vector without length has no angles: refused as [0 0 0].
      con::Line(r == Read::Failed ? " -> Error in the components ... retry!"
                                  : " -> The directions is [0 0 0] ... retry!");
      con::Pause();
      continue;
    }
    const Vec3R n = detail::Scaled(p, 1.0F / l);
    con::Line(" => The angles of the direction [" + F3("(3f10.5)", h) +
              (reciprocal ? "]* with vectors u,v & w are:" : "] with vectors u,v & w are:"));
    const char* names[3] = {"    Angle(u,h) =", "    Angle(v,h) =", "    Angle(w,h) ="};
    for (int i = 0; i < 3; ++i) {
      const float a = detail::Angle_Of_Cosine(detail::Dot(frame[i], n));
      con::Line(std::string(names[i]) + F("(f10.5)", a) + " Complementary:" + F("(f10.5)", 180.0F - a));
    }
    return true;
  }
}

}  // namespace

void Calc_Angle_Direct_Pair() { Angle_Of_Pair(Pair::Direct); }
void Calc_Angle_Reciprocal_Pair() { Angle_Of_Pair(Pair::Reciprocal); }
void Calc_Angle_Reciprocal_Direct() { Angle_Of_Pair(Pair::Mixed); }
void Calc_Unit_Vectors_Direct() { Unit_Vectors(false); }
void Calc_Unit_Vectors_Reciprocal() { Unit_Vectors(true); }

void Calc_Euler_Frame_Angles() {
  for (;;) {
    detail::Head("                  GENERAL CRYSTALLOGRAPHY CALCULATOR ",
                 {"           Enter Euler angles to get new Cartesian system u,v,w",
                  "    Calculate the angles of u,v,w with a direct and a reciprocal directions",
                  "    " + std::string(71, '=')});
    float e[3] = {0.0F, 0.0F, 0.0F};
    const Read r = detail::Ask_Reals(" => Enter the Angles Chi, Phi, Theta (<cr> for exit): ", e, 3);
    if (r == Read::Empty) return;
    if (r == Read::Failed) {
      con::Line(" -> Error in the angles ... retry!");
      con::Pause();
      continue;
    }
    using vdl::numerics::Cosd_sp;
    using vdl::numerics::Sind_sp;
    // The answers are taken in the order of the prompt: e[0] is Chi, e[1] Phi and e[2] Theta, in
    // degrees.
    const float cc = Cosd_sp(e[0]), sc = Sind_sp(e[0]);
    const float cp = Cosd_sp(e[1]), sp = Sind_sp(e[1]);
    const float ct = Cosd_sp(e[2]), st = Sind_sp(e[2]);
    // The rows are u, v and w in Cartesian components and are orthonormal for any angles, as
    // Frame_Angles needs. Three zero angles give the standard axes; Theta = 90 with the others 0
    // gives u = (0, 0, -1), v = (0, 1, 0) and w = (1, 0, 0).
    const Vec3R frame[3] = {{cp * ct * cc - sp * sc, sp * ct * cc + cp * sc, -st * cc},
                            {-cp * ct * sc - sp * cc, cp * cc - sp * ct * sc, st * sc},
                            {cp * st, sp * st, ct}};
    con::Lines({" => The unit vectors of the reference system <u,v,w>,",
                "    given in the Standard Cartesian system, are:"});
    // The frame depends on the Euler angles alone, so it is written before the cell is tested and
    // can be had without a cell.
    con::Line(" => u =(" + F3("(3f10.5)", frame[0]) + ")");
    con::Line(" => v =(" + F3("(3f10.5)", frame[1]) + ")");
    con::Line(" => w =(" + F3("(3f10.5)", frame[2]) + ")");
    // The angles are measured in the current cell.
    if (detail::No_Cell()) continue;
    // A direct vector is handled first, then a reciprocal one. An empty answer to either leaves
    // the whole option, not just that prompt.
    if (!Frame_Angles(frame, false)) return;
    if (!Frame_Angles(frame, true)) return;
    con::Line("");
    con::Pause();
  }
}

}  // namespace orbicon::geometry
