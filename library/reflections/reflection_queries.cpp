/*
 * Answers geometry and symmetry questions about a single reflection and fills a caller's array
 * with the reflections of a shell. Integer and real indices go through the same templates, with
 * Image, Same and Negated supplying the arithmetic and the comparison for each type. The generator
 * checks the limits and the size of the box, scans the box into a Found, cuts that to the room in
 * the array and works out multiplicities last, for the kept reflections alone. Its helpers in
 * detail return false or shorten the list, and problems are reported through Set_Err_Reflections.
 */
#include "vdl/reflections/reflection_queries.hpp"

#include <array>
#include <cmath>
#include <limits>

#include "platform/records/records.hpp"
#include "vdl/numerics/sorting.hpp"
#include "vdl/reflections/internal.hpp"

namespace vdl::reflections {

namespace {

using detail::Image;
using detail::Negated;
using detail::Same;

// h^2 GR11 + k^2 GR22 + l^2 GR33 + 2 (h k GR12 + h l GR13 + k l GR23).
template <typename H>
float Quadratic(const H& hkl, const Cell_Type& cell) {
  const float h = static_cast<float>(hkl[0]), k = static_cast<float>(hkl[1]), l = static_cast<float>(hkl[2]);
  const auto& g = cell.GR;
  return h * h * g[0][0] + k * k * g[1][1] + l * l * g[2][2] +
         2.0f * (h * k * g[0][1] + h * l * g[0][2] + k * l * g[1][2]);
}

// The comparison is false for zero, for a slightly negative q left by rounding and for NaN, so all
// three give 0 instead of a NaN that would spread. With GR[0][0] = 0.01, (2,0,0) has q = 0.04 and
// s = 0.5 * 0.2 = 0.1.
float Half_Root(float q) { return q > 0.0f ? 0.5f * std::sqrt(q) : 0.0f; }

// Works in two steps: GR h, then Cr_Orth_cel applied to that vector, and last the division by the
// length. The order matters because Cr_Orth_cel acts on the product, not on the indices.
template <typename H>
Vec3R Cart_Direction(const H& hkl, const Cell_Type& cell) {
  Vec3R v{}, c{};
  for (int i = 0; i < 3; ++i)
    v[i] = cell.GR[i][0] * static_cast<float>(hkl[0]) + cell.GR[i][1] * static_cast<float>(hkl[1]) +
           cell.GR[i][2] * static_cast<float>(hkl[2]);
  for (int i = 0; i < 3; ++i)
    c[i] = cell.Cr_Orth_cel[i][0] * v[0] + cell.Cr_Orth_cel[i][1] * v[1] + cell.Cr_Orth_cel[i][2] * v[2];
  const float len = std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]);
  // Written as a negated test so that a NaN length also returns the zero vector, as (0,0,0) does,
  // and no division by zero takes place.
  if (!(len > 0.0f)) return Vec3R{};
  return {c[0] / len, c[1] / len, c[2] / len};
}

// Operators of the reduced set (and their inversion images for a group
// centric at the origin), cut to those stored.
int32_t Equivalence_Ops(const Space_Group& g) {
  // The cap of 2^24 keeps the doubled count at 2^25 or less, well inside int32_t, before Usable
  // limits it to the operators stored. Doubling relies on the inversion images standing directly
  // after the reduced operators.
  const int32_t n = g.Centrosymmetry_Code == 2 ? 2 * std::min(g.Num_Reduced_Ops, 1 << 24) : g.Num_Reduced_Ops;
  return detail::Usable(n, g.Operators.size());
}

// Moves h1 through the operators and compares each image with h2, so h2 is negated just once. With
// no usable operator the answer is false even for h1 equal to h2, since the identity is tested
// only as one of the operators.
template <typename H>
bool Equivalent(const H& h1, const H& h2, const Space_Group& group, bool friedel) {
  const int32_t n = Equivalence_Ops(group);
  const H minus2 = Negated(h2);
  for (int32_t i = 0; i < n; ++i) {
    const H img = Image(h1, group.Operators[static_cast<std::size_t>(i)].Rotation);
    if (Same(img, h2)) return true;
    if (friedel && Same(img, minus2)) return true;
  }
  return false;
}

