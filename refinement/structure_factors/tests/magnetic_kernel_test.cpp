// The magnetic kernels against brute-force sums over the commensurate
// supercells of MnO (type II, k = 1/2 1/2 1/2), MnF2, ferromagnetic bcc Fe
// along [001] and [111], a monoclinic antiferromagnet given in spherical
// form, two helices of either chirality and a conical user model
// (tools/magnetic/magnetic_sf_oracle.py), their branches, every
// derivative against central differences, and the moments of a modulated
// phase on the powder.
#include "qd/structure_factors/magnetic_kernel.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "mag_fixture.hpp"
#include "qd/run_state/run_state.hpp"
#include "qd/structure_factors/modulated_kernel.hpp"
#include "qd/structure_factors/phase_kernels.hpp"
#include "vdl/messages/recording.hpp"
#include "vdl/symmetry/rotations.hpp"

namespace {

using namespace qd;
using mag_test::Load;
using mag_test::Model;
using mag_test::Named_Model;
using mag_test::Q_Of;
namespace sf = qd::structure_factors;

float Kernel_F2(const mag_test::Refl_Line& r, int32_t slot = 1,
                const sf::Magnetic_Domain_Args* dom = nullptr) {
  const Phase_Control& ph = Phase(1);
  Arr.IHKL(slot, 1) = r.n;
  float f2 = 0.0f;
  sf::Calc_StrFac_Magnetic(1, slot, 1, ph.Nsym, ph.Nat, 0, ph.Cen, Q_Of(r), static_cast<float>(r.s2), f2,
                           dom);
  return f2;
}

class Magnetic_Kernel_Test : public ::testing::Test {
 protected:
  void SetUp() override { vdl::messages::Start_Recording(); }
};

TEST_F(Magnetic_Kernel_Test, RotationTableIsTheModelRotations) {
  // Spot checks of the table as printed: 5 is (w, u, v), 26 is (-v, u-v, w).
  const sf::Rot3I r5 = sf::Mag_Rot_Table(5);
  EXPECT_EQ(r5, (sf::Rot3I{{{0, 0, 1}, {1, 0, 0}, {0, 1, 0}}}));
  EXPECT_EQ(sf::Mag_Rot_Table(26), (sf::Rot3I{{{0, -1, 0}, {1, -1, 0}, {0, 0, 1}}}));
  EXPECT_EQ(sf::Mag_Rot_Table(-1), (sf::Rot3I{{{-1, 0, 0}, {0, -1, 0}, {0, 0, -1}}}));
  EXPECT_EQ(sf::Mag_Rot_Table(37), sf::Rot3I{});
  EXPECT_EQ(sf::Mag_Rot_Table(0), sf::Rot3I{});
}

TEST_F(Magnetic_Kernel_Test, StructureFactorsEqualTheSupercellSums) {
  for (const char* name : {"MnO", "MnF2", "Fe001", "Fe111", "MonoclinicSph"}) {
    const Model& m = Named_Model(name);
    Load(m);
    mag_test::Expect_Supercell_Sums(
        m, [](const mag_test::Refl_Line& r, int32_t slot) { return Kernel_F2(r, slot); });
  }
}

TEST_F(Magnetic_Kernel_Test, HalfFactorAndPhaseSignFollowTheVector) {
  // One atom, P1, a moment along x and a phase of 0.1 cycle: the -k partner
  // (sigma +1) enters with the opposite phase, a vector not equivalent to
  // its opposite carries half of the component.
  const Model& m = Named_Model("Fe001");
  Load(m);
  Phase_Control& ph = Phase(1);
  ph.Cen = 1;
  Atom(1).Value = {};
  Atom(1).Value[4] = 1.0f;
  Atom(1).Value[5] = 2.0f;   // Rx
  Atom(1).Value[11] = 0.1f;  // MagPh
  ph.Nvk = 2;
  ph.Nvk_Sign = 'Y';
  ph.Prop_Vectors[0] = {0.0f, 0.0f, 0.3f};
  ph.Prop_Vectors[1] = {0.0f, 0.0f, -0.3f};
  Kvec_Equiv_Minus[0] = {};
  Atom(1).Vek = -1;
  mag_test::Refl_Line r;
  r.h = {1, 0, 0};
  r.s2 = 0.06;
  r.n = 1;
  (void)Kernel_F2(r);
  const std::complex<float> plus = Arr.Mhv(1, 1) / ph.Sf_Mult;
  r.n = 2;
  (void)Kernel_F2(r);
  const std::complex<float> minus = Arr.Mhv(1, 1) / ph.Sf_Mult;
  const float p = static_cast<float>(0.26954200863838196 * sf::Magnetic_Form_Factor(1, 1, 0.06f));
  // Vector 1: 1/2 p R exp(-2 pi i 0.1); vector 2: the conjugate phase.
  const float c = std::cos(6.2831855f * 0.1f), s = std::sin(6.2831855f * 0.1f);
  EXPECT_NEAR(plus.real(), 0.5f * p * 2.0f * c, 1e-5f);
  EXPECT_NEAR(plus.imag(), -0.5f * p * 2.0f * s, 1e-5f);
  EXPECT_NEAR(minus.real(), 0.5f * p * 2.0f * c, 1e-5f);
  EXPECT_NEAR(minus.imag(), 0.5f * p * 2.0f * s, 1e-5f);
  // Vek -1 with an augmented list of 4 vectors: vectors 1 and 3 only.
  ph.Nvk = 4;
  EXPECT_TRUE(sf::Vector_Matches(1, -1, 1));
  EXPECT_TRUE(sf::Vector_Matches(1, -1, 3));
  EXPECT_FALSE(sf::Vector_Matches(1, -1, 2));
  ph.Nvk_Sign = 'N';
  EXPECT_TRUE(sf::Vector_Matches(1, -1, 2));
}

TEST_F(Magnetic_Kernel_Test, MomentAlongTheScatteringVectorAndZeroVectorGiveNothing) {
  const Model& m = Named_Model("MnF2");
  Load(m);
  mag_test::Refl_Line r = m.refls[4];  // (0 0 1), moments along c
  EXPECT_NEAR(Kernel_F2(r), 0.0f, 1e-6f);
  EXPECT_GT(std::abs(Arr.Mhv(3, 1)), 0.1f);
  r.s2 = 0.0;
  r.h = {0, 0, 0};
  EXPECT_EQ(Kernel_F2(r), 0.0f);
}

TEST_F(Magnetic_Kernel_Test, MagneticPhaseIsReducedOnlyWhenRefined) {
  Load(Named_Model("Fe001"));
  Atom(1).Value[11] = 1.25f;
  (void)Kernel_F2(Named_Model("Fe001").refls[0]);
  EXPECT_FLOAT_EQ(Atom(1).Value[11], 1.25f);
  Atom(1).Param_No[11] = 1;
  Pcr.NREFPAR = 1;
  sf::Clear_Moments_Ready();
  (void)Kernel_F2(Named_Model("Fe001").refls[0]);
  EXPECT_FLOAT_EQ(Atom(1).Value[11], 0.25f);
  Atom(1).Value[11] = -1.25f;
  sf::Clear_Moments_Ready();
  (void)Kernel_F2(Named_Model("Fe001").refls[0]);
  EXPECT_FLOAT_EQ(Atom(1).Value[11], -0.25f);
}

TEST_F(Magnetic_Kernel_Test, SphericalMomentOnAnOrthorhombicCell) {
  Load(Named_Model("Fe001"));
  Phase(1).Jbt = -1;
  Atom(1).Value[5] = 3.0f;
  Atom(1).Value[6] = 0.0f;
  Atom(1).Value[7] = 90.0f;
  (void)Kernel_F2(Named_Model("Fe001").refls[0]);
  const auto& re = sf::Mag_Caches().Mom_Coef_Re[0];
  EXPECT_NEAR(re[0], 3.0f, 1e-5f);
  EXPECT_NEAR(re[1], 0.0f, 1e-5f);
  EXPECT_NEAR(re[2], 0.0f, 1e-5f);
}

TEST_F(Magnetic_Kernel_Test, DomainsTwinAndChirality) {
  const Model& m = Named_Model("MonoclinicSph");
  Load(m);
  const mag_test::Refl_Line& r = m.refls[3];
  // A twin law T acts on the indices: equal to the reflection h T.
  sf::Magnetic_Domain_Args twin;
  twin.Matrix = sf::Rot3I{{{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}}};
  twin.Option = 'T';
  const float f_twin = Kernel_F2(r, 1, &twin);
  mag_test::Refl_Line rt = r;
  rt.h = {-r.h[1], r.h[0], r.h[2]};
  EXPECT_NEAR(f_twin, Kernel_F2(rt), 1e-5f * f_twin);
  // Chirality with no imaginary part changes nothing.
  sf::Magnetic_Domain_Args chiral;
  chiral.Chirality = true;
  EXPECT_NEAR(Kernel_F2(r, 1, &chiral), Kernel_F2(r), 1e-6f);
}

TEST_F(Magnetic_Kernel_Test, DerivativesEqualCentralDifferences) {
  for (const char* name : {"MnF2", "MonoclinicSph", "Fe111"}) {
    const Model& m = Named_Model(name);
    Load(m);
    Phase(1).Cen = 1;           // acentric sums too
    Atom(1).Value[8] = 0.7f;    // an imaginary part (Ix or Im)
    Atom(1).Value[11] = 0.05f;  // MagPh
    if (m.jbt < 0) {
      Atom(1).Value[9] = 20.0f;
      Atom(1).Value[10] = 40.0f;
    }
    for (const mag_test::Refl_Line& r : {m.refls[2], m.refls[5]})
      for (float mult : {1.0f, -1.0f, 0.5f})
        mag_test::Check_Derivatives(
            1, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, mult, 2.0e-3f, [&] { return Kernel_F2(r); }, name);
    // Centric: the MagPh derivative through the sine sums.
    Phase(1).Cen = 2;
    mag_test::Check_Derivatives(
        1, {1, 4, 5, 6, 12}, 1.0f, 2.0e-3f, [&] { return Kernel_F2(m.refls[2]); },
        std::string(name) + " centric");
    // The betas, through the anisotropic factor of each operator.
    const float betas[6] = {0.004f, 0.006f, 0.003f, 0.001f, -0.0005f, 0.0008f};
    for (std::size_t k = 0; k < 6; ++k) Atom(1).Value[12 + k] = betas[k];
    for (int32_t cen : {1, 2}) {
      Phase(1).Cen = cen;
      mag_test::Check_Derivatives(
          1, {13, 14, 15, 16, 17, 18}, 1.0f, 1.0e-3f, [&] { return Kernel_F2(m.refls[5]); },
          std::string(name) + " betas, Cen " + std::to_string(cen));
    }
  }
}

TEST_F(Magnetic_Kernel_Test, ModulatedPhaseInSphericalFormTakesTheSphericalDerivatives) {
  const Model& m = Named_Model("MonoclinicSph");
  Load(m);
  Phase(1).Jbt = -15;
  Phase(1).Cen = 1;
  Atom(1).Value[8] = 0.7f;
  Atom(1).Value[9] = 20.0f;
  Atom(1).Value[10] = 40.0f;
  mag_test::Check_Derivatives(
      1, {6, 7, 8, 9, 10, 11}, 1.0f, 2.0e-3f, [&] { return Kernel_F2(m.refls[2]); }, "Jbt -15");
}

TEST_F(Magnetic_Kernel_Test, DomainTranslationTakesTheChainRule) {
  const Model& m = Named_Model("MonoclinicSph");
  Load(m);
  Phase(1).Cen = 1;
  sf::Magnetic_Domain_Args dom;
  dom.Matrix = sf::Rot3I{{{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}};
  dom.Shift = vdl::math3d::Vec3<float>{0.1f, 0.2f, 0.05f};
  mag_test::Check_Derivatives(
      1, {1, 2, 3}, 1.0f, 2.0e-3f, [&] { return Kernel_F2(m.refls[4], 1, &dom); }, "domain shift");
}

}  // namespace

namespace {

float User_F2(const mag_test::Refl_Line& r) {
  const Phase_Control& ph = Phase(1);
  Arr.IHKL(1, 1) = r.n;
  float f2 = 0.0f;
  sf::Calc_StrFac_Magnetic_User(1, 1, 1, 0, ph.Nat, 0, 1, r.h, Q_Of(r), static_cast<float>(r.s2), f2);
  return f2;
}

TEST_F(Magnetic_Kernel_Test, ConicalUserModelEqualsTheSupercellSums) {
  const Model& m = Named_Model("ConeUser");
  Load(m);
  double top = 0.0;
  for (const auto& r : m.refls) top = std::max(top, r.perp2);
  for (const auto& r : m.refls)
    EXPECT_NEAR(User_F2(r), r.perp2, 1e-5 * r.perp2 + 2e-6 * top) << r.h[0] << r.h[1] << r.h[2] << " " << r.n;
  // No scattering vector: nothing, and no division.
  mag_test::Refl_Line zero;
  EXPECT_EQ(User_F2(zero), 0.0f);
  for (float mult : {1.0f, -1.0f, 0.5f})
    for (const mag_test::Refl_Line& r : {m.refls[0], m.refls[5]}) {
      mag_test::Check_Derivatives(
          1, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, mult, 2.0e-3f, [&] { return User_F2(r); }, "cone atom 1");
      mag_test::Check_Derivatives(
          2, {1, 3, 5, 6, 7, 8}, mult, 2.0e-3f, [&] { return User_F2(r); }, "cone atom 2");
    }
}

}  // namespace

namespace {

float Helix_F2(const mag_test::Refl_Line& r, const sf::Magnetic_Domain_Args* dom = nullptr) {
  const Phase_Control& ph = Phase(1);
  Arr.IHKL(1, 1) = r.n;
  float f2 = 0.0f;
  sf::Calc_StrFac_Magnetic_Helix(1, 1, 1, ph.Nsym, ph.Nat, 0, ph.Cen, Q_Of(r), static_cast<float>(r.s2), f2,
                                 dom);
  return f2;
}

TEST_F(Magnetic_Kernel_Test, HelicesOfBothChiralitiesEqualTheSupercellSums) {
  const Model& right = Named_Model("HelixR");
  const Model& left = Named_Model("HelixL");
  Load(right);
  sf::Magnetic_Domain_Args chiral;
  chiral.Chirality = true;
  double top = 0.0;
  for (const auto& r : right.refls) top = std::max(top, r.perp2);
  for (std::size_t k = 0; k < right.refls.size(); ++k) {
    const auto& r = right.refls[k];
    EXPECT_NEAR(Helix_F2(r), r.perp2, 1e-5 * r.perp2 + 2e-6 * top)
        << r.h[0] << r.h[1] << r.h[2] << " " << r.n;
    for (int32_t i = 1; i <= 3; ++i) {
      EXPECT_NEAR(Arr.Mhv(i, 1).real(), r.re[static_cast<std::size_t>(i - 1)], 2e-5) << k << " " << i;
      EXPECT_NEAR(Arr.Mhv(i, 1).imag(), r.im[static_cast<std::size_t>(i - 1)], 2e-5) << k << " " << i;
    }
    const auto& l = left.refls[k];
    EXPECT_NEAR(Helix_F2(l, &chiral), l.perp2, 1e-5 * l.perp2 + 2e-6 * top) << "opposite chirality " << k;
  }
  for (float mult : {1.0f, -1.0f, 0.5f})
    for (const mag_test::Refl_Line& r : {right.refls[2], right.refls[5]})
      mag_test::Check_Derivatives(
          2, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12}, mult, 2.0e-3f, [&] { return Helix_F2(r); }, "helix");
  // The three betas of a helix's atom line.
  const float betas[3] = {0.004f, 0.007f, 0.002f};
  for (std::size_t k = 0; k < 3; ++k) Atom(2).Value[12 + k] = betas[k];
  for (const mag_test::Refl_Line& r : {right.refls[2], right.refls[5]})
    mag_test::Check_Derivatives(
        2, {13, 14, 15}, 1.0f, 1.0e-3f, [&] { return Helix_F2(r); }, "helix betas");
}

}  // namespace

