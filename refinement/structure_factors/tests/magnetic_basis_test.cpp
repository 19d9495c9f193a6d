// The basis-function magnetic kernels against the supercell sums of the
// oracle fixture (tools/magnetic/magnetic_sf_oracle.py): each model's
// magnetic matrices and operator phases are written as basis functions
// and its moments as their coefficients, so that the kernel must give the
// fixture's M(h) and |M_perp|^2 on every reflection; derivatives against
// central differences; the single-crystal variant against the powder one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <string>
#include <vector>

#include "mag_fixture.hpp"
#include "qd/run_state/run_state.hpp"
#include "qd/structure_factors/magnetic_kernel.hpp"
#include "qd/structure_factors/magnetic_sxtal.hpp"
#include "vdl/messages/recording.hpp"

namespace {

using namespace qd;
using mag_test::Model;
using mag_test::Named_Model;
using mag_test::Q_Of;
namespace sf = qd::structure_factors;

// The basis functions of phase 1 from its magnetic matrices and phases.
void Write_Basis() {
  const Phase_Control& ph = Phase(1);
  Basr.assign(Basis_Table_Size, Vec3R{});
  Basi.assign(Basis_Table_Size, Vec3R{});
  for (int32_t k = 1; k <= ph.MagMat; ++k)
    for (int32_t s = 1; s <= ph.Nsym; ++s) {
      const auto ks = static_cast<std::size_t>(k - 1), ss = static_cast<std::size_t>(s - 1);
      const sf::Rot3I r = sf::Mag_Rot_Table(ph.Mag_Rot_Num[ks][ss]);
      const float c = std::cos(6.2831855f * ph.Mag_Phase[ks][ss]);
      const float sn = std::sin(6.2831855f * ph.Mag_Phase[ks][ss]);
      for (int32_t b = 1; b <= 6; ++b) {
        const std::size_t col = static_cast<std::size_t>((b - 1) % 3);
        for (std::size_t i = 0; i < 3; ++i) {
          Basr[Basis_Index(k, b, s)][i] = c * static_cast<float>(r[i][col]);
          Basi[Basis_Index(k, b, s)][i] = -sn * static_cast<float>(r[i][col]);
        }
      }
    }
}

// Loads the model and rewrites phase 1 in basis functions: the centric
// operator list expanded by its inversion partners (the basis kernel has no
// centring factor), one representation per magnetic-matrix set, functions
// 1-3 the matrix columns times exp(2 pi i phase) for the real coefficients
// C1-C3 = R and functions 4-6 the same for the imaginary C4-C6 = I.
void Load_As_Basis(const Model& m) {
  mag_test::Load(m);
  Phase_Control& ph = Phase(1);
  // The moments along the axes as the operator kernel converts them.
  float f2 = 0.0f;
  Arr.IHKL(1, 1) = 0;
  sf::Calc_StrFac_Magnetic(1, 1, 1, ph.Nsym, ph.Nat, 0, ph.Cen, {1.0f, 0.0f, 0.0f}, 0.05f, f2);
  if (ph.Cen == 2) {
    const int32_t n = ph.Nsym;
    for (int32_t s = 0; s < n; ++s) {
      const auto d = static_cast<std::size_t>(n + s), o = static_cast<std::size_t>(s);
      ph.Rot_Num[d] = -ph.Rot_Num[o];
      for (std::size_t i = 0; i < 3; ++i) ph.Op_Trans[d][i] = -ph.Op_Trans[o][i];
      for (int32_t k = 0; k < ph.MagMat; ++k) {
        ph.Mag_Rot_Num[static_cast<std::size_t>(k)][d] = ph.Mag_Rot_Num[static_cast<std::size_t>(k)][o];
        ph.Mag_Phase[static_cast<std::size_t>(k)][d] = ph.Mag_Phase[static_cast<std::size_t>(k)][o];
      }
    }
    ph.Nsym = 2 * n;
    ph.Cen = 1;
  }
  ph.Isy = -2;
  ph.Ireps = -ph.MagMat;
  ph.N_Bas = 6;
  ph.Ri_Indicator = {0, 0, 0, 1, 1, 1};
  Write_Basis();
  for (int32_t j = 1; j <= ph.Nat; ++j) {
    const auto g = static_cast<std::size_t>(j - 1);
    auto& v = Atom(j).Value;
    for (std::size_t i = 0; i < 3; ++i) {
      v[5 + i] = sf::Mag_Caches().Mom_Coef_Re[g][i];
      v[8 + i] = sf::Mag_Caches().Mom_Coef_Im[g][i];
    }
    for (std::size_t c = 12; c < 18; ++c) v[c] = 0.0f;
  }
  ph.Jbt = 1;
  sf::Clear_Moments_Ready();
}

float Basis_F2(const mag_test::Refl_Line& r, int32_t slot = 1,
               const sf::Magnetic_Domain_Args* dom = nullptr) {
  const Phase_Control& ph = Phase(1);
  Arr.IHKL(slot, 1) = r.n;
  float f2 = 0.0f;
  sf::Calc_StrFac_Magnetic_Irreps(1, slot, 1, ph.Nsym, ph.Nat, 0, ph.Cen, Q_Of(r), static_cast<float>(r.s2),
                                  f2, dom);
  return f2;
}

class Magnetic_Basis_Test : public ::testing::Test {
 protected:
  void SetUp() override { vdl::messages::Start_Recording(); }
  void TearDown() override {
    Basr.clear();
    Basi.clear();
  }
};

TEST_F(Magnetic_Basis_Test, BasisFunctionsGiveTheSupercellSums) {
  for (const char* name : {"MnO", "MnF2", "Fe001", "Fe111", "MonoclinicSph"}) {
    const Model& m = Named_Model(name);
    Load_As_Basis(m);
    mag_test::Expect_Supercell_Sums(
        m, [](const mag_test::Refl_Line& r, int32_t slot) { return Basis_F2(r, slot); });
  }
}

TEST_F(Magnetic_Basis_Test, PartnerVectorChiralityAndTwin) {
  // One atom in P1 with a complex coefficient and a magnetic phase: the -k
  // partner of a vector not equivalent to its opposite takes the conjugate
  // coefficients at half weight, as the operator kernel does with the same
  // moment.
  const Model& m = Named_Model("Fe001");
  Load_As_Basis(m);
  Phase_Control& ph = Phase(1);
  ph.Nvk = 2;
  ph.Nvk_Sign = 'Y';
  ph.Prop_Vectors[0] = {0.0f, 0.0f, 0.3f};
  ph.Prop_Vectors[1] = {0.0f, 0.0f, -0.3f};
  Kvec_Equiv_Minus[0] = {};
  Atom(1).Vek = -1;
  Atom(1).Value[5] = 1.5f;
  Atom(1).Value[9] = 0.8f;
  Atom(1).Value[11] = 0.1f;
  // Operator phases: imaginary basis parts.
  for (int32_t s = 0; s < ph.Nsym; ++s)
    ph.Mag_Phase[0][static_cast<std::size_t>(s)] = 0.15f * static_cast<float>(s);
  Write_Basis();
  mag_test::Refl_Line r;
  r.h = {1, 1, 0};
  r.s2 = 0.08;
  for (int32_t n : {1, 2}) {
    r.n = n;
    const float basis = Basis_F2(r);
    const std::complex<float> mb = Arr.Mhv(2, 1);
    // The operator kernel with the moment R + iI of the coefficients.
    ph.Isy = 1;
    float f2 = 0.0f;
    sf::Clear_Moments_Ready();
    sf::Calc_StrFac_Magnetic(1, 1, 1, ph.Nsym, ph.Nat, 0, ph.Cen, Q_Of(r), static_cast<float>(r.s2), f2);
    ph.Isy = -2;
    EXPECT_NEAR(basis, f2, 1e-5f * f2) << "vector " << n;
    EXPECT_NEAR(std::abs(mb - Arr.Mhv(2, 1)), 0.0f, 1e-6f) << "vector " << n;
  }
  // The chirality turns the sign of the imaginary basis parts, and nothing
  // else.
  sf::Magnetic_Domain_Args chiral;
  chiral.Chirality = true;
  r.n = 1;
  const float plain = Basis_F2(r);
  ASSERT_GT(plain, 1e-2f);
  const std::complex<float> m_plain = Arr.Mhv(1, 1);
  const float f_chiral = Basis_F2(r, 1, &chiral);
  const std::complex<float> m_chiral = Arr.Mhv(1, 1);
  EXPECT_GT(std::abs(m_chiral - m_plain), 1e-3f * std::abs(m_plain));
  for (auto& b : Basi) b = {-b[0], -b[1], -b[2]};
  EXPECT_FLOAT_EQ(Basis_F2(r), f_chiral);
  EXPECT_EQ(Arr.Mhv(1, 1), m_chiral);
  // A twin law acts on the indices only.
  sf::Magnetic_Domain_Args twin;
  twin.Matrix = sf::Rot3I{{{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}}};
  twin.Option = 'T';
  mag_test::Refl_Line rt = r;
  rt.h = {-1, 1, 0};
  EXPECT_NEAR(Basis_F2(r, 1, &twin), Basis_F2(rt), 1e-6f * plain);
}

TEST_F(Magnetic_Basis_Test, DerivativesEqualCentralDifferences) {
  for (const char* name : {"MnF2", "MonoclinicSph"}) {
    const Model& m = Named_Model(name);
    Load_As_Basis(m);
    Atom(1).Value[9] = 0.7f;    // an imaginary coefficient
    Atom(1).Value[11] = 0.05f;  // MagPh
    Atom(1).Value[12] = 0.4f;   // C7 of a seventh function
    Phase(1).N_Bas = 7;
    for (int32_t s = 1; s <= Phase(1).Nsym; ++s) Basr[Basis_Index(1, 7, s)] = {0.3f, -0.2f, 0.5f};
    for (const mag_test::Refl_Line& r : {m.refls[2], m.refls[5]})
      for (float mult : {1.0f, -1.0f, 0.5f})
        mag_test::Check_Derivatives(
            1, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}, mult, 2.0e-3f, [&] { return Basis_F2(r); }, name);
    // A centric phase: no centring factor on the coordinate derivatives
    // either, the value having none.
    Phase(1).Cen = 2;
    mag_test::Check_Derivatives(
        1, {1, 2, 3, 6, 12}, 1.0f, 2.0e-3f, [&] { return Basis_F2(m.refls[2]); },
        std::string(name) + " centric");
  }
}

