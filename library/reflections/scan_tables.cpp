// The group's tests laid out once for the scans of the generators.
#include <algorithm>
#include <cstdlib>

#include "vdl/reflections/internal.hpp"
#include "vdl/reflections/reflection_queries.hpp"

namespace vdl::reflections::detail {

namespace {

using vdl::symmetry::Rot3;

bool Zero_Translation(const vdl::symmetry::Vec3R& t) { return t[0] == 0.0f && t[1] == 0.0f && t[2] == 0.0f; }

Rot3 Product(const Rot3& a, const Rot3& b) {
  Rot3 c{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      int64_t s = 0;
      for (int k = 0; k < 3; ++k) s += int64_t{a[i][k]} * b[k][j];
      c[i][j] = Saturate(s);
    }
  return c;
}

int64_t Determinant(const Rot3& r) {
  return int64_t{r[0][0]} * (int64_t{r[1][1]} * r[2][2] - int64_t{r[1][2]} * r[2][1]) -
         int64_t{r[0][1]} * (int64_t{r[1][0]} * r[2][2] - int64_t{r[1][2]} * r[2][0]) +
         int64_t{r[0][2]} * (int64_t{r[1][0]} * r[2][1] - int64_t{r[1][1]} * r[2][0]);
}

// Entries of rotations and indices small enough that every image is exact
// without saturation: |h R|_j <= 3 * 4 * 2^26 < 2^31.
constexpr int32_t Largest_Entry = 4;
constexpr int32_t Largest_Index = 1 << 26;

}  // namespace

Absence_Table Make_Absence_Table(const Space_Group& group) {
  Absence_Table t;
  const int32_t n = Usable(group.General_Multiplicity, group.Operators.size());
  // Grouped by rotation; the order of the tests does not change whether
  // one of them proves the absence.
  std::vector<std::vector<vdl::symmetry::Vec3R>> by_rotation;
  for (int32_t i = 0; i < n; ++i) {
    const Sym_Op& op = group.Operators[static_cast<std::size_t>(i)];
    if (Zero_Translation(op.Translation)) continue;  // h.t is then 0, an integer
    const auto at = std::find(t.rotations.begin(), t.rotations.end(), op.Rotation);
    if (at == t.rotations.end()) {
      t.rotations.push_back(op.Rotation);
      by_rotation.push_back({op.Translation});
    } else {
      by_rotation[static_cast<std::size_t>(at - t.rotations.begin())].push_back(op.Translation);
    }
  }
  t.first.push_back(0);
  for (const auto& ts : by_rotation) {
    t.translations.insert(t.translations.end(), ts.begin(), ts.end());
    t.first.push_back(t.translations.size());
  }
  return t;
}

bool Absent(const Absence_Table& table, const Hkl_I& hkl) {
  for (std::size_t r = 0; r < table.rotations.size(); ++r) {
    if (!Fixed_By(hkl, table.rotations[r])) continue;
    for (std::size_t k = table.first[r]; k < table.first[r + 1]; ++k)
      if (Not_Integral(Phase_Term(hkl, table.translations[k]))) return true;
  }
  return false;
}

Multiplicity_Table Make_Multiplicity_Table(const Space_Group& group, bool friedel) {
  Multiplicity_Table t;
  t.pairs = friedel || group.Centrosymmetry_Code == 2;
  const int32_t n = Usable(group.Num_Reduced_Ops, group.Operators.size());
  if (n < 1) return t;
  const Rot3 identity{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  // The list of images starts with h itself whatever the first operator
  // is: the counts hold only with the identity there.
  if (group.Operators[0].Rotation != identity) return t;
  std::vector<int32_t> times;
  for (int32_t i = 0; i < n; ++i) {
    const Rot3& r = group.Operators[static_cast<std::size_t>(i)].Rotation;
    for (const auto& row : r)
      for (int32_t e : row)
        if (std::abs(e) > Largest_Entry) return t;
    if (std::llabs(Determinant(r)) != 1) return t;
    const auto at = std::find(t.rotations.begin(), t.rotations.end(), r);
    if (at == t.rotations.end()) {
      t.rotations.push_back(r);
      times.push_back(1);
    } else {
      ++times[static_cast<std::size_t>(at - t.rotations.begin())];
    }
  }
  if (std::any_of(times.begin(), times.end(), [&](int32_t k) { return k != times[0]; })) return t;
  // Closed under products: with determinants +-1 a finite set closed under
  // products is a group. The rotations are looked up by their entries
  // packed into one integer (each within +-4).
  auto packed = [](const Rot3& r) {
    uint64_t k = 0;
    for (const auto& row : r)
      for (int32_t e : row) k = (k << 4) | static_cast<uint64_t>(e + 8);
    return k;
  };
  std::vector<uint64_t> keys;
  for (const Rot3& r : t.rotations) keys.push_back(packed(r));
  std::sort(keys.begin(), keys.end());
  for (const Rot3& a : t.rotations)
    for (const Rot3& b : t.rotations) {
      const Rot3 c = Product(a, b);
      bool small_entries = true;
      for (const auto& row : c)
        for (int32_t e : row) small_entries = small_entries && std::abs(e) <= Largest_Entry;
      if (!small_entries || !std::binary_search(keys.begin(), keys.end(), packed(c))) return t;
    }
  for (const Rot3& r : t.rotations)
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) t.entries[static_cast<std::size_t>(3 * i + j)].push_back(r[i][j]);
  t.by_counts = true;
  return t;
}

int32_t Multiplicity(const Multiplicity_Table& table, const Hkl_I& hkl, const Space_Group& group,
                     bool friedel) {
  const bool small = std::abs(int64_t{hkl[0]}) <= Largest_Index &&
                     std::abs(int64_t{hkl[1]}) <= Largest_Index && std::abs(int64_t{hkl[2]}) <= Largest_Index;
  if (!table.by_counts || !small || Same(hkl, Hkl_I{})) return Get_Hkl_Multiplicity(hkl, group, friedel);
  // Image component j is h0 R[0][j] + h1 R[1][j] + h2 R[2][j], exact here.
  const int32_t h0 = hkl[0], h1 = hkl[1], h2 = hkl[2];
  const auto& e = table.entries;
  const std::size_t nd = table.rotations.size();
  int32_t onto = 0, onto_minus = 0;
  for (std::size_t d = 0; d < nd; ++d) {
    const int32_t x = h0 * e[0][d] + h1 * e[3][d] + h2 * e[6][d];
    const int32_t y = h0 * e[1][d] + h1 * e[4][d] + h2 * e[7][d];
    const int32_t z = h0 * e[2][d] + h1 * e[5][d] + h2 * e[8][d];
    onto += static_cast<int32_t>((x == h0) & (y == h1) & (z == h2));
    onto_minus += static_cast<int32_t>((x == -h0) & (y == -h1) & (z == -h2));
  }
  const auto order = static_cast<int32_t>(table.rotations.size());
  if (!table.pairs) return order / onto;
  return 2 * order / (onto + onto_minus);
}

}  // namespace vdl::reflections::detail