namespace {

// A modulated phase (Jbt 15) without waves whose vector carries the MnO
// moments: on the powder each satellite takes the magnetic kernel's part
// beside the modulated one, kept as the reflection's magnetic part; a
// vector without moments leaves the modulated part alone.
TEST_F(Magnetic_Kernel_Test, ModulatedPhaseWithMomentsOnThePowder) {
  const Model& m = Named_Model("MnO");
  Load(m);
  Phase_Control& ph = Phase(1);
  ph.Jbt = 15;
  ph.Kvec_Mod_Flags = {};
  ph.Kvec_Mod_Flags[0] = 1;
  ph.Kvec_Mag_Flags = {};
  ph.Kvec_Mag_Flags[1] = 1;
  for (int32_t a = 1; a <= ph.Nat; ++a) Atom(a).Nki = 0;
  const auto by_kind = [&](const mag_test::Refl_Line& r, float& nuclear, float& magnetic) {
    Arr.IHKL(1, 1) = r.n;
    sf::Magnetic_Part(1, 1) = -1.0f;
    const float s2 = static_cast<float>(r.s2);
    nuclear = 0.0f;
    sf::Calc_StrFac_Modulated(1, 1, 1, ph.Nsym, ph.Nat, 0, ph.Cen, Q_Of(r), s2, nuclear);
    float f2 = 0.0f;
    sf::Calc_StrFac_By_Kind(1, 1, 1, Q_Of(r), s2, f2);
    magnetic = sf::Magnetic_Part(1, 1);
    return f2;
  };
  float top = 0.0f;
  for (const mag_test::Refl_Line& r : m.refls) {
    if (r.n == 0) continue;
    float nuclear = 0.0f, magnetic = 0.0f;
    const float f2 = by_kind(r, nuclear, magnetic);
    const float want = Kernel_F2(r);
    EXPECT_NEAR(magnetic, want, 1e-5f * std::max(1.0f, want)) << r.h[0] << r.h[1] << r.h[2];
    EXPECT_NEAR(f2, nuclear + want, 1e-5f * std::max(1.0f, want));
    top = std::max(top, want);
  }
  EXPECT_GT(top, 1.0f);
  ph.Kvec_Mag_Flags[1] = 0;
  float nuclear = 0.0f, magnetic = 0.0f;
  const float f2 = by_kind(m.refls.back(), nuclear, magnetic);
  EXPECT_EQ(f2, nuclear);
  EXPECT_EQ(magnetic, -1.0f);
}

}  // namespace
