/*
 * Multiplies the operators of a finished group and identifies the results, either as operator
 * numbers in a table or as the texts of images. Both functions form products with Multiply_Sym_Ops
 * and treat results that differ by a lattice translation as one: the table tests the difference of
 * the translations, the orbit compares texts after adding the centring vectors. Unless the full
 * table is asked for, both work on the leading operators of the list, so the first centring block
 * must stand in front.
 */
#include "vdl/symmetry/multiplication.hpp"

#include <cmath>

#include "vdl/common/text.hpp"
#include "vdl/symmetry/lattice.hpp"
#include "vdl/symmetry/op_texts.hpp"
#include "vdl/symmetry/rotations.hpp"

namespace vdl::symmetry {

namespace {

// The fractional part of x + 10, in [0, 1) for x above -10.
float Fraction_Part(float x) {
  // The shift by 10 keeps trunc from cutting a negative value towards zero: -0.25 becomes 9.75 and
  // gives 0.75, where trunc alone would leave -0.25.
  const float y = x + 10.0f;
  return y - std::trunc(y);
}

bool Listed(std::span<const std::string> texts, int32_t count, std::string_view text) {
  for (int32_t k = 0; k < count; ++k)
    if (vdl::Same_Text(texts[static_cast<std::size_t>(k)], text)) return true;
  return false;
}

}  // namespace

void Get_Multiplication_Table(const Space_Group& group, std::vector<std::vector<int32_t>>& table,
                              std::optional<bool> full) {
  for (auto& row : table) std::fill(row.begin(), row.end(), 0);
  std::string letter = group.Lattice_Letter;
  int32_t n = group.Centrosymmetry_Code == 1 ? group.Num_Reduced_Ops : 2 * group.Num_Reduced_Ops;
  if (full.value_or(false)) {
    letter = "P";
    n = group.General_Multiplicity;
  }
  // The declared count is limited to the operators present, so that no index below runs past the
  // list.
  if (n > static_cast<int32_t>(group.Operators.size())) n = static_cast<int32_t>(group.Operators.size());
  if (n < 1) return;
  bool fits = table.size() >= static_cast<std::size_t>(n);
  for (int32_t i = 0; fits && i < n; ++i)
    fits = table[static_cast<std::size_t>(i)].size() >= static_cast<std::size_t>(n);
  if (!fits) {
    Set_Err_Symmetry(
        " Problems constructing the multiplication Table of the space group: table smaller than " +
        std::to_string(n) + " x " + std::to_string(n));
    return;
  }
  const auto& ops = group.Operators;
  for (int32_t i = 0; i < n; ++i) {
    for (int32_t j = 0; j < n; ++j) {
      const Sym_Op p = Multiply_Sym_Ops(ops[static_cast<std::size_t>(i)], ops[static_cast<std::size_t>(j)],
                                        false);
      int32_t found = 0;
      for (int32_t k = 0; k < n && found == 0; ++k) {
        const Sym_Op& o = ops[static_cast<std::size_t>(k)];
        // Rotations are integers and compare exactly; the translation difference is tested only
        // when they agree, and the first match ends the search.
        if (p.Rotation != o.Rotation) continue;
        const Vec3R d{p.Translation[0] - o.Translation[0], p.Translation[1] - o.Translation[1],
                      p.Translation[2] - o.Translation[2]};
        if (Is_Lattice_Vector(d, letter)) found = k + 1;
      }
      if (found == 0) {
        Set_Err_Symmetry(" Problems constructing the multiplication Table of the space group: " +
                         std::string(vdl::Used(group.HM_Symbol)));
        return;
      }
      table[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] = found;
    }
  }
}

void Get_Orbit_Texts(const Space_Group& group, std::string_view triplet, int32_t& count,
                     std::span<std::string> texts, std::size_t length) {
  for (auto& t : texts) t.clear();
  count = 0;
  const std::size_t first = triplet.find_first_not_of(' ');
  if (first == std::string_view::npos || texts.empty()) return;
  count = 1;
  texts[0] = vdl::Fit(triplet.substr(first), length);

  Rot3 rs{};
  Vec3R ts{};
  // Not strict, because a position such as "x,1/4,z" has a singular matrix and is still valid
  // here.
  Read_Op_String(triplet, 1, rs, &ts, false);
  Init_Err_Symmetry();

  const int32_t ncent = group.Num_Centring_Vectors > 0 ? group.Num_Centring_Vectors : 1;
  // A group of 8 operators with 2 centring vectors has a first block of 4.
  int32_t m = group.General_Multiplicity / ncent;
  if (m > static_cast<int32_t>(group.Operators.size())) m = static_cast<int32_t>(group.Operators.size());
  const auto capacity = static_cast<int32_t>(texts.size());
  for (int32_t g = 1; g < m && count < capacity; ++g) {
    const Sym_Op p = Multiply_Sym_Ops(group.Operators[static_cast<std::size_t>(g)], Sym_Op{rs, ts}, false);
    Mat3R rr{};
    Vec3R t{};
    for (int i = 0; i < 3; ++i) {
      for (int j = 0; j < 3; ++j) rr[i][j] = static_cast<float>(p.Rotation[i][j]);
      t[i] = Fraction_Part(p.Translation[i]);
    }
    const std::string text = Get_Real_Op_Text(rr, t, 40);
    if (Listed(texts, count, text)) continue;
    bool seen = false;
    // Vector 0 is covered by the direct comparison above. With the centring vector (1/2,1/2,1/2)
    // the image "x+1/2,y+1/2,z+1/2" becomes "x,y,z" and is dropped when that text is already
    // listed.
    for (int32_t k = 1; k < group.Num_Centring_Vectors && !seen; ++k) {
      if (static_cast<std::size_t>(k) >= group.Centring_Vectors.size()) break;
      const Vec3R& c = group.Centring_Vectors[static_cast<std::size_t>(k)];
      const Vec3R tc{Fraction_Part(t[0] + c[0]), Fraction_Part(t[1] + c[1]), Fraction_Part(t[2] + c[2])};
      seen = Listed(texts, count, Get_Real_Op_Text(rr, tc, 40));
    }
    if (seen) continue;
    texts[static_cast<std::size_t>(count)] = vdl::Fit(text, length);
    ++count;
  }
}

}  // namespace vdl::symmetry
