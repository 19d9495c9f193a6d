/*
 * Checks how cells are classified, reduced to primitive ones and mapped onto each other, and
 * checks the derivatives of the Cartesian matrix. Classification reports failure through the
 * module's shared Err_Cell state, whereas the search for a transformation reports it through its
 * ok argument. The derivative test rebuilds the matrix at shifted parameters and compares the
 * slopes.
 */
#include "vdl/cell/lattice_family.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace vdl::cell;

TEST(LatticeFamily, FamiliesAndSystems) {
  struct Case {
    Cell_Parameters6 p;
    const char *family, *symbol, *system;
  };
  // A gamma of 120 with a = b gives the hexagonal family even beside alpha and beta of 80, while a
  // gamma of 100 there gives monoclinic. The last two rows fit no family: a = c with b different,
  // and alpha = gamma with beta at 90.
  const std::vector<Case> cases = {
      {{5, 5, 5, 90, 90, 90}, "Cubic", "c", "Cubic"},
      {{5, 5, 7, 90, 90, 120}, "Hexagonal", "h", "Hexagonal"},
      {{5, 5, 5, 75, 75, 75}, "Hexagonal", "h", "Trigonal"},
      {{5, 5, 7, 90, 90, 90}, "Tetragonal", "t", "Tetragonal"},
      {{5, 6, 7, 90, 90, 90}, "Orthorhombic", "o", "Orthorhombic"},
      {{5, 6, 7, 90, 100, 90}, "Monoclinic", "m", "Monoclinic"},
      {{5, 5, 7, 80, 80, 100}, "Monoclinic", "m", "Monoclinic"},
      {{5, 5, 7, 80, 80, 120}, "Hexagonal", "h", "Hexagonal"},
      {{5, 6, 7, 80, 85, 95}, "Triclinic", "a", "Triclinic"},
      {{5, 6, 5, 90, 90, 90}, "", "", ""},
      {{5, 6, 7, 80, 90, 80}, "", "", ""},
  };
  for (const Case& c : cases) {
    // The strings start as "x", so an empty result proves that the routine cleared them.
    std::string f = "x", s = "x", y = "x";
    // The error state is shared, so it is reset for each row; otherwise a failure could carry over
    // into the next.
    Init_Err_Cell();
    Get_Lattice_Family(c.p, f, s, y);
    EXPECT_EQ(f, c.family) << c.p[0] << " " << c.p[5];
    EXPECT_EQ(s, c.symbol);
    EXPECT_EQ(y, c.system);
    EXPECT_EQ(Err_Cell, std::string(c.family).empty());
    if (Err_Cell) {
      EXPECT_EQ(Err_Cell_Mess, Lattice_Family_Message);
    }
  }
}

