/*
 * Finds which components of a symmetric tensor are tied or zero at a site by letting the site
 * operators act on a test tensor and reading the pattern off the sum. Get_Tensor_Constraints first
 * numbers the components to be refined, then gathers the operators, sums the transformed test
 * tensors and passes the rounded result to Choose. The pattern that comes back drives the last
 * step, where values, codes and multipliers are overwritten in place. Codes must be numbered
 * before the ties, since a tied component inherits the code of its partner.
 */
#include "vdl/atoms/tensor_constraints.hpp"

#include <cmath>
#include <string_view>
#include <vector>

#include "platform/records/records.hpp"
#include "vdl/symmetry/orbits.hpp"

namespace vdl::atoms {

namespace {

constexpr int Max_Site_Ops = 192;

// One row of the decision table: letters[i] names the parameter behind component i, and m[i] is
// its factor. The letters view string literals, so a Pattern can be copied and returned freely.
struct Pattern {
  std::string_view letters;
  Tensor6 m;
};

int32_t Nint(double x) { return static_cast<int32_t>(std::lround(x)); }

// The first row of the decision table whose conditions hold for the
// integer image a11 ... a23 of the summed test tensor.
Pattern Choose(int32_t a11, int32_t a22, int32_t a33, int32_t a12, int32_t a13, int32_t a23) {
  const Tensor6 one = {1, 1, 1, 1, 1, 1};
  // Integer division is exact here for whole-number tensor entries, whose images are multiples of
  // 1000.
  auto half = [](int32_t x) { return x / 2; };
  const Pattern free{"abcdef", one};
  // A threefold axis that permutes x, y and z gives diagonals 17 + 13 + 11 = 41 and off-diagonals
  // 7 + 3 + 5 = 15, hence "aaaddd" with unit multipliers.
  if (a11 == a22 && a22 == a33) {
    if (a12 == 0 && a13 == 0 && a23 == 0) return {"aaa000", {1, 1, 1, 0, 0, 0}};
    if (a12 != 0 && a13 == a12 && a23 == a12) return {"aaaddd", one};
    if (a12 != 0 && a13 == a12 && a23 == -a12) return {"aaaddd", {1, 1, 1, 1, 1, -1}};
    if (a12 != 0 && a13 == -a12 && a23 == -a12) return {"aaaddd", {1, 1, 1, 1, -1, -1}};
    if (a12 != 0 && a13 == -a12 && a23 == a12) return {"aaaddd", {1, 1, 1, 1, -1, 1}};
    return free;
  }
  if (a11 == a22) {
    if (a12 == 0 && a13 == 0 && a23 == 0) return {"aac000", {1, 1, 1, 0, 0, 0}};
    if (a13 != 0 && a23 == a13) return {"aacdee", one};
    if (a13 == 0 && a23 == 0) {
      // A threefold axis along c in hexagonal axes sums to 46, 46, 33, 23, 0, 0. Since 23 is half
      // of 46, component 12 is tied to 11 with the factor 0.5.
      if (a12 == half(a11)) return {"aaca00", {1, 1, 1, 0.5f, 0, 0}};
      return {"aacd00", {1, 1, 1, 1, 0, 0}};
    }
    if (a13 != 0 && a23 == -a13) return {"aacdee", {1, 1, 1, 1, 1, -1}};
    return free;
  }
  if (a11 == a33) {
    if (a12 != 0 && a23 == a12) return {"abaded", one};
    if (a12 == 0 && a23 == 0 && a13 != 0) return {"aba0e0", {1, 1, 1, 0, 1, 0}};
    if (a12 == 0 && a13 == 0 && a23 == 0) return {"aba000", {1, 1, 1, 0, 0, 0}};
    if (a12 != 0 && a23 == -a12) return {"abaded", {1, 1, 1, 1, 1, -1}};
    return free;
  }
  if (a22 == a33) {
    if (a12 != 0 && a13 == a12) return {"abbddf", one};
    if (a12 == 0 && a13 == 0 && a23 != 0) return {"abb00f", {1, 1, 1, 0, 0, 1}};
    if (a12 == 0 && a13 == 0 && a23 == 0) return {"abb000", {1, 1, 1, 0, 0, 0}};
    if (a12 != 0 && a13 == -a12) return {"abbddf", {1, 1, 1, 1, -1, 1}};
    return free;
  }
  if (a12 == 0 && a13 == 0) {
    if (a23 == 0) return {"abc000", {1, 1, 1, 0, 0, 0}};
    return {"abc00f", {1, 1, 1, 0, 0, 1}};
  }
  if (a13 == 0 && a23 == 0) {
    if (a12 == half(a11)) return {"abca00", {1, 1, 1, 0.5f, 0, 0}};
    if (a12 == half(a22)) return {"abcb00", {1, 1, 1, 0.5f, 0, 0}};
    return {"abcd00", {1, 1, 1, 1, 0, 0}};
  }
  // A twofold axis along b doubles 11, 22, 33 and 13 and cancels 12 and 23: 34, 26, 22, 0, 6, 0
  // ends here.
  if (a12 == 0 && a23 == 0) return {"abc0e0", {1, 1, 1, 0, 1, 0}};
  if (a12 == half(a11) && a13 == 0) return {"abca0f", {1, 1, 1, 0.5f, 0, 1}};
  if (a12 == half(a22)) {
    if (a23 == 0) return {"abcbe0", {1, 1, 1, 0.5f, 1, 0}};
    if (a13 == half(a23)) return {"abcbff", {1, 1, 1, 0.5f, 0.5f, 1}};
  }
  if (a12 == half(a11) && a23 == half(a13)) return {"abcaee", {1, 1, 1, 0.5f, 1, 0.5f}};
  return free;
}

}  // namespace

std::string Get_Tensor_Constraints(const Vec3R& pos, Tensor6& values, const vdl::symmetry::Space_Group& group,
                                   int32_t& n_param, Codes6& codes, Tensor6& multipliers,
                                   std::optional<int32_t> n_ops, std::optional<std::span<const int32_t>> ops,
                                   std::optional<int> unit, std::array<std::array<double, 3>, 3>* total) {
  // New codes for the components that are to be refined.
  std::array<double, 6> k{};
  // With n_param 10, codes all 0 and multipliers all 1, the components get 11 to 16 and n_param
  // becomes 16. The ties below do not lower it again, so the numbers left in codes may have gaps.
  int32_t c = n_param;
  for (std::size_t i = 0; i < 6; ++i) {
    if (codes[i] < 1 && std::fabs(multipliers[i]) > 0.01f) codes[i] = ++c;
    k[i] = codes[i];
  }
  n_param = c;

  // The site operators; the first is the identity and is not applied.
  std::vector<int32_t> site;
  if (n_ops && ops) {
    // The count is held between 0 and the length of the span, so a negative or too large n_ops
    // cannot run past it.
    const auto n = std::min(static_cast<std::size_t>(std::max(*n_ops, 0)), ops->size());
    site.assign(ops->begin(), ops->begin() + static_cast<std::ptrdiff_t>(n));
  } else {
    std::array<int32_t, Max_Site_Ops> numbers{};
    std::array<Vec3R, Max_Site_Ops> shifts{};
    int32_t order = 0;
    vdl::symmetry::Get_Stabilizer(pos, group, order, numbers, shifts);
    site.push_back(1);
    // Number 1 was put in front already; adding it again would shift no tie but would break the
    // rule that the identity is counted once.
    for (int32_t i = 0; i < std::min(order, Max_Site_Ops); ++i)
      if (numbers[static_cast<std::size_t>(i)] != 1) site.push_back(numbers[static_cast<std::size_t>(i)]);
  }

  const double m0[3][3] = {{17, 7, 3}, {7, 13, 5}, {3, 5, 11}};
  double t[3][3];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) t[i][j] = m0[i][j];
  // Starts at 1 because t already holds the identity's share, m0 itself. Whatever stands first in
  // site is skipped unread.
  for (std::size_t s = 1; s < site.size(); ++s) {
    const int32_t n = site[s];
    // Operator numbers count from 1; one outside the group's list adds nothing to the sum.
    if (n < 1 || static_cast<std::size_t>(n) > group.Operators.size()) continue;
    const auto& r = group.Operators[static_cast<std::size_t>(n - 1)].Rotation;
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) {
        double sum = 0.0;
        for (int p = 0; p < 3; ++p)
          for (int q = 0; q < 3; ++q) sum += r[i][p] * m0[p][q] * r[j][q];
        t[i][j] += sum;
      }
  }
  if (total)
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j)
        (*total)[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] = t[i][j];
  // Scaling by 1000 and rounding lets Choose compare with == despite rounding noise. With the
  // identity alone 12 is 7000, neither half of 17000 nor half of 13000, and the result is
  // "abcdef".
  const Pattern pat = Choose(Nint(1000.0 * t[0][0]), Nint(1000.0 * t[1][1]), Nint(1000.0 * t[2][2]),
                             Nint(1000.0 * t[0][1]), Nint(1000.0 * t[0][2]), Nint(1000.0 * t[1][2]));

  // Ties: a component follows the first one of its letter whose multiplier
  // is 1; a zero component is cleared.
  for (std::size_t i = 0; i < 6; ++i) {
    const char letter = pat.letters[i];
    if (letter == '0') {
      values[i] = 0.0f;
      k[i] = 0.0;
      continue;
    }
    // The partner may come later in the order: in "abcbff" component 13 has factor 0.5 and follows
    // 23. A partner finds itself in this search and is left as it was, so its value is valid
    // whenever it is read.
    std::size_t ref = i;
    for (std::size_t j = 0; j < 6; ++j)
      if (pat.letters[j] == letter && pat.m[j] == 1.0f) {
        ref = j;
        break;
      }
    if (ref == i) continue;
    values[i] = pat.m[i] * values[ref];
    k[i] = k[ref];
  }
  // The caller's multipliers have served to select the new codes and are now replaced by those of
  // the pattern.
  multipliers = pat.m;
  for (std::size_t i = 0; i < 6; ++i)
    codes[i] = std::fabs(pat.m[i]) < 0.01f || pat.letters[i] == '0' ? 0 : Nint(k[i]);

  if (unit) {
    std::vector<records::Item> items{"     Codes on TensVal       :  "};
    for (int32_t v : codes) items.emplace_back(v);
    records::Write_Formatted(*unit, "(a,6i5)", items);
    // Each letter is an item of its own, to match the six separate text fields of the format.
    items = {"     Codes and multipliers:  "};
    for (char l : pat.letters) items.emplace_back(std::string(1, l));
    for (float v : pat.m) items.emplace_back(v);
    records::Write_Formatted(*unit, "(a,6(a,1x),6f7.3)", items);
    records::Write_Record(*unit, "     Tensor_TOT matrix:  ");
    for (int i = 0; i < 3; ++i)
      records::Write_Formatted(
          *unit, "(22x,3f12.4)",
          {static_cast<float>(t[i][0]), static_cast<float>(t[i][1]), static_cast<float>(t[i][2])});
  }
  return std::string(pat.letters);
}

}  // namespace vdl::atoms
