// Options [9] and [10] of the geometry menu: the planes of a zone with
// their face angles, and the edges of a trapezoidal face.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "orbicon/console/console.hpp"
#include "orbicon/geometry/geometry.hpp"
#include "orbicon/geometry/internal.hpp"
#include "orbicon/geometry/planes.hpp"
#include "platform/records/records.hpp"
#include "vdl/cell/transformations.hpp"

namespace orbicon::geometry {

namespace con = orbicon::console;
using detail::Read;

namespace detail {

// Lists the planes of a zone and finds which lattice directions can be the edges of a measured
// face. The options follow one path: indices and angles are asked, a basis of the lattice plane is
// sought in Current_Cell, its vectors are collected in a Plane_Vector_List, and the angles between
// pairs of them are compared with the given ones within a tolerance. The two edge options share
// Face_Directions for the middle of this path and then search the fitting pairs for a closed
// outline. Pairs hold positions in the list, whose indices, Cartesian vectors and lengths run in
// parallel, so the list must stay unchanged while they are in use.
std::string I3(std::string_view format, const Vec3I& v) {
  return records::Formatted_Text(format, {v[0], v[1], v[2]});
}
std::string F(std::string_view format, float v) { return records::Formatted_Text(format, {v}); }

// The value returned is meaningful when leave is false; on leaving it is merely the starting 1.0.
float Ask_Tolerance(bool& leave) {
  // An answer that does not read is asked again; the end of the input leaves.
  for (;;) {
    const std::string answer = con::Adjusted(
        con::Ask(" => Angular tolerance in degrees (<cr> for exit): ", 80));
    leave = answer.empty();
    float tol = 1.0F;
    // One degree is the smallest tolerance used: an answer of 0.2 becomes 1, while 2.5 stays as it
    // is.
    if (leave || con::Read_Answer(answer, {tol})) return std::fmax(tol, 1.0F);
  }
}

// An infinite value or a NaN is refused here, since the comparisons with the tolerance later could
// not match it to a calculated angle.
bool Ask_Angle(const std::string& prompt, float& value) {
  return con::Ask_Values(prompt, {value}) && std::isfinite(value);
}

// The basis holds its vectors in columns, so the second index picks the vector. The callers here
// take columns 1 and 2 as the two vectors that span the plane.
Vec3I Basis_Column(const vdl::cell::Mat3I& basis, std::size_t k) {
  return {basis[0][k], basis[1][k], basis[2][k]};
}

void Too_Many_Vectors() {
  con::Line(" -> The limit gives more than " + std::to_string(Max_Plane_Vectors) +
            " lattice vectors in the plane ... retry!");
  con::Pause();
}

// The edge options after their angles: the longest direction and the
// tolerance asked, the face's basis written, its directions listed.
enum class Step { Ok, Again, Leave };
// Chooses how Face_Directions writes the basis: Polygon before it is known whether one was found,
// Trapezoid after a basis was found.
enum class Basis_Lines { Trapezoid, Polygon };

// Callers may use tol and list after Ok alone. Again means a message has been given and the option
// restarts from its head; Leave means an empty answer was given.
Step Face_Directions(const Vec3I& hkl, float& tol, Plane_Vector_List& list, Basis_Lines style) {
  float dmax = 0.0F;
  const Read r = Ask_Reals(" => Enter the maximun distance in angstrom for n_uvw (<cr> for exit): ", &dmax, 1,
                           " -> Error in n_max ... retry!");
  if (r != Read::Ok) return r == Read::Empty ? Step::Leave : Step::Again;
  bool leave = false;
  tol = Ask_Tolerance(leave);
  if (leave) return Step::Leave;
  vdl::cell::Mat3I basis{};
  bool found = false;
  // With the last argument true the basis is sought in the direct plane perpendicular to [hkl]*,
  // which matches Lattice::Direct below. The zone option leaves that argument out and works in the
  // reciprocal plane.
  vdl::cell::Get_Basis_From_Uvw(dmax, hkl, Current_Cell, basis, found, true);
  const Vec3I b1 = Basis_Column(basis, 1);
  const Vec3I b2 = Basis_Column(basis, 2);
  if (style == Basis_Lines::Polygon) con::Lines({"  a1: " + I3("(3i4)", b1), "  a2: " + I3("(3i4)", b2)});
  if (!found) {
    con::Line(" => Problem in getting the basis in the direct plane perpendicular to [" + I3("(3i3)", hkl) +
              "]*");
    con::Pause();
    return Step::Again;
  }
  if (style == Basis_Lines::Trapezoid)
    con::Lines({" ", "    Basis vector-a1: [" + I3("(3i4)", b1) + " ]",
                "    Basis vector-a2: [" + I3("(3i4)", b2) + " ]"});
  // dmax bounds the vectors collected from the basis as well as the search for the basis itself. A
  // false result is treated as more vectors than the list can take, and a smaller distance then
  // helps.
  if (!Plane_Lattice_Vectors(b1, b2, dmax, Current_Cell, list, Lattice::Direct)) {
    Too_Many_Vectors();
    return Step::Again;
  }
  return Step::Ok;
}

}  // namespace detail

using detail::F;
using detail::I3;

void List_Zone_Plane_Angles() {
  for (;;) {
    detail::Head(
        "                   GENERAL CRYSTALLOGRAPHY CALCULATOR ",
        {"      Zone axis: list of zone planes and angles, special angles", " " + std::string(68, '=')});
    if (detail::No_Cell()) return;
    Vec3I uvw{};
    Read r = detail::Ask_Ints(" => Enter the [uvw] indices of direction (<cr> for exit): ", uvw.data(), 3,
                              " -> Error in the indices ... retry!");
    if (r == Read::Empty) return;
    if (r == Read::Failed) continue;
    int32_t n = 0;
    r = detail::Ask_Ints(" => Enter the number of special inter-face angles to match (<cr> for exit): ", &n,
                         1, " -> Error in n_angles ... retry!");
    if (r == Read::Empty) return;
    if (r == Read::Failed) continue;
    std::vector<float> special;
    float tol = 1.0F;
    bool failed = false;
    // With a count of zero or less, neither special angles nor a tolerance are asked, and the
    // option ends with the plain table of pairs.
    if (n > 0) {
      for (int32_t a = 1; a <= n && !failed; ++a) {
        float v = 0.0F;
        if (!detail::Ask_Angle(" => Enter the special angle : " + records::Formatted_Text("(i2)", {a}) + ": ",
                               v))
          failed = true;
        // The value is stored even when its read failed; that does no harm because the failure
        // branch restarts the pass and special is built anew.
        special.push_back(v);
      }
      if (failed) {
        // The end of the input, or an angle that is no number.
        con::Line(" -> Error in the angles ... retry!");
        con::Pause();
        continue;
      }
      bool leave = false;
      tol = detail::Ask_Tolerance(leave);
      if (leave) return;
    }
    float dmin = 0.0F;
    r = detail::Ask_Reals(" => Enter the minimum d-spacing of planes (<cr> for exit): ", &dmin, 1,
                          " -> Error in dmin ... retry!");
    if (r == Read::Empty) return;
    if (r == Read::Failed) continue;
    vdl::cell::Mat3I basis{};
    bool found = false;
    vdl::cell::Get_Basis_From_Uvw(dmin, uvw, Current_Cell, basis, found);
    if (!found) {
      con::Line(" => Problem in getting the basis in the reciprocal plane perpendicular to [" +
                I3("(3i3)", uvw) + "]");
      con::Pause();
      continue;
    }
    Plane_Vector_List list;
    // For a zone the vectors are reciprocal ones, so the entries of the list are the plane indices
    // (hkl) and dmin is the limit handed on for them.
    if (!Plane_Lattice_Vectors(detail::Basis_Column(basis, 1), detail::Basis_Column(basis, 2), dmin,
                               Current_Cell, list, Lattice::Reciprocal)) {
      detail::Too_Many_Vectors();
      continue;
    }
    con::Lines({"    Face indices    Face indices     Normal Angle     Face Angle",
                "    ============    ============     ============     =========="});
    struct Match {
      std::size_t i, j;
      float angle;
      std::size_t a;
    };
    std::vector<Match> matches;
    const auto count = static_cast<std::size_t>(list.Count);
    // Writing i + 1 < count keeps an empty list out of the loop, where count - 1 would wrap round
    // as an unsigned number. Starting j at i + 1 takes each pair once.
    for (std::size_t i = 0; i + 1 < count; ++i)
      for (std::size_t j = i + 1; j < count; ++j) {
        const float phi = Angle_From_Norms(list.Cartesian[i], list.Lengths[i], list.Cartesian[j],
                                           list.Lengths[j]);
        // The angle between two faces is the supplement of the angle between their normals:
        // normals 60 degrees apart give a face angle of 120.
        const float face = 180.0F - phi;
        con::Line("    " + I3("(3i4)", list.Indices[i]) + "    " + I3("(3i4)", list.Indices[j]) + "      " +
                  F("(f10.4)", phi) + "      " + F("(f10.4)", face));
        // The loop goes on after a match, so one pair can be listed for several special angles.
        // With 119.5 and 120.5 asked and a tolerance of 1, a face angle of 120 is recorded twice.
        for (std::size_t a = 0; a < special.size(); ++a)
          if (std::fabs(face - special[a]) < tol) matches.push_back({i, j, face, a});
      }
    if (n > 0) {
      const std::string rule = "    ============    ============     ==============     ================";
      con::Lines({" ", "    Special angles to compare with calculations", rule,
                  "    Face indices    Face indices     Observed Angle     Calculated Angle", rule});
      for (const Match& m : matches)
        con::Line("    " + I3("(3i4)", list.Indices[m.i]) + "    " + I3("(3i4)", list.Indices[m.j]) +
                  "       " + F("(f10.4)", special[m.a]) + "       " + F("(f10.4)", m.angle));
    }
    con::Line(" ");
    con::Pause();
  }
}

void Index_Trapezoid_Edges() {
  for (;;) {
    detail::Head("        GENERAL CRYSTALLOGRAPHY CALCULATOR ",
                 {"          Indexing edges of trapezoids", " " + std::string(47, '=')});
    if (detail::No_Cell()) return;
    Vec3I hkl{};
    Read r = detail::Ask_Ints(" => Enter the (hkl) indices of plane (<cr> for exit): ", hkl.data(), 3,
                              " -> Error in the indices ... retry!");
    if (r == Read::Empty) return;
    if (r == Read::Failed) continue;
    float given[4] = {0.0F, 0.0F, 0.0F, 0.0F};
    bool failed = false;
    for (int32_t e = 1; e <= 3 && !failed; ++e)
      failed = !detail::Ask_Angle(
          " => Enter the angle between edge: " + records::Formatted_Text("(i2)", {e}) + " and edge " +
              records::Formatted_Text("(i2)", {e + 1}) + ": ",
          given[e - 1]);
    if (failed) {
      con::Line(" -> Error in the angles ... retry!");
      con::Pause();
      continue;
    }
    // The four inner angles of a quadrilateral add up to 360 degrees, so the last is derived and
    // not asked: 110, 70 and 110 leave 70.
    given[3] = 360.0F - given[0] - given[1] - given[2];
    float tol = 1.0F;
    Plane_Vector_List list;
    const detail::Step step = detail::Face_Directions(hkl, tol, list, detail::Basis_Lines::Trapezoid);
    if (step == detail::Step::Leave) return;
    if (step == detail::Step::Again) continue;
    // Captures the list by reference, so it has to be filled before the first call;
    // Face_Directions has done that by now.
    auto angle = [&](std::size_t i, std::size_t j) {
      return Angle_From_Norms(list.Cartesian[i], list.Lengths[i], list.Cartesian[j], list.Lengths[j]);
    };
    struct Pair {
      std::size_t p1, p2;
      int k;
    };
    std::vector<Pair> pairs;
    const auto count = static_cast<std::size_t>(list.Count);
    for (std::size_t i = 0; i + 1 < count; ++i)
      for (std::size_t j = i + 1; j < count; ++j) {
        const float theta = angle(i, j);
        for (int k = 0; k < 4; ++k)
          if (std::fabs(theta - given[k]) < tol) {
            pairs.push_back({i, j, k + 1});
            break;
          }
      }
    struct Row {
      std::size_t d1, d2;
      float calc;
    };
    int32_t solutions = 0;
    int32_t best_number = 0;
    int32_t equivalent = 0;
    float best = 999999.0F;
    Row best_rows[4]{};
    // Here p supplies edges 1 and 2, which enclose the first angle, and q supplies edges 3 and 4,
    // which enclose the third. What remains is to find which end of q adjoins which end of p, so
    // that the second and fourth angles fit too.
    for (const Pair& p : pairs) {
      if (p.k != 1) continue;
      const float theta1 = angle(p.p1, p.p2);
      for (const Pair& q : pairs) {
        if (q.k != 3) continue;
        // Both angles start from the first direction of q. Its angle to either direction of p
        // decides how q is laid against p; the remaining ends are then measured to see whether the
        // outline closes.
        const float alpha = angle(p.p1, q.p1);
        const float beta = angle(p.p2, q.p1);
        const bool t1 = std::fabs(alpha - given[1]) < tol;
        const bool t2 = std::fabs(alpha - given[3]) < tol;
        const bool t3 = std::fabs(beta - given[1]) < tol;
        const bool t4 = std::fabs(beta - given[3]) < tol;
        if (!t1 && !t2 && !t3 && !t4) continue;
        const float theta3 = angle(q.p1, q.p2);
        Row row2{};
        Row row4{};
        bool closes = false;
        if (t1) {
          // row2 is the corner compared with the second given angle and row4 the one compared with
          // the fourth, whichever ends of p and q they join. Here q.p1 adjoins p.p1, which leaves
          // p.p2 and q.p2 for the fourth corner.
          row2 = {p.p1, q.p1, alpha};
          row4 = {p.p2, q.p2, angle(q.p2, p.p2)};
          closes = std::fabs(row4.calc - given[3]) < tol;
        } else if (t2) {
          // q.p1 meets p.p1 at the fourth angle in this arrangement, so the corner still to be
          // checked is the second, between p.p2 and q.p2.
          row2 = {p.p2, q.p2, angle(q.p2, p.p2)};
          row4 = {p.p1, q.p1, alpha};
          closes = std::fabs(row2.calc - given[1]) < tol;
        } else if (t3) {
          // The order of q is turned round against p: q.p1 meets p.p2 at the second angle, and the
          // fourth is left to p.p1 and q.p2.
          row2 = {p.p2, q.p1, beta};
          row4 = {p.p1, q.p2, angle(q.p2, p.p1)};
          closes = std::fabs(row4.calc - given[3]) < tol;
        } else {
          row2 = {p.p1, q.p2, angle(q.p2, p.p1)};
          row4 = {p.p2, q.p1, beta};
          closes = std::fabs(row2.calc - given[1]) < tol;
        }
        if (!closes) continue;
        ++solutions;
        // The sum of the four deviations as a percentage of the full 360 degrees. Deviations of
        // 0.5, 0.3, 0.2 and 0.8 add up to 1.8 and give 0.5 percent.
        const float rf = 100.0F *
                         (std::fabs(theta1 - given[0]) + std::fabs(theta3 - given[2]) +
                          std::fabs(row2.calc - given[1]) + std::fabs(row4.calc - given[3])) /
                         360.0F;
        // A solution has to be better by more than 0.001 to replace the best, so rounding does not
        // pass for progress. After a best of 0.500, a value of 0.4995 counts as equivalent, while
        // 0.498 takes over and sets that count back to zero.
        if (rf < best - 0.001F) {
          best = rf;
          best_number = solutions;
          equivalent = 0;
          best_rows[0] = {p.p1, p.p2, theta1};
          best_rows[1] = row2;
          best_rows[2] = {q.p1, q.p2, theta3};
          best_rows[3] = row4;
          con::Line(" ");
          // Solutions are written when they improve on the best so far, but numbered among all
          // that close, so the numbers on the screen can have gaps.
          con::Line("   Sol# " + records::Formatted_Text("(i5)", {solutions}) + "    " +
                    I3("(3i3)", list.Indices[p.p1]) + " --- " + I3("(3i3)", list.Indices[p.p2]) +
                    F("(f10.3)", theta1) + "   R-factor(%)=" + F("(f7.3)", rf));
          for (const Row& w : {row2, best_rows[2], row4})
            con::Line(std::string(17, ' ') + I3("(3i3)", list.Indices[w.d1]) + " --- " +
                      I3("(3i3)", list.Indices[w.d2]) + F("(f10.3)", w.calc));
        } else if (std::fabs(rf - best) < 0.001F) {
          ++equivalent;
        }
      }
    }
    // Without a solution best_rows still holds zeros, which would index the list as if they were
    // real directions, so the pass ends before the table is written.
    if (solutions == 0) {
      con::Line(" => NO solution! ... increase tolerance?");
      con::Pause();
      continue;
    }
    con::Line(" ");
    con::Line(" -> The best solution is that of number: " + records::Formatted_Text("(i3)", {best_number}) +
              " of R-Factor(%)=" + F("(f7.3)", best));
    con::Line("    and " + records::Formatted_Text("(i2)", {equivalent}) +
              " additional equivalent solutions");
    con::Lines({" ", "           u  v  w  ---  u  v  w   Angle(Obs)  Angle(Cal)    Obs-Cal", " "});
    // The rows follow the order of given, corner by corner, so the observed angle, the calculated
    // one and their difference belong together.
    for (int k = 0; k < 4; ++k)
      con::Line("         " + I3("(3i3)", list.Indices[best_rows[k].d1]) + " --- " +
                I3("(3i3)", list.Indices[best_rows[k].d2]) + F("(f12.3)", given[k]) +
                F("(f12.3)", best_rows[k].calc) + F("(f12.3)", given[k] - best_rows[k].calc));
    con::Line(" ");
    con::Pause();
  }
}

void Index_Polygon_Edges() {
  for (;;) {
    detail::Head("        GENERAL CRYSTALLOGRAPHY CALCULATOR ",
                 {"      Zone axis: list of zone planes and angles", " " + std::string(53, '=')});
    if (detail::No_Cell()) return;
    Vec3I hkl{};
    Read r = detail::Ask_Ints(" => Enter the indices of plane (<cr> for exit): ", hkl.data(), 3,
                              " -> Error in the indices ... retry!");
    if (r == Read::Empty) return;
    if (r == Read::Failed) continue;
    int32_t n = 0;
    r = detail::Ask_Ints(" => Enter the number of edges (<cr> for exit): ", &n, 1,
                         " -> Error in nedges ... retry!");
    if (r == Read::Empty) return;
    if (r == Read::Failed) continue;
    // The bound is checked before the angles are asked, so that nobody types a long series in
    // vain. A count of zero or less passes and leads to a listing of the directions without a
    // search.
    if (n > Max_Polygon_Edges) {
      con::Line(" -> At most " + std::to_string(Max_Polygon_Edges) + " edges ... retry!");
      con::Pause();
      continue;
    }
    std::vector<float> given;
    bool failed = false;
    for (int32_t e = 1; e <= n && !failed; ++e) {
      float v = 0.0F;
      failed = !detail::Ask_Angle(
          " => Enter the angle between edge: " + records::Formatted_Text("(i2)", {e}) + " and edge " +
              records::Formatted_Text("(i2)", {e == n ? 1 : e + 1}) + ": ",
          v);
      given.push_back(v);
    }
    if (failed) {
      con::Line(" -> Error in the angles ... retry!");
      con::Pause();
      continue;
    }
    float tol = 1.0F;
    Plane_Vector_List list;
    const detail::Step step = detail::Face_Directions(hkl, tol, list, detail::Basis_Lines::Polygon);
    if (step == detail::Step::Leave) return;
    if (step == detail::Step::Again) continue;
    con::Lines({"    Edge indices    Edge indices     Normal Angle    Compl. Angle",
                "    ============    ============     ============     ==========="});
    struct Pair {
      std::size_t p1, p2;
      float theta;
      int32_t k;
    };
    // An edge has no sense of direction, so the supplement is accepted as well as the angle
    // itself. With 110 given and a tolerance of 1, a calculated 70.4 fits because 180 - 70.4 is
    // 109.6. k counts the given angles from 1.
    auto fits = [&](float theta, int32_t k) {
      const float a = given[static_cast<std::size_t>(k - 1)];
      return std::fabs(theta - a) < tol || std::fabs(180.0F - theta - a) < tol;
    };
    std::vector<Pair> pairs;
    const auto count = static_cast<std::size_t>(list.Count);
    for (std::size_t i = 0; i + 1 < count; ++i)
      for (std::size_t j = i + 1; j < count; ++j) {
        const float theta = Angle_From_Norms(list.Cartesian[i], list.Lengths[i], list.Cartesian[j],
                                             list.Lengths[j]);
        for (int32_t e = 1; e <= n; ++e)
          if (fits(theta, e)) {
            pairs.push_back({i, j, theta, e});
            // The number after # is the size of pairs once this one has been added, so the first
            // is 1. The list of solutions refers to pairs by the same numbers.
            con::Line("    " + I3("(3i4)", list.Indices[i]) + "    " + I3("(3i4)", list.Indices[j]) +
                      "      " + F("(f10.4)", theta) + "      " + F("(f10.4)", 180.0F - theta) + "  #" +
                      records::Formatted_Text("(i5)", {static_cast<int32_t>(pairs.size())}));
            break;
          }
      }
    // Chains: from each pair (either way round), further pairs that share
    // the chain's open end, take a direction not in the chain yet and fit
    // the next angle, tried in record order with a return on a dead end; a
    // chain of n links closes the outline when its open end comes back to
    // the first pair's other direction.
    std::vector<std::vector<std::size_t>> by_direction(count);
    // A pair is entered under both its directions, so a chain can be extended from its open end
    // without running through all pairs.
    for (std::size_t q = 0; q < pairs.size(); ++q) {
      by_direction[pairs[q].p1].push_back(q);
      by_direction[pairs[q].p2].push_back(q);
    }
    std::vector<std::vector<std::size_t>> solutions;
    std::vector<std::size_t> links;
    std::vector<char> used(count, 0);
    // The steps are counted over the whole search and not per starting pair, so the limit bounds
    // the total work of one pass.
    int64_t steps = 0;
    bool cut = false;
    std::size_t start = 0;
    // The lambda receives itself as an argument because it cannot name itself in its own body. end
    // is the open end of the chain, and expected is the number of the given angle that the last
    // link fitted.
    auto extend = [&](auto& self, std::size_t end, int32_t expected) -> void {
      if (cut) return;
      // A chain of full length is kept if it has come back to start and dropped otherwise; in both
      // cases it goes no further. Reaching the limit on solutions sets cut, which unwinds the
      // recursion and stops the outer loops.
      if (static_cast<int32_t>(links.size()) == n) {
        if (end == start) solutions.push_back(links);
        cut = solutions.size() >= Max_Polygon_Solutions;
        return;
      }
      for (std::size_t q : by_direction[end]) {
        if (++steps > Max_Polygon_Steps) {
          cut = true;
          return;
        }
        const Pair& c = pairs[q];
        const std::size_t other = c.p1 == end ? c.p2 : c.p1;
        // The starting direction is marked as used, yet the last link must return to it. With four
        // edges this exception applies when three links are present.
        const bool closing = static_cast<int32_t>(links.size()) == n - 1 && other == start;
        // The search among links keeps a pair from being used twice. With two edges, the first
        // pair would otherwise close the outline by running back along itself.
        if ((used[other] != 0 && !closing) || std::find(links.begin(), links.end(), q) != links.end())
          continue;
        // Steps to the next given angle and wraps round after the last: with four angles, 1 leads
        // to 2 and 4 leads back to 1.
        const int32_t next = expected % n + 1;
        if (!fits(c.theta, next)) continue;
        // The link is removed again after the recursive call, so the next candidate is tried on
        // the same chain of links.
        links.push_back(q);
        used[other] = 1;
        self(self, other, next);
        used[other] = 0;
        links.pop_back();
        if (cut) return;
      }
    };
    // A chain may begin at any corner because the angles are followed cyclically: a pair recorded
    // for angle 3 of 4 is extended through 4, 1 and 2. The same outline can therefore turn up from
    // more than one starting pair. The test of n keeps the modulo in extend away from zero.
    for (std::size_t s = 0; s < pairs.size() && n > 0 && !cut; ++s)
      for (int way = 0; way < 2 && !cut; ++way) {
        // Both directions of the first pair are tried as the fixed end, since the next edge may
        // adjoin either of them.
        start = way == 0 ? pairs[s].p1 : pairs[s].p2;
        const std::size_t end = way == 0 ? pairs[s].p2 : pairs[s].p1;
        links.assign(1, s);
        used[start] = used[end] = 1;
        extend(extend, end, pairs[s].k);
        used[start] = used[end] = 0;
      }
    // cut is set by the limit on steps as well as by the limit on solutions, so the number
    // reported here can be small or even zero.
    if (cut)
      con::Line(" => The search stops at " + std::to_string(solutions.size()) +
                " solutions (the first found are listed)");
    con::Lines({" ", "    List of solutions:"});
    for (std::size_t k = 0; k < solutions.size(); ++k) {
      std::string line = "    Solutions #" + records::Formatted_Text("(i5)", {static_cast<int32_t>(k + 1)}) +
                         ":";
      // Positions in pairs count from 0, so 1 is added to match the # numbers of the table above.
      for (std::size_t link : solutions[k])
        line += records::Formatted_Text("(i5)", {static_cast<int32_t>(link + 1)});
      con::Line(line);
      for (std::size_t link : solutions[k]) {
        const Pair& p = pairs[link];
        con::Line(std::string(16, ' ') + I3("(3i3)", list.Indices[p.p1]) + " --- " +
                  I3("(3i3)", list.Indices[p.p2]) + F("(f10.3)", p.theta));
      }
    }
    con::Lines({" ", "    Edge indices      n_uvw(Angstroms)"});
    // Lists the length of each direction found, whether or not it takes part in a solution, so
    // that edge lengths can be compared too.
    for (std::size_t k = 0; k < count; ++k)
      con::Line("    " + I3("(3i4)", list.Indices[k]) + "    " + F("(f10.3)", list.Lengths[k]));
    con::Line(" ");
    con::Pause();
  }
}

}  // namespace orbicon::geometry
