/*
 * Checks how a magnetic operator's matrix and phase act on a complex Fourier coefficient, and that
 * a group record made from a freshly initialised model carries no old values.
 */
#include "vdl/magnetic/magnetic_matrices.hpp"

#include <gtest/gtest.h>

namespace mag = vdl::magnetic;

namespace {

TEST(MagneticMatrices, MatrixAndPhaseOnAFourierCoefficient) {
  mag::Mag_Sym_Op op;
  op.Rotation = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  op.Time_Inversion = 0.25f;
  const mag::Complex_Vector s = {std::complex<float>(1.0f, 0.0f), {}, {}};
  // The phase is in turns: 0.25 multiplies by exp(i pi/2) = i, so 1 becomes i.
  mag::Complex_Vector v = mag::Apply_Mag_Matrix_Phase(op, s);
  EXPECT_NEAR(v[0].real(), 0.0f, 1e-6f);
  EXPECT_NEAR(v[0].imag(), 1.0f, 1e-6f);
  // A group operator's +1 or -1 is a whole turn: M s unchanged.
  op.Rotation = {{{0, -1, 0}, {1, 0, 0}, {0, 0, -1}}};
  for (float phase : {1.0f, -1.0f}) {
    op.Time_Inversion = phase;
    v = mag::Apply_Mag_Matrix_Phase(op, {std::complex<float>(1.0f, 2.0f), std::complex<float>(3.0f, 0.0f),
                                         std::complex<float>(0.0f, 1.0f)});
    // The rows give (-s2, s1, -s3), so the input (1+2i, 3, i) becomes (-3, 1+2i, -i).
    EXPECT_NEAR(v[0].real(), -3.0f, 1e-5f);
    EXPECT_NEAR(v[1].real(), 1.0f, 1e-5f);
    EXPECT_NEAR(v[1].imag(), 2.0f, 1e-5f);
    EXPECT_NEAR(v[2].imag(), -1.0f, 1e-5f);
  }
}

TEST(MagneticMatrices, GroupFromModelIsAResetRecord) {
  mag::Magnetic_Symmetry model;
  mag::Init_Magnetic_Symmetry(model);
  mag::Magnetic_Space_Group_Type group;
  // Values other than the defaults are set first so that the reset can be seen.
  group.Multip = 8;
  group.Magnetic_Cell_Given = true;
  mag::Magnetic_Group_From_Model(model, group);
  EXPECT_EQ(group.Multip, 0);
  EXPECT_TRUE(group.Mcif_Op_Texts);
  EXPECT_FALSE(group.Magnetic_Cell_Given);
}

}  // namespace