// A scratch list of images on the stack for the groups of the tables, on
// the heap only for larger operator sets.
template <typename H>
struct Image_List {
  static constexpr std::size_t Local = 96;
  std::array<H, Local> local{};
  std::vector<H> heap;
  // Points into this object's own array or into heap, so a copied Image_List would still refer to
  // the source. Use it in place.
  H* data;
  std::size_t size = 0;
  // The capacity is fixed here and appending checks no bound: the caller must ask for the largest
  // number of images it can store.
  explicit Image_List(std::size_t capacity) {
    if (capacity > Local) {
      heap.resize(capacity);
      data = heap.data();
    } else {
      data = local.data();
    }
  }
  bool Holds(const H& h, bool with_negatives) const {
    for (std::size_t i = 0; i < size; ++i) {
      if (Same(data[i], h)) return true;
      if (with_negatives && Same(Negated(data[i]), h)) return true;
    }
    return false;
  }
};

// Collects distinct images and counts them. With pairs, an image equal to the negative of a stored
// one is skipped and the count doubled at the end. For (1,0,0) under the identity and
// diag(-1,-1,1), the second image is (-1,0,0): without pairs two entries count 2, with pairs one
// entry counts 2.
template <typename H>
int32_t Multiplicity(const H& hkl, const Space_Group& group, bool friedel) {
  const bool pairs = friedel || group.Centrosymmetry_Code == 2;
  const int32_t n = detail::Usable(group.Num_Reduced_Ops, group.Operators.size());
  Image_List<H> list(static_cast<std::size_t>(std::max(n, 1)));
  // hkl itself takes the place of the image under operator 0, and the loop starts at 1, so the
  // first operator is taken to be the identity. The max above leaves room for this entry when no
  // operator is usable.
  list.data[0] = hkl;
  list.size = 1;
  for (int32_t i = 1; i < n; ++i) {
    const H img = Image(hkl, group.Operators[static_cast<std::size_t>(i)].Rotation);
    if (!list.Holds(img, pairs)) list.data[list.size++] = img;
  }
  const int32_t count = static_cast<int32_t>(list.size);
  return pairs ? 2 * count : count;
}

template <typename H>
void Equivalent_List(const H& hkl, const Space_Group& group, bool friedel, int32_t& count,
                     std::vector<H>& list) {
  const bool pairs = friedel || group.Centrosymmetry_Code == 2;
  const int32_t n = detail::Usable(group.Num_Reduced_Ops, group.Operators.size());
  // Sized once for n images and their negatives, so the writes below stay in range without growing
  // the vector. Earlier contents of list are overwritten.
  list.assign(static_cast<std::size_t>(2 * std::max(n, 1)), H{});
  list[0] = hkl;
  std::size_t used = 1;
  for (int32_t j = 1; j < n; ++j) {
    const H img = Image(hkl, group.Operators[static_cast<std::size_t>(j)].Rotation);
    bool repeat = false;
    for (std::size_t i = 0; i < used && !repeat; ++i)
      repeat = Same(img, list[i]) || (pairs && Same(img, Negated(list[i])));
    if (!repeat) list[used++] = img;
  }
  if (pairs) {
    // Reads below used and writes from used upward, so no source is overwritten; used is doubled
    // only afterwards. Two images in slots 0 and 1 put their negatives in slots 2 and 3, and count
    // becomes 4.
    for (std::size_t i = 0; i < used; ++i) list[used + i] = Negated(list[i]);
    used *= 2;
  }
  count = static_cast<int32_t>(used);
}

}  // namespace

float Get_Hkl_S(const Hkl_I& hkl, const Cell_Type& cell) { return Half_Root(Quadratic(hkl, cell)); }
float Get_Hkl_S_R(const Hkl_R& hkl, const Cell_Type& cell) { return Half_Root(Quadratic(hkl, cell)); }

Vec3R Get_Hkl_Cart(const Hkl_I& hkl, const Cell_Type& cell) { return Cart_Direction(hkl, cell); }
Vec3R Get_Hkl_Cart_R(const Hkl_R& hkl, const Cell_Type& cell) { return Cart_Direction(hkl, cell); }

Hkl_I Hkl_Times_Rot_I(const Hkl_I& hkl, const Rot3& rot) { return Image(hkl, rot); }
Hkl_R Hkl_Times_Rot_R(const Hkl_R& hkl, const Rot3& rot) { return Image(hkl, rot); }

