/*
 * Checks the conversions between the B, U and beta forms of a displacement tensor, and the
 * isotropic values derived from them. A Tensor6 holds the terms 11, 22, 33, 12, 13, 23 in that
 * order. The tests combine hand-computed values for simple cells, round trips that must return
 * their input, and an oblique cell in which the cross terms of the reciprocal metric matter.
 */
#include "vdl/cell/displacement.hpp"

#include <gtest/gtest.h>

namespace {

using namespace vdl::cell;

Cell_Type Make(const Vec3R& l, const Vec3R& a) {
  Cell_Type c;
  Set_Crystal_Cell(l, a, c);
  return c;
}

// Both cells are built once and shared as constants. The oblique one has nonzero off-diagonal
// metric terms, which the right-angled one lacks.
const Cell_Type Triclinic = Make({7.3f, 9.1f, 11.6f}, {78.5f, 101.2f, 112.7f});
const Cell_Type Orthorhombic = Make({4.0f, 5.0f, 8.0f}, {90.0f, 90.0f, 90.0f});

void Expect_Near(const Tensor6& a, const Tensor6& b, double rel) {
  // The tolerance is relative to the larger magnitude of the pair; the added 1e-12 keeps it above
  // zero when both terms are zero.
  for (int i = 0; i < 6; ++i)
    EXPECT_NEAR(a[i], b[i], rel * std::max(std::fabs(a[i]), std::fabs(b[i])) + 1e-12) << i;
}

// The tensor of an isotropic displacement u in the U convention:
// U_ij = u GR(i,j) / (a*_i a*_j).
Tensor6 Isotropic_U(const Cell_Type& c, float u) {
  // A diagonal term reduces to u, since GR(i,i) is the square of a*_i. An off-diagonal term is u
  // times the cosine of the reciprocal angle.
  const auto& g = c.GR;
  const auto& r = c.Rec_Lengths;
  return {u * g[0][0] / (r[0] * r[0]), u * g[1][1] / (r[1] * r[1]), u * g[2][2] / (r[2] * r[2]),
          u * g[0][1] / (r[0] * r[1]), u * g[0][2] / (r[0] * r[2]), u * g[1][2] / (r[1] * r[2])};
}

TEST(Displacement, CubicUToBetas) {
  const Cell_Type c = Make({10, 10, 10}, {90, 90, 90});
  const Tensor6 beta = Convert_U_Betas({0.01f, 0.01f, 0.01f, 0, 0, 0}, c);
  EXPECT_FLOAT_EQ(beta[0], 0.0019739208f);
  EXPECT_FLOAT_EQ(beta[2], 0.0019739208f);
  EXPECT_EQ(beta[3], 0.0f);
}

TEST(Displacement, OffDiagonalUsesReciprocalLengthsOnly) {
  // With all terms equal to one, each beta shows its bare factor. The 12 term is a quarter of a*
  // times b*, without the cosine that GR[0][1] would bring in.
  const Tensor6 b = {1, 1, 1, 1, 1, 1};
  const Tensor6 beta = Convert_B_Betas(b, Triclinic);
  const auto& r = Triclinic.Rec_Lengths;
  EXPECT_FLOAT_EQ(beta[0], 0.25f * Triclinic.GR[0][0]);
  EXPECT_FLOAT_EQ(beta[3], 0.25f * r[0] * r[1]);
  EXPECT_FLOAT_EQ(beta[4], 0.25f * r[0] * r[2]);
  EXPECT_FLOAT_EQ(beta[5], 0.25f * r[1] * r[2]);
}

TEST(Displacement, ConversionsInvertEachOther) {
  const Tensor6 b = {1.2f, 0.8f, 2.1f, 0.15f, -0.3f, 0.07f};
  Expect_Near(Convert_U_B(Convert_B_U(b)), b, 1e-6);
  Expect_Near(Convert_Betas_B(Convert_B_Betas(b, Triclinic), Triclinic), b, 1e-6);
  Expect_Near(Convert_Betas_U(Convert_U_Betas(b, Triclinic), Triclinic), b, 1e-6);
  // The two roads from B to beta meet.
  Expect_Near(Convert_U_Betas(Convert_B_U(b), Triclinic), Convert_B_Betas(b, Triclinic), 1e-6);
  EXPECT_FLOAT_EQ(Convert_B_U(b)[0], 1.2f / 78.95683f);
}

TEST(Displacement, IsotropicEquivalent) {
  EXPECT_FLOAT_EQ(Get_U_Equiv(Orthorhombic, {0.02f, 0.02f, 0.02f, 0, 0, 0}), 0.02f);
  // At right angles only the diagonal counts: (0.01 + 0.02 + 0.06) / 3 = 0.03, whatever the cross
  // terms of 0.5 are.
  EXPECT_NEAR(Get_U_Equiv(Orthorhombic, {0.01f, 0.02f, 0.06f, 0.5f, 0.5f, 0.5f}), 0.03f, 1e-8);
  // An isotropic displacement in an oblique cell comes back as itself.
  EXPECT_NEAR(Get_U_Equiv(Triclinic, Isotropic_U(Triclinic, 0.025f)), 0.025f, 2e-7);
}

TEST(Displacement, BetasFromBiso) {
  // A quarter of 2.0 is 0.5, divided by the squared edges 16, 25 and 64.
  const Tensor6 o = Get_Betas_From_Biso(2.0f, Orthorhombic);
  EXPECT_FLOAT_EQ(o[0], 0.5f / 16.0f);
  EXPECT_FLOAT_EQ(o[1], 0.5f / 25.0f);
  EXPECT_FLOAT_EQ(o[2], 0.5f / 64.0f);
  for (int i = 3; i < 6; ++i) EXPECT_NEAR(o[i], 0.0f, 1e-12);
  // In an oblique cell: 0.25 Biso GR, the same as converting the isotropic B.
  const Cell_Type& t = Triclinic;
  const Tensor6 beta = Get_Betas_From_Biso(1.5f, t);
  const Tensor6 gr = {t.GR[0][0], t.GR[1][1], t.GR[2][2], t.GR[0][1], t.GR[0][2], t.GR[1][2]};
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(beta[i], 0.375f * gr[i], 1e-5 * std::fabs(t.GR[0][0])) << i;
  Expect_Near(Convert_U_Betas(Isotropic_U(t, 1.5f / 78.95683f), t), beta, 2e-5);
}

TEST(Displacement, EmptyRecordGivesZeroNotInfinity) {
  const Cell_Type empty;
  // Going back from betas means dividing by reciprocal lengths, so a cell that was never set has
  // to be caught before the division.
  const Tensor6 b = Convert_Betas_B({1, 1, 1, 1, 1, 1}, empty);
  const Tensor6 u = Convert_Betas_U({1, 1, 1, 1, 1, 1}, empty);
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(b[i], 0.0f);
    EXPECT_EQ(u[i], 0.0f);
  }
}

}  // namespace
