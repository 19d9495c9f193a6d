// The symmetry listing of phases whose operators the control file gives:
// explicit operators with moment matrices (cubic form), basis functions of
// representations (hexagonal form) and Shubnikov operator lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "listing_capture.hpp"
#include "qd/run_state/run_state.hpp"
#include "qd/setup/setup.hpp"

namespace {

using namespace qd;

std::vector<std::string> Symmetry_Listing() {
  return setup_test::Listing_Of([] { setup::Write_Phase_Symmetry_Info(1, 7); });
}

TEST(SymmetryInfo, ExplicitOperatorsWithMomentMatrices) {
  Phase(1) = Phase_Control{};
  Phase_Control& ph = Phase(1);
  ph.Jbt = 1;
  ph.Isy = 1;
  ph.Laue = 3;  // mmm: the cubic form
  ph.Cen = 1;
  ph.Nsym = 2;
  ph.MagMat = 1;
  ph.Rot_Num[0] = 1;
  ph.Rot_Num[1] = -2;  // the inversion times the two-fold axis along z
  ph.Op_Trans[1] = {0.5f, 0.0f, 0.5f};
  ph.Mag_Rot_Num[0][0] = 1;
  ph.Mag_Rot_Num[0][1] = -4;
  ph.Mag_Phase[0][1] = 0.5f;
  ph.Time_Rev[2] = -1;
  const std::vector<std::string> want = {
      "",
      " => Symmetry operators read from file",
      "",
      "  => NUMSPG:  3 NMAGR:  1",
      "",
      " -> The multiplicity of the general position is:   2",
      " -> The structure is treated as non-centrosymmetric",
      "",
      "  No.  IT   Symmetry symbol    Rotation part     Associated Translation",
      "   1: ( 1)   1            -->     ( x, y, z) + {  0.0000  0.0000  0.0000}",
      "      ( 1): ( Mx, My, Mz) MPhas:       0.0000",
      "   2: (26)   m ( x, y, 0) -->     ( x, y,-z) + {  0.5000  0.0000  0.5000}",
      "      ( 1): (-Mx, My, Mz) MPhas:       0.5000",
      "",
      " => The magnetic structure is non-centrosymmetric",
      ""};
  EXPECT_EQ(Symmetry_Listing(), want);
}

// Hexagonal axes (Laue class 6/m): a cubic operator code gives no line of
// its own, every operator its basis vectors, real and imaginary, and the
// coefficients their real/imaginary indicators.
TEST(SymmetryInfo, BasisFunctionsOnHexagonalAxes) {
  Phase(1) = Phase_Control{};
  Phase_Control& ph = Phase(1);
  ph.Jbt = 1;
  ph.Isy = -2;
  ph.Laue = 9;
  ph.Nsym = 2;
  ph.MagMat = -1;  // one representation, imaginary parts given
  ph.N_Bas = 2;
  ph.Rot_Num[0] = 25;
  ph.Rot_Num[1] = 3;
  ph.Ri_Indicator[1] = 1;
  Basr.assign(Basis_Table_Size, Vec3R{});
  Basi.assign(Basis_Table_Size, Vec3R{});
  Basr[Basis_Index(1, 1, 1)] = {1.0f, 0.0f, 0.0f};
  Basr[Basis_Index(1, 2, 1)] = {0.0f, 1.0f, 0.0f};
  Basi[Basis_Index(1, 2, 2)] = {0.0f, 0.0f, -0.5f};
  const std::vector<std::string> got = Symmetry_Listing();
  const std::vector<std::string> want = {
      "",
      " => Symmetry operators read from file",
      "",
      "  => NUMSPG:  9 NMAGR: -1",
      "",
      " -> The multiplicity of the general position is:   2",
      " -> The structure is treated as centrosymmetric    ",  // 20 characters of the text
      "",
      "  No.  IT   Symmetry symbol    Rotation part     Associated Translation",
      "   1: ( 1)   1            --> ( x  ,   y, z) + {  0.0000  0.0000  0.0000}",
      "   Basis Vectors (Real) : (  1.0000  0.0000  0.0000) (  0.0000  1.0000  0.0000) ",
      "   Basis Vectors (Imag) : (  0.0000  0.0000  0.0000) (  0.0000  0.0000  0.0000) ",
      "   Basis Vectors (Real) : (  0.0000  0.0000  0.0000) (  0.0000  0.0000  0.0000) ",
      "   Basis Vectors (Imag) : (  0.0000  0.0000  0.0000) (  0.0000  0.0000 -0.5000) ",
      "",
      " => Real(0)-Imaginary(1) indicators of basis functions coefficients",
      "      C1:0    C2:1  "};
  EXPECT_EQ(got, want);
  Basr.clear();
  Basi.clear();
}

// Shubnikov operator lines of a phase that is not given by a magnetic
// group: the lines as read, then the operator list without its heading.
TEST(SymmetryInfo, ShubnikovOperatorLines) {
  Phase(1) = Phase_Control{};
  Phase_Control& ph = Phase(1);
  ph.Jbt = 1;
  ph.Isy = 2;
  ph.Nsym = 1;
  ph.MagMat = 1;
  ph.Rot_Num[0] = 1;
  ph.Mag_Rot_Num[0][0] = 1;
  ph.Sym_Lines = {"SHUB  x,y,z,+1   "};
  vdl::symmetry::Current_Hexagonal_Axes = false;
  const std::vector<std::string> want = {
      "",
      " => Symmetry operators read from file as a Shubnikov group",
      "",
      "      SHUB  x,y,z,+1",
      "      ",
      "   1: ( 1)   1            -->     ( x, y, z) + {  0.0000  0.0000  0.0000}",
      "      ( 1): ( Mx, My, Mz) MPhas:       0.0000"};
  EXPECT_EQ(Symmetry_Listing(), want);
}

}  // namespace
