#pragma once
// Helpers shared by the sources of the reflections module.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "vdl/cell/metrics.hpp"
#include "vdl/reflections/reflection.hpp"

namespace vdl::reflections::detail {

// Tolerance of the real-index comparisons and of the phase tests.
inline constexpr float Hkl_Tolerance = 2.0e-4f;

inline int32_t Saturate(int64_t v) {
  constexpr int64_t lo = std::numeric_limits<int32_t>::min();
  constexpr int64_t hi = std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(std::clamp(v, lo, hi));
}

// Image h R of integer indices, exact in 64 bits and saturated to 32.
inline Hkl_I Image(const Hkl_I& h, const vdl::symmetry::Rot3& r) {
  Hkl_I out{};
  for (int j = 0; j < 3; ++j) {
    int64_t s = int64_t{h[0]} * r[0][j] + int64_t{h[1]} * r[1][j] + int64_t{h[2]} * r[2][j];
    out[j] = Saturate(s);
  }
  return out;
}

// True when h R equals h, without forming a saturated image.
inline bool Fixed_By(const Hkl_I& h, const vdl::symmetry::Rot3& r) {
  for (int j = 0; j < 3; ++j) {
    int64_t s = int64_t{h[0]} * r[0][j] + int64_t{h[1]} * r[1][j] + int64_t{h[2]} * r[2][j];
    if (s != h[j]) return false;
  }
  return true;
}

// Image h R of real indices, summed in real in index order.
inline Hkl_R Image(const Hkl_R& h, const vdl::symmetry::Rot3& r) {
  Hkl_R out{};
  for (int j = 0; j < 3; ++j) {
    float s = h[0] * static_cast<float>(r[0][j]);
    s = s + h[1] * static_cast<float>(r[1][j]);
    s = s + h[2] * static_cast<float>(r[2][j]);
    out[j] = s;
  }
  return out;
}

// The phase term (t1 h + t2 k) + t3 l in real.
template <typename H>
inline float Phase_Term(const H& h, const vdl::symmetry::Vec3R& t) {
  float x = t[0] * static_cast<float>(h[0]);
  x = x + t[1] * static_cast<float>(h[1]);
  x = x + t[2] * static_cast<float>(h[2]);
  return x;
}

// True when x lies more than 2.0e-4 from its nearest integer (halves away
// from zero); a value that is not a number counts as non-integral.
inline bool Not_Integral(float x) {
  if (!std::isfinite(x)) return true;
  return std::fabs(x - std::round(x)) > Hkl_Tolerance;
}

// Compared index by index: a call of memcmp for three integers would cost
// more than the scans' other tests.
inline bool Same(const Hkl_I& a, const Hkl_I& b) { return a[0] == b[0] && a[1] == b[1] && a[2] == b[2]; }
inline bool Same(const Hkl_R& a, const Hkl_R& b) {
  for (int i = 0; i < 3; ++i)
    if (!(std::fabs(a[i] - b[i]) <= Hkl_Tolerance)) return false;
  return true;
}
inline Hkl_I Negated(const Hkl_I& a) {
  return {Saturate(-int64_t{a[0]}), Saturate(-int64_t{a[1]}), Saturate(-int64_t{a[2]})};
}
inline Hkl_R Negated(const Hkl_R& a) { return {-a[0], -a[1], -a[2]}; }

// Operators a routine may read: the count asked for, cut to those stored.
inline int32_t Usable(int32_t count, const std::size_t stored) {
  if (count <= 0) return 0;
  return static_cast<int32_t>(std::min<std::size_t>(static_cast<std::size_t>(count), stored));
}

}  // namespace vdl::reflections::detail

#include <string_view>
#include <vector>

