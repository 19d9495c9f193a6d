// The cell metrics listing.
#include "calculators/metrics/metrics.hpp"

#include <initializer_list>
#include <string>
#include <string_view>

#include "calculators/text/text.hpp"
#include "platform/records/records.hpp"

namespace calculators::metrics {

namespace {

namespace ct = calculators::text;
using vdl::cell::Mat3R;

void Line(std::string_view format, std::initializer_list<records::Item> items) {
  ct::Add_Line(records::Formatted_Text(format, items));
}

// Three rows of two matrices side by side, then an empty line.
void Two_Matrices(std::string_view format, const Mat3R& left, const Mat3R& right) {
  for (int i = 0; i < 3; ++i)
    Line(format, {left[i][0], left[i][1], left[i][2], "      ", right[i][0], right[i][1], right[i][2]});
  ct::Add_Break();
}

}  // namespace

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
  Two_Matrices("(3f12.4,a,3f12.6)", cell.GD, cell.GR);
  ct::Add_Line(cell.Cart_Frame == 'A' ? " =>  Cartesian frame: x // a; y is in the ab-plane; z is x ^ y   "
                                      : " =>  Cartesian frame: z // c; y is in the bc-plane; x is y ^ z   ");
  ct::Add_Line("     Crystal_to_Orthonormal_Matrix              Orthonormal_to_Crystal Matrix");
  ct::Add_Line("              Cr_Orth_cel                               Orth_Cr_cel  ");
  Two_Matrices("(3f12.4,a,3f12.6)", cell.Cr_Orth_cel, cell.Orth_Cr_cel);
  ct::Add_Line("     Busing-Levy B-matrix: Hc=B.H            Inverse of the Busing-Levy B-matrix");
  ct::Add_Line("                BL_M                                      BL_Minv  ");
  for (int i = 0; i < 3; ++i)
    Line("(3f12.6,a,3f12.4)", {cell.BL_M[i][0], cell.BL_M[i][1], cell.BL_M[i][2], "      ",
                               cell.BL_Minv[i][0], cell.BL_Minv[i][1], cell.BL_Minv[i][2]});
}

}  // namespace calculators::metrics