// Atoms with moment and betas (N_t 3) of a crystal and magnetic phase keep
// their betas in 13-18: the basis functions give the operator kernel's
// intensity with the same moments and betas, and the derivatives of the
// betas and of the coefficients equal central differences.
TEST_F(Magnetic_Basis_Test, BetasOfACrystalAndMagneticPhase) {
  for (const char* name : {"MnF2", "MonoclinicSph"}) {
    const Model& m = Named_Model(name);
    Load_As_Basis(m);
    Phase_Control& ph = Phase(1);
    ph.Jbt = 10;
    const float betas[6] = {0.004f, 0.006f, 0.003f, 0.001f, -0.0005f, 0.0008f};
    for (int32_t j = 1; j <= ph.Nat; ++j) {
      Atom(j).N_t = 3;
      for (std::size_t k = 0; k < 6; ++k) Atom(j).Value[12 + k] = betas[k] * static_cast<float>(j);
    }
    float top = 0.0f;
    for (const mag_test::Refl_Line& r : m.refls) {
      const float basis = Basis_F2(r);
      ph.Isy = 1;
      float f2 = 0.0f;
      sf::Clear_Moments_Ready();
      Arr.IHKL(1, 1) = r.n;
      sf::Calc_StrFac_Magnetic(1, 1, 1, ph.Nsym, ph.Nat, 0, ph.Cen, Q_Of(r), static_cast<float>(r.s2), f2);
      ph.Isy = -2;
      sf::Clear_Moments_Ready();
      EXPECT_NEAR(basis, f2, 1e-5f * f2 + 1e-6f) << name << " " << r.h[0] << r.h[1] << r.h[2];
      top = std::max(top, f2);
    }
    EXPECT_GT(top, 1.0f) << name;
    for (const mag_test::Refl_Line& r : {m.refls[2], m.refls[5]})
      for (int32_t j = 1; j <= std::min(ph.Nat, 2); ++j)
        mag_test::Check_Derivatives(
            j, {1, 4, 6, 7, 8, 9, 13, 14, 15, 16, 17, 18}, 1.0f, 1.0e-3f, [&] { return Basis_F2(r); },
            std::string(name) + " betas, atom " + std::to_string(j));
  }
}