namespace vdl::reflections::detail {

// An accepted reflection while a generator runs.
struct Candidate {
  Hkl_I Hkl{};
  float Stl = 0.0f;
};

// nint(2 length s_max + 1) in real, saturated to +-(2^30 - 1) so that the
// extent 2 n + 1 of a box stays a 32-bit integer; a value that is not a
// number gives 0.
inline int32_t Index_Max(float length, float s_max) {
  const float v = 2.0f * length * s_max + 1.0f;
  constexpr float limit = 1073741823.0f;
  if (std::isnan(v)) return 0;
  if (v >= limit) return 1073741823;
  if (v <= -limit) return -1073741823;
  return static_cast<int32_t>(std::lround(v));
}

// Keeps, of the candidates, the capacity ones of lowest s in their present
// order (nothing when capacity is 0 or less).
void Keep_Lowest_S(std::vector<Candidate>& found, int64_t capacity);

// The reflections a generator accepts, in scan order, for a result of the
// given capacity. Once the store holds well over the capacity it is cut to
// the capacity ones of lowest s, so a shell far larger than the result
// cannot exhaust memory; total counts every reflection accepted.
struct Found {
  explicit Found(int64_t capacity_) : capacity(capacity_) {}
  void Add(const Candidate& c) {
    kept.push_back(c);
    ++total;
    if (capacity < (int64_t{1} << 40) && static_cast<int64_t>(kept.size()) >= 2 * capacity + 4096)
      Keep_Lowest_S(kept, capacity);
  }
  int64_t capacity;
  int64_t total = 0;
  std::vector<Candidate> kept;
};

// Sets Err_Reflections: routine found `total` reflections, kept `capacity`.
void Report_Capacity(std::string_view routine, int64_t total, int64_t capacity);

// Cuts found to its capacity (the ones of lowest s, in scan order) and
// reports the cut when more reflections qualified than it holds.
void Apply_Capacity(std::string_view routine, Found& found);

// Positions (0-based) that order the candidates by ascending s with the
// library's index sort.
std::vector<int32_t> Order_By_S(const std::vector<Candidate>& found);

// The scan of a whole box (the range generators): every reflection of the
// box that is not (0,0,0), lies in s_min <= s <= s_max and is not absent,
// in the loop order given. False, with nothing found, when order is not a
// permutation of 1, 2, 3.
bool Scan_Range_Box(const vdl::cell::Cell_Type& cell, const Space_Group& group, float s_min, float s_max,
                    const std::array<int32_t, 3>& order, const std::array<int32_t, 6>& box, Found& found);

// Most index triples a generator scans: a larger box would take hours, and
// the list of the range generator more memory than a run has.
inline constexpr int64_t Max_Box_Indices = int64_t{1} << 25;

// False, with the error state set, when a limit of the shell is not a
// finite number.
bool Limits_Finite(std::string_view routine, float s_min, float s_max);

// False, with the error state set, when the box (lower then upper ends)
// holds more than Max_Box_Indices index triples.
bool Box_Fits(std::string_view routine, const std::array<int32_t, 6>& box);

// The box -h_max..h_max, -k_max..k_max, -l_max..l_max of the cell lengths
// and s_max, as lower then upper ends.
std::array<int32_t, 6> Default_Box(const vdl::cell::Cell_Type& cell, float s_max);

// The asymmetric-unit test of a group chosen once, for the scans: the test
// of Asu_Hkl_Laue as a class number, and the test applied to h (h, -h or
// (0,0,0) as Asu_Hkl_Laue answers).
int32_t Asu_Class_Of(const Space_Group& group);
// True for a trigonal group in rhombohedral axes (Laue class "-3 R" or
// "-3m R"), whose asymmetric unit reaches negative k and l.
bool Rhombohedral_Axes(const Space_Group& group);
Hkl_I Asu_Of_Class(int32_t asu_class, const Hkl_I& hkl);

// The absence test of a group laid out for a scan: only the operators with
// a translation can make a reflection absent, and those that share a
// rotation are tested after one test of the rotation. Absent gives what
// Is_Hkl_Absent gives.
struct Absence_Table {
  std::vector<vdl::symmetry::Rot3> rotations;  // distinct, of operators with a translation
  std::vector<std::size_t> first;              // translations of rotation i: first[i]..first[i+1]-1
  std::vector<vdl::symmetry::Vec3R> translations;
};
Absence_Table Make_Absence_Table(const Space_Group& group);
bool Absent(const Absence_Table& table, const Hkl_I& hkl);

// The multiplicity of Get_Hkl_Multiplicity for many reflections of one
// group. When the rotations of the reduced operators form a group (the
// identity first, each rotation equally often) the number of distinct
// images is the order over the count of rotations that map h onto h, or
// with Friedel pairs twice the order over the count that map h onto h or
// -h; otherwise each reflection goes through Get_Hkl_Multiplicity.
struct Multiplicity_Table {
  bool by_counts = false;
  bool pairs = false;
  std::vector<vdl::symmetry::Rot3> rotations;  // distinct
  // Entry (i, j) of every distinct rotation, rotation after rotation, so
  // that the images of h under all of them are formed side by side.
  std::array<std::vector<int32_t>, 9> entries;
};
Multiplicity_Table Make_Multiplicity_Table(const Space_Group& group, bool friedel);
int32_t Multiplicity(const Multiplicity_Table& table, const Hkl_I& hkl, const Space_Group& group,
                     bool friedel);

}  // namespace vdl::reflections::detail
