/*
 * Computes the moments that an applied field induces on a list of atoms, and builds the labels
 * under which ions stand in the magnetic form-factor tables. For the moments, the field is first
 * brought to crystal components, then each atom's susceptibility tensor is constrained by its site
 * and multiplied by the field. The labels are worked out from text alone and share nothing with
 * the moments.
 */
#include "vdl/magnetic_structure/induced_moments.hpp"

#include <algorithm>
#include <cctype>
#include <vector>

#include "platform/records/records.hpp"
#include "vdl/atoms/tensor_constraints.hpp"
#include "vdl/common/text.hpp"
#include "vdl/magnetic/state.hpp"
#include "vdl/math3d/vectors3d.hpp"
#include "vdl/strings/text.hpp"

namespace vdl::magnetic_structure {

namespace {

using vdl::atoms::Vec3R;

// The applied field as crystal components; false for a direction without length.
bool Field_Vector(const vdl::cell::Cell_Type& cell, float field, const Vec3R& direction, Vec3R& h) {
  const float length = vdl::math3d::Cartesian_Length(cell.Cr_Orth_cel, direction);
  // Written as a negated comparison so that a length that is not a number is refused along with
  // zero. The division below needs a positive length. The direction's own length drops out:
  // (0,0,2) on unit orthogonal axes with field 5 gives (0,0,5).
  if (!(length > 0.0f)) return false;
  for (int i = 0; i < 3; ++i) h[i] = field * direction[i] / length;
  return true;
}

// One digit as Fortran's I1 writes it, made here rather than by a write:
// a charge no digit holds gives "*", a label that no table holds.
std::string Digit(int32_t charge) {
  constexpr int32_t Largest_Digit = 9;
  // The range test keeps the sum within the characters '0' to '9'; a charge of 12 gives "*".
  return charge >= 0 && charge <= Largest_Digit ? std::string(1, static_cast<char>('0' + charge)) : "*";
}

// A free-format integer: the first word, an optional sign and digits.
std::optional<int32_t> Free_Integer(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return std::nullopt;
  std::size_t end = text.find_first_of(" ,/", first);
  if (end == std::string_view::npos) end = text.size();
  std::string_view word = text.substr(first, end - first);
  std::size_t k = word[0] == '+' || word[0] == '-' ? 1 : 0;
  // A sign with nothing after it is no number. At most nine digits are taken, as 999999999 still
  // fits in 32 bits and the sum below cannot overflow.
  if (k == word.size() || word.size() - k > 9) return std::nullopt;
  int32_t value = 0;
  for (std::size_t i = k; i < word.size(); ++i) {
    if (!std::isdigit(static_cast<unsigned char>(word[i]))) return std::nullopt;
    value = value * 10 + (word[i] - '0');
  }
  return word[0] == '-' ? -value : value;
}

}  // namespace

void Calc_Induced_Moments(const vdl::cell::Cell_Type& cell, const vdl::symmetry::Space_Group& group,
                          float field, const Vec3R& direction, vdl::atoms::Magnetic_Atom_List& atoms,
                          std::optional<int> unit) {
  Vec3R h{};
  if (!Field_Vector(cell, field, direction, h)) {
    vdl::magnetic::Set_Err_Magnetic_Symmetry(
        " => The direction of the applied magnetic field has zero length: no induced moments");
    return;
  }
  if (unit) records::Write_Formatted(*unit, "(a,3f8.4)", {" => Applied Magnetic Field: ", h[0], h[1], h[2]});
  // A negative count becomes 0 before the cast, which would otherwise turn it into a huge size,
  // and a count larger than the list is cut to the list.
  const auto n = std::min<std::size_t>(static_cast<std::size_t>(std::max(atoms.N_Atoms, 0)),
                                       atoms.Atoms.size());
  for (std::size_t i = 0; i < n; ++i) {
    vdl::atoms::Magnetic_Atom& a = atoms.Atoms[i];
    // Every atom starts from free components: the codes and multipliers
    // left by the previous atom's site would otherwise carry over.
    vdl::atoms::Codes6 codes = {1, 2, 3, 4, 5, 6};
    vdl::atoms::Tensor6 multipliers = {1, 1, 1, 1, 1, 1};
    auto running = static_cast<int32_t>(i + 1);
    vdl::atoms::Get_Tensor_Constraints(a.Coords, a.Chi, group, running, codes, multipliers);
    const auto& c = a.Chi;
    // The six stored values are 11, 22, 33, 12, 13, 23, so each of the last three fills two
    // mirrored places. The matrix is built after the constraints are applied, because the moment
    // must follow the site symmetry.
    const float chi[3][3] = {{c[0], c[3], c[4]}, {c[3], c[1], c[5]}, {c[4], c[5], c[2]}};
    Vec3R m{};
    for (int r = 0; r < 3; ++r) m[r] = chi[r][0] * h[0] + chi[r][1] * h[1] + chi[r][2] * h[2];
    a.Rk[0] = m;
    a.Ik[0] = Vec3R{};
    if (!unit) continue;
    records::Write_Formatted(
        *unit, "(a,i3,a,6f8.4)",
        {" Atom # ", static_cast<int32_t>(i + 1), " Chi      values: ", c[0], c[1], c[2], c[3], c[4], c[5]});
    std::vector<records::Item> items{"            Chi constraints: "};
    for (int32_t v : codes) items.emplace_back(v);
    for (float v : multipliers) items.emplace_back(v);
    records::Write_Formatted(*unit, "(a,6i4,6f6.2)", items);
    records::Write_Formatted(*unit, "(a,3f8.4)", {"            Induced  Moment: ", m[0], m[1], m[2]});
  }
}

std::string Magnetic_FF_Label(std::string_view text) {
  // Padding to six characters makes the fixed cut of four characters after the first two valid
  // even for a one-letter symbol.
  std::string b = vdl::Padded(vdl::strings::Lower_Copy(text.substr(0, std::min<std::size_t>(6, text.size()))),
                              6);
  static constexpr std::string_view Rare_Earths[] = {"ce", "pr", "nd", "sm", "eu", "gd",
                                                     "tb", "dy", "ho", "er", "tm", "yb"};
  std::string label;
  if (std::any_of(std::begin(Rare_Earths), std::end(Rare_Earths),
                  [&](std::string_view s) { return b.find(s) != std::string::npos; })) {
    std::string charge_text = b.substr(2, 4);
    int32_t charge = 3;
    const std::size_t plus = charge_text.find('+');
    // For "nd3+" the charge text is "3+"; with the sign blanked it reads as 3. A "+" with no
    // number before it falls back to 3.
    if (plus != std::string::npos) {
      charge_text[plus] = ' ';
      charge = Free_Integer(charge_text).value_or(3);
    }
    label = "J" + b.substr(0, 2) + Digit(charge);
  } else {
    int32_t charge = 2;
    const std::size_t plus = b.find('+');
    if (plus != std::string::npos) {
      b[plus] = ' ';
      charge = 3;
      if (plus > 0) {
        const char c = b[plus - 1];
        if (std::isdigit(static_cast<unsigned char>(c))) charge = c - '0';
        b[plus - 1] = ' ';
      }
    }
    // For "fe3+" the digit and the sign are blanked by now, so the trailing blanks drop away and
    // "M", "fe" and 3 join to "Mfe3", put into capitals below.
    label = "M" + std::string(vdl::Used(b)) + Digit(charge);
  }
  return std::string(vdl::Used(vdl::Fit(vdl::strings::Upper_Copy(label), 6)));
}

}  // namespace vdl::magnetic_structure