bool Equal_Hkl(const Hkl_I& a, const Hkl_I& b) { return a == b; }
bool Equal_Rvectors(const Hkl_R& a, const Hkl_R& b) { return Same(a, b); }

// Goes through General_Multiplicity operators rather than the reduced set, so centring
// translations count too. Under the identity with translation (1/2,1/2,1/2), (1,0,0) is fixed and
// has h.t = 0.5, not an integer, so it is absent.
bool Is_Hkl_Absent_R(const Hkl_R& hkl, const Space_Group& group) {
  const int32_t n = detail::Usable(group.General_Multiplicity, group.Operators.size());
  for (int32_t i = 0; i < n; ++i) {
    const Sym_Op& op = group.Operators[static_cast<std::size_t>(i)];
    if (!Same(Image(hkl, op.Rotation), hkl)) continue;
    if (detail::Not_Integral(detail::Phase_Term(hkl, op.Translation))) return true;
  }
  return false;
}

bool Are_Hkl_Equivalent(const Hkl_I& h1, const Hkl_I& h2, const Space_Group& group, bool friedel) {
  return Equivalent(h1, h2, group, friedel);
}
bool Are_Hkl_Equivalent_R(const Hkl_R& h1, const Hkl_R& h2, const Space_Group& group, bool friedel) {
  return Equivalent(h1, h2, group, friedel);
}

int32_t Get_Hkl_Multiplicity(const Hkl_I& hkl, const Space_Group& group, bool friedel) {
  return Multiplicity(hkl, group, friedel);
}
int32_t Get_Hkl_Multiplicity_R(const Hkl_R& hkl, const Space_Group& group, bool friedel) {
  return Multiplicity(hkl, group, friedel);
}

void Get_Equiv_Hkl_List(const Hkl_I& hkl, const Space_Group& group, bool friedel, int32_t& count,
                        std::vector<Hkl_I>& list) {
  Equivalent_List(hkl, group, friedel, count, list);
}
void Get_Equiv_Hkl_List_R(const Hkl_R& hkl, const Space_Group& group, bool friedel, int32_t& count,
                          std::vector<Hkl_R>& list) {
  Equivalent_List(hkl, group, friedel, count, list);
}

// For s_max = 0.5 and volume = 1000, x is 1.05, v about 4398.2 and the result 4398; mult = 8 turns
// it into 8796 / 8 = 1099. Only the outer sphere is widened, so s_min equal to s_max still leaves
// the five per cent, and a larger s_min can make the estimate negative.
int32_t Get_Num_Refl_Estimate(float s_max, float volume, std::optional<float> s_min,
                              std::optional<int32_t> mult) {
  float x = 8.0f * s_max * s_max * s_max * 1.05f;
  if (s_min) x = x - 8.0f * *s_min * *s_min * *s_min;
  const double v = static_cast<double>(x) * 12.566370614359172 * static_cast<double>(volume) / 3.0;
  constexpr double hi = std::numeric_limits<int32_t>::max();
  constexpr double lo = std::numeric_limits<int32_t>::min();
  int64_t n = 0;
  // NaN and values beyond the limits are settled before the cast, because converting a double that
  // does not fit an integer is undefined. Holding n in 64 bits lets 2 * n below exceed the 32-bit
  // range until Saturate brings it back.
  if (std::isnan(v))
    n = 0;
  else if (v >= hi)
    n = std::numeric_limits<int32_t>::max();
  else if (v <= lo)
    n = std::numeric_limits<int32_t>::min();
  else
    n = static_cast<int64_t>(std::trunc(v));
  if (mult) n = (2 * n) / std::max(*mult, 1);
  return detail::Saturate(n);
}

bool Hkl_Odd_K(const Hkl_I& hkl, std::span<const Vec3R> k_vectors, int32_t n_k) {
  if (n_k < 2 || k_vectors.size() < 2) return false;
  const Vec3R& k2 = k_vectors[1];
  const float x = 2.0f * (static_cast<float>(hkl[0]) * k2[0] + static_cast<float>(hkl[1]) * k2[1] +
                          static_cast<float>(hkl[2]) * k2[2]);
  // Without this test an infinite or NaN x would make fmod return NaN, which differs from 0 and
  // would count as odd.
  if (!std::isfinite(x)) return false;
  // fmod keeps the sign, so -1 gives -1 and is odd as well. With k2 = (0.5,0,0), (1,0,0) gives x =
  // 1 and true, (2,0,0) gives 2 and false.
  return std::fmod(std::round(x), 2.0f) != 0.0f;
}