TEST(LatticeFamily, PrimitiveCellsAndMatching) {
  Cell_Type f, prim;
  Set_Crystal_Cell({4, 4, 4}, {90, 90, 90}, f);
  Mat3R trans{};
  // The leading blank in the letter must be ignored. An F cell holds four primitive cells, so the
  // volume is 64 / 4 = 16, each edge is 4 / sqrt(2) = 2.828 and the angles are 60.
  Get_Primitive_From_Centred(" F", f, prim, trans);
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(prim.Cell_Lengths[i], 2.8284271f, 1e-5f);
    EXPECT_NEAR(prim.Cell_Angles[i], 60.0f, 1e-3f);
  }
  EXPECT_NEAR(prim.Direct_Volume, 16.0f, 1e-3f);
  Cell_Type hex, rh;
  Set_Crystal_Cell({4.7589f, 4.7589f, 12.991f}, {90, 90, 120}, hex);
  // A lower-case letter works too. The rhombohedral cell has equal edges and a third of the
  // hexagonal volume, about 254.8 / 3 = 84.9.
  Get_Primitive_From_Centred("r", hex, rh, trans);
  EXPECT_NEAR(rh.Direct_Volume, hex.Direct_Volume / 3.0f, 1e-2f);
  EXPECT_NEAR(rh.Cell_Lengths[0], rh.Cell_Lengths[2], 1e-4f);
  Get_Primitive_From_Centred("P", f, prim, trans);
  EXPECT_EQ(prim.Cell_Lengths, f.Cell_Lengths);
  EXPECT_EQ(trans, (Mat3R{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}));

  bool ok = false;
  Find_Cell_Transformation(f, f, trans, ok);
  EXPECT_TRUE(ok);
  // A cube maps onto itself in many ways, so the result depends on the search order: here it is
  // the half turn about c, not the identity.
  EXPECT_EQ(trans, (Mat3R{{{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}}}));
  // A monoclinic cell in the basis (a + c, b, c) and back.
  Cell_Type mono, other, back;
  Set_Crystal_Cell({5.1f, 6.3f, 7.7f}, {90, 104, 90}, mono);
  Apply_Cell_Transformation(mono, {{{1, 0, 1}, {0, 1, 0}, {0, 0, 1}}}, other);
  Find_Cell_Transformation(other, mono, trans, ok);
  ASSERT_TRUE(ok);
  Apply_Cell_Transformation(other, trans, back);
  // Cell parameters are compared instead of the matrix, because more than one transformation can
  // lead back to the same cell.
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(back.Cell_Lengths[i], mono.Cell_Lengths[i], 1e-3f);
    EXPECT_NEAR(back.Cell_Angles[i], mono.Cell_Angles[i], 1e-2f);
  }
  Find_Cell_Transformation(other, f, trans, ok);
  EXPECT_FALSE(ok);
}

// The derivatives in both frames against central differences of the
// crystal-to-Cartesian matrix.
TEST(LatticeFamily, DerivativesOfTheOrthogonalisationMatrix) {
  const Vec3R len{5.1f, 6.3f, 7.7f}, ang{81.0f, 97.0f, 104.0f};
  Cell_Type cell;
  for (const char* frame : {"A", "C"}) {
    Set_Crystal_Cell(len, ang, cell, frame);
    Cr_Orth_Derivatives d{};
    Get_Cr_Orth_Derivatives(cell, d, frame);
    for (int k = 0; k < 6; ++k) {
      Vec3R l1 = len, l2 = len, a1 = ang, a2 = ang;
      // The first three indices are lengths and the last three angles, which are shifted in
      // degrees.
      const float h = k < 3 ? 1.0e-2f : 0.05f;
      (k < 3 ? l1 : a1)[k % 3] += h;
      (k < 3 ? l2 : a2)[k % 3] -= h;
      Mat3R m1{}, m2{};
      Get_Cryst_Orth_Matrix(l1, a1, m1, frame);
      Get_Cryst_Orth_Matrix(l2, a2, m2, frame);
      // Derivatives by angle are per radian, so the full shift of 0.1 degree becomes about
      // 0.001745.
      const double step = k < 3 ? 2.0 * h : 2.0 * h * 0.017453292519943295;
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
          EXPECT_NEAR(d[static_cast<std::size_t>(k)][i][j], (m1[i][j] - m2[i][j]) / step, 2e-3)
              << frame << " k=" << k << " (" << i << "," << j << ")";
    }
  }
  // Right angles in frame A: only the entries the off-diagonal lengths give.
  Set_Crystal_Cell({3, 4, 5}, {90, 90, 90}, cell, "A");
  Cr_Orth_Derivatives d{};
  Get_Cr_Orth_Derivatives(cell, d, "a");
  // The columns are the cell axes. The x component of b is b cos(gamma), whose slope at 90 degrees
  // is -b = -4; the components of c give -5 in the same way.
  EXPECT_NEAR(d[3][1][2], -5.0f, 1e-5f);
  EXPECT_NEAR(d[4][0][2], -5.0f, 1e-5f);
  EXPECT_NEAR(d[5][0][1], -4.0f, 1e-5f);
  EXPECT_NEAR(d[2][2][2], 1.0f, 1e-6f);
}

}  // namespace
