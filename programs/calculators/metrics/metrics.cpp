// The cell metrics listing.
#include "calculators/metrics/metrics.hpp"

#include <algorithm>
#include <array>
#include <initializer_list>

#include "calculators/text/text.hpp"
#include "platform/records/records.hpp"
#include "vdl/cell/state.hpp"
#include "vdl/cell/transformations.hpp"
#include "vdl/common/text.hpp"
#include "vdl/strings/fractions.hpp"
#include "vdl/strings/state.hpp"
#include "vdl/strings/values.hpp"

namespace calculators::metrics {

namespace {

namespace ct = calculators::text;
using vdl::cell::Mat3R;

// Builds a crystal cell from typed fields and lists the metrics of a cell in the listing text
// shared by the calculators. Cell_From_Fields reads the axes, then the angles, builds the cell and
// last applies the setting, gathering refusals in its errors argument and listing nothing itself.
// List_Cell_Metrics takes a finished cell and replaces the shared text, sending rows of numbers
// through Line and paired matrices through Two_Matrices.
void Line(std::string_view format, std::initializer_list<records::Item> items) {
  ct::Add_Line(records::Formatted_Text(format, items));
}

// Three rows of two matrices side by side, then an empty line.
void Two_Matrices(std::string_view format, const Mat3R& left, const Mat3R& right) {
  for (int i = 0; i < 3; ++i)
    Line(format, {left[i][0], left[i][1], left[i][2], "      ", right[i][0], right[i][1], right[i][2]});
  ct::Add_Break();
}

std::string Cut(std::string_view text, std::size_t width) {
  return std::string(text.substr(0, std::min(text.size(), width)));
}

// The three numbers of a field, or the refusal naming it.
std::string Three_Refused(std::string_view text, std::array<float, 3>& v, std::string_view name) {
  // An empty result means the three numbers were read into v; the reader sees nothing past the
  // 40th character.
  return vdl::strings::Text_Values_Refusal(Cut(text, 40), {v[0], v[1], v[2]}, name);
}

std::string Trailing(std::string_view text) { return vdl::Trimmed(text, vdl::Trim::Trailing); }

}  // namespace

bool Cell_From_Fields(std::string_view axes, std::string_view angles, std::string& setting,
                      vdl::cell::Cell_Type& cell, std::vector<std::string>& errors) {
  std::array<float, 3> a{}, b{};
  // Axes that do not read end the call here, so bad angles are reported only once the axes are
  // right.
  if (const std::string why = Three_Refused(axes, a, "Cell axes"); !why.empty()) {
    errors.push_back("Bad unit cell parameters!\n" + why);
    return false;
  }
  if (const std::string why = Three_Refused(angles, b, "Cell angles"); !why.empty()) {
    errors.push_back("Bad unit cell angles!\n" + why);
    return false;
  }
  // Built apart from cell, so a refusal leaves the caller's cell as it was.
  vdl::cell::Cell_Type built;
  vdl::cell::Set_Crystal_Cell({a[0], a[1], a[2]}, {b[0], b[1], b[2]}, built);
  if (vdl::cell::Err_Cell) {
    errors.push_back(Trailing(vdl::cell::Err_Cell_Mess));
    return false;
  }
  // From here the typed cell stands: a setting that fails only adds a message and the result is
  // still true, so callers must look at errors too.
  cell = built;
  // The caller gets setting back cut to 90 characters but with its inner blanks, since only packed
  // loses them.
  setting = Cut(setting, 90);
  if (vdl::Trimmed(setting, vdl::Trim::Both).empty()) setting = std::string(Standard_Setting);
  std::string packed;
  for (char c : setting)
    if (c != ' ') packed += c;
  // For example "a, b, c; 0, 0, 0" packs to the 11 standard characters and needs no
  // transformation.
  if (packed.substr(0, 11) == Standard_Setting) return true;
  vdl::strings::Triplet_Matrix matrix{};
  std::array<float, 3> origin{};
  vdl::strings::Setting_Text_To_Transform(packed, matrix, origin);
  if (vdl::strings::Err_Strings) {
    errors.push_back(Trailing(vdl::strings::Err_Strings_Mess));
    return true;
  }
  vdl::cell::Cell_Type transformed;
  // Lengths and angles do not depend on the origin, so only the matrix is passed on.
  vdl::cell::Transform_Cell(cell, matrix, transformed);
  if (vdl::cell::Err_Cell)
    errors.push_back(Trailing(vdl::cell::Err_Cell_Mess));
  else
    cell = transformed;
  return true;
}

void List_Cell_Metrics(const vdl::cell::Cell_Type& cell) {
  const auto& l = cell.Cell_Lengths;
  const auto& a = cell.Cell_Angles;
  const auto& rl = cell.Rec_Lengths;
  const auto& ra = cell.Rec_Angles;
  ct::Clear_Output();
  ct::Add_Line(" => Direct cell parameters:");
  Line("(3(a,f12.4))", {"         a = ", l[0], "      b = ", l[1], "      c = ", l[2]});
  Line("(3(a,f12.3))", {"     alpha = ", a[0], "   beta = ", a[1], "  gamma = ", a[2]});
  Line("(a,f12.4)", {"                        Direct Cell Volume = ", cell.Direct_Volume});
  ct::Add_Break();
  ct::Add_Line(" => Reciprocal cell parameters:");
  Line("(3(a,f12.6))", {"         a*= ", rl[0], "      b*= ", rl[1], "      c*= ", rl[2]});
  Line("(3(a,f12.3))", {"     alpha*= ", ra[0], "   beta*= ", ra[1], "  gamma*= ", ra[2]});
  Line("(a,f12.8)", {"                    Reciprocal Cell Volume = ", cell.Rec_Volume});
  ct::Add_Break();
  ct::Add_Line(" => Direct and Reciprocal Metric Tensors:");
  ct::Add_Line("                   GD                                       GR");
  // Reciprocal terms are small and get six decimals: a right-angled cell with a = 10 has 100 in GD
  // but 0.01 in GR.
  Two_Matrices("(3f12.4,a,3f12.6)", cell.GD, cell.GR);
  ct::Add_Line(cell.Cart_Frame == 'A' ? " =>  Cartesian frame: x // a; y is in the ab-plane; z is x ^ y   "
                                      : " =>  Cartesian frame: z // c; y is in the bc-plane; x is y ^ z   ");
  ct::Add_Line("     Crystal_to_Orthonormal_Matrix              Orthonormal_to_Crystal Matrix");
  ct::Add_Line("              Cr_Orth_cel                               Orth_Cr_cel  ");
  Two_Matrices("(3f12.4,a,3f12.6)", cell.Cr_Orth_cel, cell.Orth_Cr_cel);
  ct::Add_Line("     Busing-Levy B-matrix: Hc=B.H            Inverse of the Busing-Levy B-matrix");
  ct::Add_Line("                BL_M                                      BL_Minv  ");
  // Here the reciprocal-scale matrix is on the left, so the formats swap sides; Two_Matrices would
  // also add an empty line at the end.
  for (int i = 0; i < 3; ++i)
    Line("(3f12.6,a,3f12.4)", {cell.BL_M[i][0], cell.BL_M[i][1], cell.BL_M[i][2], "      ",
                               cell.BL_Minv[i][0], cell.BL_Minv[i][1], cell.BL_Minv[i][2]});
}

}  // namespace calculators::metrics