namespace detail {

std::vector<int32_t> Order_By_S(const std::vector<Candidate>& found) {
  std::vector<float> s(found.size());
  for (std::size_t i = 0; i < found.size(); ++i) s[i] = found[i].Stl;
  std::vector<int32_t> index(found.size());
  vdl::numerics::SORT_R(s, static_cast<int32_t>(s.size()), index);
  for (auto& i : index) i -= 1;
  return index;
}

// Takes the first capacity positions in order of s, then sorts those positions so that the
// survivors return to scan order. For s = 0.2, 0.3, 0.1 and capacity 2 the order 2, 0, 1 is cut to
// 2, 0 and sorted to 0, 2, leaving 0.2, 0.1.
void Keep_Lowest_S(std::vector<Candidate>& found, int64_t capacity) {
  // Must come before the cast to uint64_t below, which would turn a negative capacity into a huge
  // one and keep everything.
  if (capacity <= 0) {
    found.clear();
    return;
  }
  if (static_cast<uint64_t>(capacity) >= found.size()) return;
  std::vector<int32_t> order = Order_By_S(found);
  order.resize(static_cast<std::size_t>(capacity));
  std::sort(order.begin(), order.end());
  std::vector<Candidate> kept;
  kept.reserve(order.size());
  for (int32_t i : order) kept.push_back(found[static_cast<std::size_t>(i)]);
  found.swap(kept);
}

void Report_Capacity(std::string_view routine, int64_t total, int64_t capacity) {
  const auto text = records::Write_Formatted(
      "(a,a,i0,a,i0,a)",
      {" " + std::string(routine), ": ", static_cast<int32_t>(std::clamp<int64_t>(total, 0, INT32_MAX)),
       " reflections qualify, room for ", static_cast<int32_t>(std::clamp<int64_t>(capacity, 0, INT32_MAX)),
       ": those of lowest sin(theta)/lambda are kept"});
  Set_Err_Reflections(text.empty() ? std::string(routine) : text.front());
}

void Apply_Capacity(std::string_view routine, Found& found) {
  if (found.total <= found.capacity) return;
  Report_Capacity(routine, found.total, found.capacity);
  Keep_Lowest_S(found.kept, found.capacity);
}

// A NaN limit has to be stopped here: both shell comparisons in Scan_Range_Box would be false for
// it, and no reflection would be rejected by s.
bool Limits_Finite(std::string_view routine, float s_min, float s_max) {
  if (std::isfinite(s_min) && std::isfinite(s_max)) return true;
  Set_Err_Reflections(" " + std::string(routine) + ": the limits of the shell are not finite");
  return false;
}

bool Box_Fits(std::string_view routine, const std::array<int32_t, 6>& box) {
  int64_t count = 1;
  for (int i = 0; i < 3; ++i) {
    const int64_t side = std::max<int64_t>(int64_t{box[i + 3]} - box[i] + 1, 0);
    // Dividing the limit by the side avoids an overflowing product; once past the limit, count
    // sticks at Max_Box_Indices + 1 for later sides of 1 or more. An empty side makes it 0, which
    // fits. A box of -10..10 on each axis counts 21 * 21 * 21 = 9261.
    count = side != 0 && count > Max_Box_Indices / side ? Max_Box_Indices + 1 : count * side;
  }
  if (count <= Max_Box_Indices) return true;
  const auto text = records::Write_Formatted(
      "(a,a,i0,a)", {" " + std::string(routine), ": the box of indices holds more than ",
                     static_cast<int32_t>(Max_Box_Indices), " reflections"});
  Set_Err_Reflections(text.empty() ? std::string(routine) : text.front());
  return false;
}

bool Scan_Range_Box(const Cell_Type& cell, const Space_Group& group, float s_min, float s_max,
                    const std::array<int32_t, 3>& order, const std::array<int32_t, 6>& box, Found& found) {
  std::array<bool, 3> seen{};
  for (int32_t o : order) {
    // Three values in 1..3 without a repeat form a permutation, which the loops need so that a, b
    // and c address different indices. Failure returns before anything is added to found.
    if (o < 1 || o > 3 || seen[static_cast<std::size_t>(o - 1)]) return false;
    seen[static_cast<std::size_t>(o - 1)] = true;
  }
  const auto& g = cell.GR;
  const int a = order[2] - 1, b = order[1] - 1, c = order[0] - 1;  // outer, middle, inner
  const Absence_Table absences = Make_Absence_Table(group);
  Hkl_I h{};
  // The counters are 64-bit so that an upper limit of INT32_MAX can be passed and the loop ends.
  for (int64_t i = box[a]; i <= box[a + 3]; ++i) {
    h[a] = static_cast<int32_t>(i);
    for (int64_t j = box[b]; j <= box[b + 3]; ++j) {
      h[b] = static_cast<int32_t>(j);
      for (int64_t m = box[c]; m <= box[c + 3]; ++m) {
        h[c] = static_cast<int32_t>(m);
        if (h[0] == 0 && h[1] == 0 && h[2] == 0) continue;
        const float fh = static_cast<float>(h[0]), fk = static_cast<float>(h[1]),
                    fl = static_cast<float>(h[2]);
        // The same form as Quadratic with its terms grouped differently, so the last bits of s can
        // differ from Get_Hkl_S for a reflection right at a limit of the shell.
        const float q = fh * fh * g[0][0] + fk * fk * g[1][1] + fl * fl * g[2][2] + 2.0f * fk * fl * g[1][2] +
                        fh * (2.0f * fk * g[0][1] + 2.0f * fl * g[0][2]);
        const float s = Half_Root(q);
        if (s > s_max || s < s_min) continue;
        if (Absent(absences, h)) continue;
        found.Add({h, s});
      }
    }
  }
  return true;
}

// A symmetric box suffices for oblique cells too: h is the product of the a axis with a reciprocal
// vector of length 2 s, hence at most 2 a s in size.
std::array<int32_t, 6> Default_Box(const Cell_Type& cell, float s_max) {
  const int32_t hm = Index_Max(cell.Cell_Lengths[0], s_max);
  const int32_t km = Index_Max(cell.Cell_Lengths[1], s_max);
  const int32_t lm = Index_Max(cell.Cell_Lengths[2], s_max);
  return {-hm, -km, -lm, hm, km, lm};
}

}  // namespace detail

