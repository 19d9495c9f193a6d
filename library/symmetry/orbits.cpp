/*
 * Applies a group's operators to a point to find its distinct images, its multiplicity and
 * occupancy, its sub-orbits and the operators that leave it in place. The orbit routines share one
 * loop that starts from the point itself, skips operator 1 and keeps an image only if no kept
 * point lies a lattice vector away, so the lattice letter passed in decides what counts as one
 * site. The multiplicity routines also change the shared numerics tolerance for that comparison
 * and reset it afterwards.
 */
#include "vdl/symmetry/orbits.hpp"

#include <algorithm>
#include <climits>
#include <cmath>

#include "vdl/numerics/state.hpp"
#include "vdl/numerics/vectors.hpp"
#include "vdl/symmetry/lattice.hpp"
#include "vdl/symmetry/op_texts.hpp"
#include "vdl/symmetry/rotations.hpp"

namespace vdl::symmetry {

namespace {

Vec3R Reduced(const Vec3R& v) {
  const std::vector<float> r = vdl::numerics::Reduce_Mod1(v);
  return {r[0], r[1], r[2]};
}

Vec3R Minus(const Vec3R& a, const Vec3R& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }

// The declared count can differ from the number of stored operators, so the smaller one bounds the
// loops; a negative count gives 0.
std::size_t Op_Count(const Space_Group& g) {
  return std::min<std::size_t>(static_cast<std::size_t>(std::max(g.General_Multiplicity, 0)),
                               g.Operators.size());
}

// Lattice test of the group's own lattice (its centring vectors for Z).
bool Same_Site(const Vec3R& d, std::string_view letter, const Space_Group& g) {
  return Is_Lattice_Vector_In(d, letter, g.Centring_Vectors);
}

// Distinct images of x modulo the lattice of letter, in the order of the
// operators that first give them.
void Orbit_Points(const Vec3R& x, const Space_Group& g, std::string_view letter, bool reduce,
                  std::vector<Vec3R>& orbit, std::vector<int32_t>* ops) {
  // Operator 1 is taken to be the identity, so x is stored as given and the loop starts at index
  // 1. ops stays parallel to orbit.
  orbit.assign(1, x);
  if (ops) ops->assign(1, 1);
  const std::size_t n = Op_Count(g);
  for (std::size_t j = 1; j < n; ++j) {
    Vec3R y = Apply_Op(g.Operators[j], x);
    if (reduce) y = Reduced(y);
    bool repeat = false;
    for (const Vec3R& p : orbit)
      if (Same_Site(Minus(p, y), letter, g)) {
        repeat = true;
        break;
      }
    if (repeat) continue;
    orbit.push_back(y);
    if (ops) ops->push_back(static_cast<int32_t>(j + 1));
  }
}

// Points per primitive set, judged within 0.001; the tolerance is left at
// its default.
int32_t Primitive_Count(const Vec3R& x, const Space_Group& g) {
  // The tolerance is shared state, so it must be set before the orbit is built; a caller's own
  // setting does not survive this call.
  vdl::numerics::Set_Numerics_Tolerance(0.001f);
  std::vector<Vec3R> orbit;
  Orbit_Points(x, g, g.Lattice_Letter, true, orbit, nullptr);
  vdl::numerics::Reset_Numerics_Tolerance();
  return static_cast<int32_t>(orbit.size());
}

}  // namespace

Vec3R Apply_Op(const Sym_Op& op, const Vec3R& x) {
  Vec3R y{};
  for (int i = 0; i < 3; ++i) {
    float s = 0.0f;
    for (int k = 0; k < 3; ++k) s += static_cast<float>(op.Rotation[i][k]) * x[k];
    y[i] = s + op.Translation[i];
  }
  return y;
}

bool Equal_Sym_Ops(const Sym_Op& op1, const Sym_Op& op2) {
  // Translations are compared as they stand, so 0 and 1 differ here, while Equivalent_Sym_Ops
  // accepts them as the same.
  for (int i = 0; i < 3; ++i)
    if (std::fabs(op1.Translation[i] - op2.Translation[i]) > 0.0002f) return false;
  return op1.Rotation == op2.Rotation;
}

bool Equivalent_Sym_Ops(const Sym_Op& op1, const Sym_Op& op2, std::string_view letter) {
  if (!Is_Lattice_Vector(Minus(op1.Translation, op2.Translation), letter)) return false;
  return op1.Rotation == op2.Rotation;
}

int32_t Get_Site_Multiplicity(const Vec3R& x, const Space_Group& g) {
  // The points counted modulo the lattice are multiplied by the centring vectors: 4 points and 2
  // vectors give 8. The 64-bit product is clamped so that narrowing cannot wrap it.
  const int64_t m = static_cast<int64_t>(Primitive_Count(x, g)) * g.Num_Centring_Vectors;
  return static_cast<int32_t>(std::clamp<int64_t>(m, INT32_MIN, INT32_MAX));
}

float Get_Site_Occupancy(const Vec3R& x, const Space_Group& g) {
  const int32_t n = Primitive_Count(x, g);
  if (g.General_Multiplicity == 0) return 0.0f;
  return static_cast<float>(n * static_cast<int64_t>(g.Num_Centring_Vectors)) /
         static_cast<float>(g.General_Multiplicity);
}

void Get_Orbit(const Vec3R& x, const Space_Group& g, int32_t& mult, std::vector<Vec3R>& orbit,
               std::vector<int32_t>* op_numbers, Orbit_Options options) {
  const std::string letter = options.Modulo_Centring ? g.Lattice_Letter : std::string("P");
  Orbit_Points(x, g, letter, !options.Keep_Unreduced, orbit, op_numbers);
  // Done once the orbit is complete, so the comparisons do not see it. The first point is moved
  // too: 0.75 becomes -0.25 and 0.5 becomes -0.5.
  if (options.Symmetric_Box)
    for (Vec3R& p : orbit)
      for (float& c : p)
        if (c >= 0.5f) c -= 1.0f;
  mult = static_cast<int32_t>(orbit.size());
}

void Get_Orbit_And_Ops(const Vec3R& x, const Space_Group& g, std::span<const int32_t> sub_ops, int32_t& mult,
                       std::vector<Vec3R>& orbit, std::vector<int32_t>& sub_orbit, bool use_primitive) {
  const std::string letter = use_primitive ? std::string("P") : g.Lattice_Letter;
  Orbit_Points(x, g, letter, true, orbit, nullptr);
  mult = static_cast<int32_t>(orbit.size());
  sub_orbit.assign(orbit.size(), 0);
  const std::size_t nops = Op_Count(g);
  const std::size_t nlist = std::min<std::size_t>(
      sub_ops.size(), static_cast<std::size_t>(std::max(g.General_Multiplicity, 0)));
  int32_t label = 1;
  // Each point still unlabelled gives the current label to its images under the listed operators,
  // and to itself only if one of them, such as the identity, maps it onto itself. Images are not
  // followed further, so one pass covers a whole sub-orbit when the list forms a group.
  for (std::size_t i = 0; i < orbit.size(); ++i) {
    if (sub_orbit[i] != 0) continue;
    const Vec3R v = orbit[i];
    for (std::size_t s = 0; s < nlist; ++s) {
      const int32_t k = sub_ops[s];
      if (k == 0) break;
      if (k < 1 || static_cast<std::size_t>(k) > nops) continue;
      const Vec3R w = Reduced(Apply_Op(g.Operators[static_cast<std::size_t>(k - 1)], v));
      for (std::size_t l = 0; l < orbit.size(); ++l)
        if (sub_orbit[l] == 0 && Same_Site(Minus(orbit[l], w), letter, g)) {
          sub_orbit[l] = label;
          break;
        }
    }
    ++label;
  }
}

void Get_Stabilizer(const Vec3R& x, const Space_Group& g, int32_t& order, std::span<int32_t> op_numbers,
                    std::span<Vec3R> shifts) {
  std::fill(op_numbers.begin(), op_numbers.end(), 0);
  std::fill(shifts.begin(), shifts.end(), Vec3R{});
  // Each operator fixes x with at most one lattice shift, the nearest
  // integers of x - (R x + t). Operators of a given list may carry
  // translations beyond the cell, so the shift is not limited to -1..1.
  struct Hit {
    std::array<int64_t, 3> shift;
    int32_t op;
  };
  std::vector<Hit> hits;
  const std::size_t n = Op_Count(g);
  for (std::size_t j = 1; j < n; ++j) {
    const Vec3R y = Apply_Op(g.Operators[j], x);
    Hit h{{0, 0, 0}, static_cast<int32_t>(j + 1)};
    float s = 0.0f;
    bool finite = true;
    for (int i = 0; i < 3; ++i) {
      const float d = x[i] - y[i];
      // Rounding to an integer shift has no use for NaN, infinity or such large differences, so
      // the operator is dropped.
      if (!std::isfinite(d) || std::fabs(d) > 1.0e6f) {
        finite = false;
        break;
      }
      h.shift[static_cast<std::size_t>(i)] = std::lround(d);
      // For x = (0, 0.5, 0) and -x,-y,z the image is (0, -0.5, 0), which gives shift (0, 1, 0) and
      // residue 0. The limit applies to the sum over the three components.
      s += std::fabs(y[i] - x[i] + static_cast<float>(h.shift[static_cast<std::size_t>(i)]));
    }
    if (finite && s <= 0.0004f) hits.push_back(h);
  }
  // Ordered by shift (first component slowest), then by operator number.
  std::stable_sort(hits.begin(), hits.end(), [](const Hit& a, const Hit& b) { return a.shift < b.shift; });
  // The identity is counted untested with shift zero, so the order is at least 1. Unused entries
  // stay 0, the end mark that Get_Orbit_And_Ops expects in sub_ops.
  order = 1;
  if (!op_numbers.empty()) op_numbers[0] = 1;
  for (const Hit& h : hits) {
    const auto k = static_cast<std::size_t>(order);
    ++order;
    if (k < op_numbers.size()) op_numbers[k] = h.op;
    if (k < shifts.size())
      shifts[k] = {static_cast<float>(h.shift[0]), static_cast<float>(h.shift[1]),
                   static_cast<float>(h.shift[2])};
  }
}

void Multiply_Op_Texts(std::string_view text1, std::string_view text2, std::string& text_out, bool reduce) {
  Sym_Op a, b;
  Read_Op_String(text1, 1, a.Rotation, &a.Translation);
  const bool err1 = Err_Symmetry;
  const std::string mess1 = Err_Symmetry_Mess;
  Read_Op_String(text2, 1, b.Rotation, &b.Translation);
  // The second read can clear the error state, so a failure in text1 is raised again here; if both
  // texts fail, the second message stands. The product is formed in either case.
  if (err1 && !Err_Symmetry) Set_Err_Symmetry(mess1);
  const Sym_Op c = Multiply_Sym_Ops(a, b, reduce);
  text_out = Get_Op_Text(c.Rotation, c.Translation);
}

}  // namespace vdl::symmetry