TEST_F(Magnetic_Basis_Test, SingleCrystalVariantEqualsThePowderKernel) {
  const Model& m = Named_Model("MonoclinicSph");
  Load_As_Basis(m);
  const Phase_Control& ph = Phase(1);
  Atom(1).Value[9] = 0.7f;
  sf::Magnetic_Domain_Args dom;
  dom.Matrix = sf::Rot3I{{{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}};
  dom.Shift = vdl::math3d::Vec3<float>{0.1f, 0.2f, 0.05f};
  // One block of the phase's reflections, counted down from the top one,
  // with the form factors of its atoms prepared in the work table.
  const int32_t top = static_cast<int32_t>(m.refls.size());
  std::vector<float> s2;
  for (int32_t ir = top; ir >= 1; --ir)
    s2.push_back(static_cast<float>(m.refls[static_cast<std::size_t>(ir - 1)].s2));
  sf::Prepare_Magnetic_Sxtal_Work(1, 1, 0, top, s2);
  for (const sf::Magnetic_Domain_Args* d : {static_cast<const sf::Magnetic_Domain_Args*>(nullptr),
                                            static_cast<const sf::Magnetic_Domain_Args*>(&dom)})
    for (int32_t ir = 1; ir <= top; ++ir) {
      const auto& r = m.refls[static_cast<std::size_t>(ir - 1)];
      ASSERT_FALSE(sf::Magnetic_Sxtal_Form_Factors(1, top, ir, 1, ph.Nat, static_cast<float>(r.s2)).empty());
      const float powder = Basis_F2(r, ir, d);
      const std::complex<float> mp = Arr.Mhv(1, ir);
      float f2 = 0.0f;
      sf::Calc_StrFac_Magnetic_Irreps_Sxtal(1, top, ir, 1, ph.Nsym, ph.Nat, 0, ph.Cen, Q_Of(r),
                                            static_cast<float>(r.s2), f2, d);
      EXPECT_FLOAT_EQ(f2, powder) << ir;
      EXPECT_EQ(Arr.Mhv(1, ir), mp) << ir;
    }
}

// A twin law with a shift: the single-crystal variant takes h T and only
// translates the positions (the moment matrix of a twin is the identity),
// as the powder kernel does on h T with the atoms moved by hand.
TEST_F(Magnetic_Basis_Test, SingleCrystalTwinWithShiftOnlyTranslates) {
  const Model& m = Named_Model("MonoclinicSph");
  Load_As_Basis(m);
  const Phase_Control& ph = Phase(1);
  Atom(1).Value[9] = 0.7f;
  const vdl::math3d::Vec3<float> t{0.1f, 0.2f, 0.05f};
  sf::Magnetic_Domain_Args twin;
  twin.Matrix = sf::Rot3I{{{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}};
  twin.Shift = t;
  twin.Option = 'T';
  const int32_t top = static_cast<int32_t>(m.refls.size());
  std::vector<float> s2;
  for (int32_t ir = top; ir >= 1; --ir)
    s2.push_back(static_cast<float>(m.refls[static_cast<std::size_t>(ir - 1)].s2));
  sf::Prepare_Magnetic_Sxtal_Work(1, 1, 0, top, s2);
  std::vector<float> twinned;
  for (int32_t ir = 1; ir <= top; ++ir) {
    const auto& r = m.refls[static_cast<std::size_t>(ir - 1)];
    float f2 = 0.0f;
    sf::Calc_StrFac_Magnetic_Irreps_Sxtal(1, top, ir, 1, ph.Nsym, ph.Nat, 0, ph.Cen, Q_Of(r),
                                          static_cast<float>(r.s2), f2, &twin);
    twinned.push_back(f2);
  }
  for (int32_t j = 1; j <= ph.Nat; ++j)
    for (std::size_t c = 0; c < 3; ++c) Atom(j).Value[c] += t[c];
  double top_f2 = 0.0;
  for (int32_t ir = 1; ir <= top; ++ir) {
    mag_test::Refl_Line r = m.refls[static_cast<std::size_t>(ir - 1)];
    const vdl::math3d::Vec3<float> q = Q_Of(r);
    // h T of the twin matrix: (k, h, -l).
    r.h = {static_cast<int32_t>(q[1]), static_cast<int32_t>(q[0]), -static_cast<int32_t>(q[2])};
    ASSERT_EQ(Q_Of(r)[0], q[1]);
    const float powder = Basis_F2(r, ir);
    top_f2 = std::max(top_f2, static_cast<double>(powder));
    EXPECT_NEAR(twinned[static_cast<std::size_t>(ir - 1)], powder, 2e-6 * top_f2 + 1e-5f * powder) << ir;
  }
  EXPECT_GT(top_f2, 0.0);
}

}  // namespace