void Gen_Hkl_Array_Range(const Cell_Type& cell, const Space_Group& group, float s_min, float s_max,
                         int32_t& count, std::span<Reflection_Basic> refs,
                         std::optional<std::array<int32_t, 3>> order,
                         std::optional<std::array<int32_t, 6>> limits) {
  // The reset and the zero count come before the checks, so each early return leaves an empty
  // result and no old records.
  std::fill(refs.begin(), refs.end(), Reflection_Basic{});
  count = 0;
  if (!detail::Limits_Finite("Gen_Hkl_Array_Range", s_min, s_max)) return;
  detail::Found found(static_cast<int64_t>(refs.size()));
  const auto box = limits ? *limits : detail::Default_Box(cell, s_max);
  if (!detail::Box_Fits("Gen_Hkl_Array_Range", box)) return;
  if (!detail::Scan_Range_Box(cell, group, s_min, s_max, order.value_or(std::array<int32_t, 3>{3, 2, 1}), box,
                              found)) {
    Set_Err_Reflections(" Gen_Hkl_Array_Range: the loop order is not a permutation of 1, 2, 3");
    return;
  }
  detail::Apply_Capacity("Gen_Hkl_Array_Range", found);
  const detail::Multiplicity_Table mult = detail::Make_Multiplicity_Table(group, false);
  for (const auto& f : found.kept) {
    // No bound is checked here; the index relies on Apply_Capacity having cut kept to the size of
    // refs.
    Reflection_Basic& r = refs[static_cast<std::size_t>(count++)];
    r.Hkl = f.Hkl;
    r.Mult = detail::Multiplicity(mult, f.Hkl, group, false);
    r.Stl = f.Stl;
  }
}

}  // namespace vdl::reflections
