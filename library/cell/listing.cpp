/*
 * Prints a built cell record as a fixed-layout text report: direct parameters and volume, the
 * reciprocal ones, then three pairs of 3x3 matrices side by side. Values are read straight from
 * the record and nothing is recomputed, so the record must have been filled by Set_Crystal_Cell
 * beforehand. Each line goes through one small writer that takes a Fortran-style format and its
 * items.
 */
#include "cell/listing.hpp"

#include <initializer_list>
#include <string_view>

#include "records/records.hpp"

namespace vdl::cell {

namespace {

// The value returned by the write is dropped, so callers get no status from the listing.
void Out(int unit, std::string_view format, std::initializer_list<records::Item> items) {
  (void)records::Write_Formatted(unit, format, items);
}

// Row i of two matrices side by side, six blanks between them.
void Rows(int unit, std::string_view format, const Mat3R& left, const Mat3R& right) {
  for (int i = 0; i < 3; ++i)
    Out(unit, format, {left[i][0], left[i][1], left[i][2], "      ", right[i][0], right[i][1], right[i][2]});
}

}  // namespace

void Write_Crystal_Cell(const Cell_Type& cell, std::optional<int> unit) {
  const int u = unit.value_or(6);
  const Vec3R& l = cell.Cell_Lengths;
  const Vec3R& a = cell.Cell_Angles;
  const Vec3R& rl = cell.Rec_Lengths;
  const Vec3R& ra = cell.Rec_Angles;
  Out(u, "(/,a)", {"        Metric information:"});
  Out(u, "(a,/)", {"        -------------------"});
  Out(u, "(a,/)", {" => Direct cell parameters:"});
  Out(u, "(3(a,f12.4))", {"         a = ", l[0], "      b = ", l[1], "      c = ", l[2]});
  Out(u, "(3(a,f12.3))", {"     alpha = ", a[0], "   beta = ", a[1], "  gamma = ", a[2]});
  Out(u, "(a,f12.4)", {"                        Direct Cell Volume = ", cell.Direct_Volume});
  Out(u, "(/,a,/)", {" => Reciprocal cell parameters:"});
  Out(u, "(3(a,f12.6))", {"         a*= ", rl[0], "      b*= ", rl[1], "      c*= ", rl[2]});
  Out(u, "(3(a,f12.3))", {"     alpha*= ", ra[0], "   beta*= ", ra[1], "  gamma*= ", ra[2]});
  Out(u, "(a,f12.8)", {"                    Reciprocal Cell Volume = ", cell.Rec_Volume});
  Out(u, "(/,a,/)", {" => Direct and Reciprocal Metric Tensors:"});
  Out(u, "(a)", {"                   GD                                       GR"});
  // GD holds squared lengths and GR their inverse-sized counterparts: a cubic cell of 10 has
  // 100.0000 on one diagonal and 0.010000 on the other, hence four decimals left and six right.
  Rows(u, "(3f12.4,a,3f12.6)", cell.GD, cell.GR);
  Out(u, "(/,a,/)",
      {cell.Cart_Frame == 'A' ? " =>  Cartesian frame: x // a; y is in the ab-plane; z is x ^ y   "
                              : " =>  Cartesian frame: z // c; y is in the bc-plane; x is y ^ z   "});
  Out(u, "(a)", {"     Crystal_to_Orthonormal_Matrix              Orthonormal_to_Crystal Matrix"});
  Out(u, "(a)", {"              Cr_Orth_cel                               Orth_Cr_cel  "});
  Rows(u, "(3f12.4,a,3f12.6)", cell.Cr_Orth_cel, cell.Orth_Cr_cel);
  Out(u, "(/,a)", {"     Busing-Levy B-matrix: Hc=B.H            Inverse of the Busing-Levy B-matrix"});
  Out(u, "(a)", {"                BL_M                                      BL_Minv  "});
  // The two precisions change sides because BL_M holds the reciprocal-sized numbers.
  Rows(u, "(3f12.6,a,3f12.4)", cell.BL_M, cell.BL_Minv);
}

}  // namespace vdl::cell
