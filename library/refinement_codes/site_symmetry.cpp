/*
 * Works out which coordinates and thermal tensor terms of an atom may be refined independently at
 * its site. For positions, Find_Site_Ops gathers the operators that leave the site in place,
 * Solve_Position_Ties turns their rotations into free, tied and fixed coordinates, and
 * Get_Position_Constraints rewrites codes and multipliers to match. The tensor side is delegated
 * to Get_Tensor_Constraints, with only the listing done here. Both public constraint functions
 * print when a unit number is given, and the printing has no effect on the results.
 */
#include "vdl/refinement_codes/site_symmetry.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/records/records.hpp"
#include "vdl/atoms/tensor_constraints.hpp"
#include "vdl/symmetry/element_symbols.hpp"
#include "vdl/symmetry/op_texts.hpp"
#include "vdl/symmetry/orbits.hpp"

namespace vdl::refinement_codes {

namespace {

constexpr std::size_t Max_Site_Ops = 192;
constexpr double Tiny = 1.0e-9;

// The site's operators, the identity first: operator numbers (1-based) and
// the lattice translations that bring x back onto itself.
struct Site_Ops {
  std::vector<int32_t> numbers;
  std::vector<Vec3R> shifts;
};

Site_Ops Find_Site_Ops(const Vec3R& x, const vdl::symmetry::Space_Group& group, std::optional<int32_t> ord,
                       std::optional<std::span<const int32_t>> ss,
                       std::optional<std::span<const Vec3R>> att) {
  Site_Ops site;
  std::vector<int32_t> numbers;
  std::vector<Vec3R> shifts;
  // The caller's stabilizer is used only when all three parts are given; if one is missing, the
  // others are ignored and it is computed afresh.
  if (ord && ss && att) {
    // The shortest of the count and the two lengths wins, so neither span is read past its end.
    const auto n = std::min({static_cast<std::size_t>(std::max(*ord, 0)), ss->size(), att->size()});
    numbers.assign(ss->begin(), ss->begin() + static_cast<std::ptrdiff_t>(n));
    shifts.assign(att->begin(), att->begin() + static_cast<std::ptrdiff_t>(n));
  } else {
    std::array<int32_t, Max_Site_Ops> nums{};
    std::array<Vec3R, Max_Site_Ops> sh{};
    int32_t order = 0;
    vdl::symmetry::Get_Stabilizer(x, group, order, nums, sh);
    const auto n = std::min(static_cast<std::size_t>(std::max(order, 0)), Max_Site_Ops);
    numbers.assign(nums.begin(), nums.begin() + static_cast<std::ptrdiff_t>(n));
    shifts.assign(sh.begin(), sh.begin() + static_cast<std::ptrdiff_t>(n));
  }
  site.numbers.push_back(1);
  site.shifts.push_back({0.0f, 0.0f, 0.0f});
  for (std::size_t i = 0; i < numbers.size(); ++i) {
    const int32_t n = numbers[i];
    // Numbers outside the group are dropped here, because later code indexes Operators with n - 1
    // and no further check.
    if (n < 1 || static_cast<std::size_t>(n) > group.Operators.size()) continue;
    if (n == 1) continue;  // the identity, already first
    site.numbers.push_back(n);
    site.shifts.push_back(shifts[i]);
  }
  return site;
}

// The symbol of one coordinate in the listing: "0" when fixed, its letter
// when free, the factor and the letter of the coordinate it follows.
std::string Symbol(const Position_Ties& ties, std::size_t i) {
  static constexpr char letters[] = {'a', 'b', 'c'};
  std::string s;
  // Letters go by position, so a free y is "b". On a site x,2x,z the symbols are "a", "2a" and
  // "c", each padded on the left to three characters.
  if (ties.Free[i]) {
    s = std::string(1, letters[i]);
  } else if (ties.Follows[i] < 0) {
    s = "0";
  } else {
    const double f = ties.Factor[i];
    const char l = letters[ties.Follows[i]];
    if (f == 1.0)
      s = std::string(1, l);
    else if (f == -1.0)
      s = "-" + std::string(1, l);
    else if (f == std::round(f))
      s = std::to_string(static_cast<int>(f)) + l;
    else if (2.0 * f == std::round(2.0 * f))
      s = (f < 0 ? "-" : "") + std::string(1, l) + "/2";
    else
      s = "*" + std::string(1, l);
  }
  while (s.size() < 3) s.insert(s.begin(), ' ');
  return s;
}

}  // namespace

// A shift d of the atom keeps the site symmetry when R d = d for every rotation, that is (R - I) d
// = 0; translations drop out. Example: an operator swapping x and y gives the rows (-1,1,0) and
// (1,-1,0). Column z has no pivot, column y takes the first row and wipes out the second, and
// column x finds nothing left. So x and z are free and y follows x with factor 1. An empty span,
// or the identity alone, leaves all three free.
Position_Ties Solve_Position_Ties(std::span<const vdl::symmetry::Rot3> rotations) {
  // Rows of R - I, reduced to echelon form with pivots taken from the last
  // coordinate first, so that the free coordinates are the earliest ones.
  std::vector<std::array<double, 3>> rows;
  for (const auto& r : rotations) {
    for (std::size_t i = 0; i < 3; ++i) {
      std::array<double, 3> row{};
      bool any = false;
      for (std::size_t j = 0; j < 3; ++j) {
        row[j] = static_cast<double>(r[i][j]) - (i == j ? 1.0 : 0.0);
        any = any || row[j] != 0.0;
      }
      if (any) rows.push_back(row);
    }
  }
  std::array<int, 3> pivot_row{-1, -1, -1};
  std::size_t next = 0;
  for (int c = 2; c >= 0; --c) {
    const auto col = static_cast<std::size_t>(c);
    std::size_t best = next;
    for (std::size_t i = next; i < rows.size(); ++i)
      if (std::fabs(rows[i][col]) > std::fabs(rows[best][col])) best = i;
    // best equals rows.size() once every row is used, or when there were none, so this test must
    // come before the element is read.
    if (best >= rows.size() || std::fabs(rows[best][col]) < Tiny) continue;
    std::swap(rows[best], rows[next]);
    const double p = rows[next][col];
    for (auto& v : rows[next]) v /= p;
    // Rows above the pivot are cleared as well as those below. In the end a pivot row holds only
    // its own coordinate and free ones, which the reading of the ties below depends on.
    for (std::size_t i = 0; i < rows.size(); ++i) {
      if (i == next) continue;
      const double f = rows[i][col];
      if (f == 0.0) continue;
      for (std::size_t j = 0; j < 3; ++j) rows[i][j] -= f * rows[next][j];
    }
    pivot_row[col] = static_cast<int>(next);
    ++next;
  }
  Position_Ties ties;
  for (std::size_t c = 0; c < 3; ++c) ties.Free[c] = pivot_row[c] < 0;
  for (std::size_t c = 0; c < 3; ++c) {
    if (ties.Free[c]) continue;
    const auto& row = rows[static_cast<std::size_t>(pivot_row[c])];
    // Counts the free coordinates in the row. The row (-1,-1,1) means z = x + y and counts two, so
    // x, y and z all end up fixed.
    int n_terms = 0;
    for (std::size_t f = 0; f < 3; ++f) {
      if (!ties.Free[f] || std::fabs(row[f]) < Tiny) continue;
      ++n_terms;
      ties.Follows[c] = static_cast<int32_t>(f);
      // The sign turns because the row is an equation equal to zero: (-2,1,0) reads -2x + y = 0,
      // so y follows x with factor 2.
      ties.Factor[c] = -row[f];
    }
    if (n_terms > 1) {
      // Bound to two free coordinates at once: no single multiplier can
      // express it, so the coordinates involved are all held fixed.
      for (std::size_t f = 0; f < 3; ++f)
        if (ties.Free[f] && std::fabs(row[f]) >= Tiny) {
          ties.Free[f] = false;
          ties.Follows[f] = -1;
        }
      ties.Follows[c] = -1;
    }
    // No free coordinate in the row means the shift must be zero, as for all three at an inversion
    // centre.
    if (ties.Follows[c] < 0) ties.Factor[c] = 0.0;
  }
  // A coordinate that followed one fixed by the step above is fixed too.
  for (std::size_t c = 0; c < 3; ++c)
    if (!ties.Free[c] && ties.Follows[c] >= 0 && !ties.Free[static_cast<std::size_t>(ties.Follows[c])]) {
      ties.Follows[c] = -1;
      ties.Factor[c] = 0.0;
    }
  return ties;
}

// Changes np, codes and multipliers in place. The group must hold at least one operator, with the
// identity as the first, since operator 1 is looked up without a check.
void Get_Position_Constraints(const Vec3R& x, const vdl::symmetry::Space_Group& group, int32_t& np,
                              Vec3I& codes, Vec3R& multipliers, std::optional<int32_t> ord,
                              std::optional<std::span<const int32_t>> ss,
                              std::optional<std::span<const Vec3R>> att, std::optional<int> ipr) {
  // A multiplier without a code asks for a new parameter: with np = 4 the first such coordinate
  // gets 5. Coordinates that already have a code keep it at this step.
  for (std::size_t i = 0; i < 3; ++i)
    if (codes[i] < 1 && std::fabs(multipliers[i]) > 0.001f) codes[i] = ++np;

  const Site_Ops site = Find_Site_Ops(x, group, ord, ss, att);
  std::vector<vdl::symmetry::Rot3> rotations;
  for (int32_t n : site.numbers)
    rotations.push_back(group.Operators[static_cast<std::size_t>(n - 1)].Rotation);

  if (ipr) {
    records::Write_Record(*ipr, "");
    records::Write_Formatted(*ipr, "(a,3f10.5)", {" => Atom Position:", x[0], x[1], x[2]});
    if (site.numbers.size() > 1)
      records::Write_Record(*ipr, " => List of symmetry element of the stabilizer without identity:");
    for (std::size_t j = 1; j < site.numbers.size(); ++j) {
      const auto& op = group.Operators[static_cast<std::size_t>(site.numbers[j] - 1)];
      Vec3R t = op.Translation;
      // The operator is listed with the lattice shift included, so the text describes the element
      // that really passes through this atom.
      for (std::size_t k = 0; k < 3; ++k) t[k] += site.shifts[j][k];
      const std::string text = vdl::symmetry::Get_Op_Text(op.Rotation, t, 40);
      const std::string symbol = vdl::symmetry::Get_Symmetry_Symbol_Str(text, 40);
      // Solved twice for the listing: alone, to tell whether this operator by itself fixes the
      // whole position, and together with those before it, to show how the constraints build up
      // line by line.
      const Position_Ties alone = Solve_Position_Ties(std::span(&rotations[j], 1));
      const bool point = !alone.Free[0] && !alone.Free[1] && !alone.Free[2] && alone.Follows[0] < 0 &&
                         alone.Follows[1] < 0 && alone.Follows[2] < 0;
      const Position_Ties so_far = Solve_Position_Ties(std::span(rotations.data(), j + 1));
      records::Write_Formatted(*ipr, "(a,i2,a,t20,a,t55,a,t90,4a)",
                               {"     Operator ", static_cast<int32_t>(j + 1), ": ", text, symbol,
                                point ? "  ssymb:" : "  Ssymb:", Symbol(so_far, 0) + "  ",
                                Symbol(so_far, 1) + "  ", Symbol(so_far, 2) + "  "});
    }
  }

  const Position_Ties ties = Solve_Position_Ties(rotations);
  const Vec3I free_codes = codes;
  const Vec3R free_mult = multipliers;
  for (std::size_t i = 0; i < 3; ++i) {
    if (ties.Free[i]) continue;
    if (ties.Follows[i] < 0) {
      codes[i] = 0;
      multipliers[i] = 0.0f;
    } else {
      // A tied coordinate loses its own code and takes that of the one it follows, with the
      // multiplier scaled. At x,2x,z, codes 5, 6, 7 with multipliers 1, 1, 1 become 5, 5, 7 with
      // 1, 2, 1.
      const auto f = static_cast<std::size_t>(ties.Follows[i]);
      codes[i] = free_codes[f];
      multipliers[i] = static_cast<float>(ties.Factor[i] * static_cast<double>(free_mult[f]));
    }
  }
  // The reverse of the first loop: a negligible multiplier drops the code. A coordinate that
  // follows one with multiplier 0 is therefore unrefined too.
  for (std::size_t i = 0; i < 3; ++i)
    if (std::fabs(multipliers[i]) < 0.001f) codes[i] = 0;

  if (ipr) {
    records::Write_Formatted(*ipr, "(a,3i5)", {"     Codes positions: ", codes[0], codes[1], codes[2]});
    records::Write_Formatted(*ipr, "(a,3f5.1)",
                             {"     Multipliers    : ", multipliers[0], multipliers[1], multipliers[2]});
    records::Write_Formatted(
        *ipr, "(5a)", {"     Codes   string : ( ", Symbol(ties, 0), Symbol(ties, 1), Symbol(ties, 2), " )"});
  }
}

// Returns the constraint letters that Get_Tensor_Constraints delivers, while codes and multipliers
// are passed through by reference.
std::string Get_Beta_Constraints(const Vec3R& x, Tensor6& betas, const vdl::symmetry::Space_Group& group,
                                 int32_t& np, Codes6& codes, Tensor6& multipliers, std::optional<int32_t> ord,
                                 std::optional<std::span<const int32_t>> ss, std::optional<int> ipr) {
  std::array<std::array<double, 3>, 3> total{};
  std::optional<int32_t> n_ops;
  std::optional<std::span<const int32_t>> ops;
  // The count and the operator list are handed on only as a pair; one without the other is treated
  // as neither.
  if (ord && ss) {
    n_ops = ord;
    ops = ss;
  }
  const std::string letters = vdl::atoms::Get_Tensor_Constraints(x, betas, group, np, codes, multipliers,
                                                                 n_ops, ops, std::nullopt, &total);
  if (ipr) {
    std::vector<records::Item> items{"     Codes on Betas       :  "};
    for (int32_t c : codes) items.emplace_back(c);
    records::Write_Formatted(*ipr, "(a,6i5)", items);
    items = {"     Codes and multipliers:  "};
    // One item per letter, since the format below has six text fields before the six multipliers;
    // a string of another length would shift the columns.
    for (char l : letters) items.emplace_back(std::string(1, l));
    for (float m : multipliers) items.emplace_back(m);
    records::Write_Formatted(*ipr, "(a,6(a,1x),6f7.3)", items);
    records::Write_Record(*ipr, "     Beta_TOT matrix:  ");
    for (const auto& row : total)
      records::Write_Formatted(*ipr, "(a,3f12.4)",
                               {std::string(22, ' '), static_cast<float>(row[0]), static_cast<float>(row[1]),
                                static_cast<float>(row[2])});
  }
  return letters;
}

}  // namespace vdl::refinement_codes
