/*
 * Prints a filled Group_k as text records, without changing it. The writer takes k from the first
 * arm, lists the operator numerals, goes arm by arm through the star with each co-set, and ends
 * with the operators of G_k. The arms, op_list and the co-set table must therefore be filled
 * before the call. Operator numbers count from 1 and are turned into texts through the space group
 * held in the same record.
 */
#include "vdl/magnetic/propagation_k_listing.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/records/records.hpp"
#include "vdl/common/text.hpp"

namespace vdl::magnetic {

namespace {

// A number outside 1..size gives an empty text, so a 0 in an operator list prints as a blank
// instead of reading out of bounds.
std::string Op_Text(const symmetry::Space_Group& g, int32_t n) {
  if (n < 1 || n > static_cast<int32_t>(g.Operator_Texts.size())) return std::string();
  return g.Operator_Texts[static_cast<std::size_t>(n - 1)];
}

void Line(int32_t unit, const std::string& text) { records::Write_Record(unit, text); }

// k R: the row vector times the rotation, not reduced.
Vec3R Times_Rotation(const Vec3R& k, const symmetry::Rot3& r) {
  // Component j sums k[i] r[i][j]: k = (0.5, 0, 0) with a first row (0, 1, 0) gives (0, 0.5, 0).
  Vec3R v{};
  for (int j = 0; j < 3; ++j)
    v[j] = k[0] * static_cast<float>(r[0][j]) + k[1] * static_cast<float>(r[1][j]) +
           k[2] * static_cast<float>(r[2][j]);
  return v;
}

}  // namespace

void Write_Propagation_Vector_Group(const Group_k& Gk, int32_t unit) {
  const symmetry::Space_Group& g = Gk.space_group;
  const Vec3R& k = Gk.arms[0];
  Line(unit, "");
  Line(unit, "      PROPAGATION VECTOR GROUP INFORMATION");
  Line(unit, "      ====================================");
  Line(unit, "");
  Line(unit, records::Formatted_Text("(a,3f8.4,a)",
                                     {" => The input propagation vector is: K=(", k[0], k[1], k[2], " )"}));
  Line(unit,
       Gk.minus_k_equivalent ? " => K .. IS .. equivalent to -K " : " => K .. IS NOT .. equivalent to -K ");
  Line(unit, " => The operators following the k-vectors constitute the co-set decomposition G[Gk]");
  Line(unit, "    The list of equivalent k-vectors are also given on the right of operators.     ");

  // The numerals, 48 number/separator pairs to a line.
  const int32_t n = std::clamp(2 * Gk.gk_order, 0, Max_Gk_Ops);
  // The extended group takes twice gk_order entries, within the list's room: an order of 4 prints
  // 8 numerals here but 4 operators at the end.
  std::string line = " => Numerals of the extended little group operators:  {";
  for (int32_t i = 0; i < n; ++i) {
    if (i > 0 && i % 48 == 0) {
      Line(unit, line);
      line.clear();
    }
    line += records::Formatted_Text("(i3)", {Gk.op_list[static_cast<std::size_t>(i)]}) +
            (i + 1 < n ? "," : " }");
  }
  Line(unit, line);
  Line(unit, records::Formatted_Text(
                 "(a,i3,a)", {" => The star of K is formed by the following ", Gk.n_arms, " vectors:"}));
  Line(unit, "");

  // The longest operator text sets the column width, so that the arrows of the co-set lines stand
  // under each other.
  std::size_t width = 0;
  for (int32_t i = 1; i <= g.General_Multiplicity; ++i)
    width = std::max(width, vdl::Used(Op_Text(g, i)).size());
  const std::string lattice = g.Lattice_Letter.empty() ? "P" : g.Lattice_Letter;
  const Vec3R minus_k = {-k[0], -k[1], -k[2]};
  for (int32_t m = 1; m <= std::min(Gk.n_arms, Max_Arms); ++m) {
    const Vec3R& arm = Gk.arms[static_cast<std::size_t>(m - 1)];
    const std::string label = vdl::Padded("k_" + std::to_string(m), 4);
    const std::string prefix = Is_Equiv_K(minus_k, arm, lattice) ? "  Eqv. -K: " : std::string(11, ' ');
    // The operators of the arms are read from the end of op_list backwards: arm 1 from index
    // Max_Gk_Ops - 1, arm 2 from the one before it.
    const int32_t p = Gk.op_list[static_cast<std::size_t>(Max_Gk_Ops - m)];
    Line(unit, "");
    Line(unit,
         prefix + label +
             records::Formatted_Text("(a,3f8.4,a,i3)", {" = (", arm[0], arm[1], arm[2], " )    Op: (", p}) +
             ") " + std::string(vdl::Used(Op_Text(g, p))));
    const auto& column = Gk.coset_ops[static_cast<std::size_t>(m - 1)];
    // Row 0 is passed over and the first 0 ends the column, so the operators of a co-set must be
    // stored without gaps.
    for (int32_t r = 1; r < Max_Arms && column[static_cast<std::size_t>(r)] != 0; ++r) {
      const int32_t q = column[static_cast<std::size_t>(r)];
      const std::string text = vdl::Padded(Op_Text(g, q), 50).substr(0, width);
      // A number with no matrix in Operators shows the zero vector.
      const Vec3R v = q >= 1 && q <= static_cast<int32_t>(g.Operators.size())
                          ? Times_Rotation(k, g.Operators[static_cast<std::size_t>(q - 1)].Rotation)
                          : Vec3R{};
      // 49 blanks put "Op: (" under that of the arm's line: 11 of prefix, 4 of label, 4 of " = (",
      // 24 of numbers and 6 up to the word.
      Line(unit, std::string(49, ' ') + records::Formatted_Text("(a,i3)", {"Op: (", q}) + ") " + text +
                     records::Formatted_Text("(a,3f8.4,a)", {"  -> ( ", v[0], v[1], v[2], " )"}));
    }
  }
  Line(unit, "");
  Line(unit, " => G_k has the following symmetry operators: ");
  Line(unit, "");
  for (int32_t i = 1; i <= std::min(Gk.gk_order, Max_Gk_Ops); ++i) {
    const int32_t op = Gk.op_list[static_cast<std::size_t>(i - 1)];
    Line(unit, records::Formatted_Text("(a,i3,a,i3)", {"    ", i, " SYMM(", op}) +
                   ") = " + std::string(vdl::Used(Op_Text(g, op))));
  }
  if (!Gk.minus_k_equivalent && g.Centrosymmetry_Code == 1) {
    Line(unit, "");
    Line(unit, " => The original space group is non-centrosymmetric and K is not equivalent to -K");
    Line(unit, "    If the vector k=-K does not appear within the arm of the K-vector, the propagation");
    Line(unit, "    vector k=-K should be included in applications where final vector components have ");
    Line(unit, "    to be real values.   ");
    Line(unit, "");
  }
}

}  // namespace vdl::magnetic
