// The crystal structure-factor kernel against python3-cctbx (squared
// structure factors of five structures with the suite's own scattering
// data), its branches, and every derivative against central differences.
#include "qd/structure_factors/crystal_kernel.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <utility>
#include <vector>

#include "qd/run_state/run_state.hpp"
#include "qd/structure_factors/kept_factors.hpp"
#include "sf_fixture.hpp"
#include "vdl/messages/recording.hpp"

namespace {

using namespace qd;
using sf_test::F2;
using sf_test::Load;
using sf_test::Structure;

const std::vector<Structure>& Structures() {
  static const std::vector<Structure> s = sf_test::Read_Structures(QS_TEST_DATA "/sf_cctbx.txt");
  return s;
}

const Structure& Named(const std::string& name) {
  for (const Structure& s : Structures())
    if (s.name == name) return s;
  throw std::runtime_error(name);
}

class Kernel_Test : public ::testing::Test {
 protected:
  void SetUp() override { vdl::messages::Start_Recording(); }
};

TEST_F(Kernel_Test, SquaredStructureFactorsEqualTheReference) {
  ASSERT_EQ(Structures().size(), 6u);
  for (const Structure& s : Structures()) {
    Load(s, s.radiation == "neutron" ? 1 : 0);
    double top = 0.0;
    for (const auto& r : s.refls) top = std::max(top, r.f2);
    int n = 0;
    for (const auto& r : s.refls) {
      const double f2 = F2(r.h, r.s2);
      // 1e-5 of the value; the weakest reflections, where single precision
      // cancels, within 1e-6 of the strongest.
      EXPECT_NEAR(f2, r.f2, 1e-5 * r.f2 + 1e-6 * top)
          << s.name << " " << r.h[0] << " " << r.h[1] << " " << r.h[2];
      ++n;
    }
    EXPECT_GT(n, 20) << s.name;
  }
}

TEST_F(Kernel_Test, CentricPhaseHasNoImaginaryPart) {
  Load(Named("pbso4_neutron"), 1);
  Pcr_Pat(1).JFOU = 1;
  const vdl::math3d::Vec3<float> h = {1, 1, 1};
  const float f2 = F2(h, 0.02f);
  EXPECT_EQ(Arr.BSFA(1, 1), 0.0f);
  EXPECT_NEAR(f2, Arr.ASFA(1, 1) * Arr.ASFA(1, 1), 1e-5f * f2);
  // The phase angle of a real structure factor is 0 or pi.
  const float phi = Arr.FHASEN(1, 1);
  EXPECT_TRUE(phi == 0.0f || std::abs(phi - 3.1415927f) < 1e-6f) << phi;
}

// Friedel mean in powder mode; h and -h differ in single-crystal mode with f''.
TEST_F(Kernel_Test, FriedelMeanAndSingleCrystalMode) {
  Load(Named("acentric_fdp"), 0);
  const vdl::math3d::Vec3<float> h = {1, 2, 3}, mh = {-1, -2, -3};
  EXPECT_FLOAT_EQ(F2(h, 0.1f), F2(mh, 0.1f));
  Phase_Pat(1, 1).Irf = 4;
  const float p = F2(h, 0.1f), m = F2(mh, 0.1f);
  EXPECT_GT(std::abs(p - m), 1e-3f * p);
  Phase_Pat(1, 1).Irf = 0;
  EXPECT_NEAR((p + m) / 2.0f, F2(h, 0.1f), 1e-5f * p);
}

TEST_F(Kernel_Test, OperatorRangeOfAnAtom) {
  Load(Named("acentric_fdp"), 0);
  Phase(1).Nat = 1;
  const vdl::math3d::Vec3<float> h = {1, 2, 3};
  Atom(1).In = 2;
  Atom(1).Fin = 4;  // identity, 3, 4
  const float part = F2(h, 0.1f);
  Atom(1).In = 0;
  Atom(1).Fin = 2;  // an In of 0: all operators
  const float all = F2(h, 0.1f);
  Atom(1).In = 1;
  Atom(1).Fin = 4;
  EXPECT_FLOAT_EQ(F2(h, 0.1f), all);
  Atom(1).In = 3;
  Atom(1).Fin = 2;
  EXPECT_EQ(F2(h, 0.1f), 0.0f);
  EXPECT_NE(part, all);
  EXPECT_GT(part, 0.0f);
  // A range past the group's operators (or below the first) sums over the
  // operators there are, and reads nothing beyond them.
  const int32_t nsym = Phase(1).Nsym;
  for (const auto& [in, fin] : std::vector<std::pair<int32_t, int32_t>>{
           {1, 1000}, {1, 2147483647}, {-2147483647, nsym}, {2147483647, 2147483647}}) {
    Atom(1).In = in;
    Atom(1).Fin = fin;
    EXPECT_FLOAT_EQ(F2(h, 0.1f), in > nsym ? 0.0f : all) << in << " " << fin;
  }
}

TEST_F(Kernel_Test, StoredPartialStructureFactorIsAdded) {
  Load(Named("pbso4_neutron"), 1);
  const vdl::math3d::Vec3<float> h = {2, 0, 0};
  const float f2 = F2(h, 0.01f);
  const float a = Arr.ASFA(1, 1);
  Phase_Pat(1, 1).Irf = 3;
  Arr.ASFA(1, 1) = a;
  Arr.BSFA(1, 1) = 0.0f;
  EXPECT_NEAR(F2(h, 0.01f), 4.0f * f2, 1e-4f * f2);  // A doubled
  EXPECT_EQ(Arr.ASFA(1, 1), a);                      // the stored value kept
}

TEST_F(Kernel_Test, ElectronFormFactorByMottBethe) {
  Load(Named("pbso4_xray"), 4);
  const int32_t n = Atom_Species(1, 1, 1);
  ASSERT_GT(n, 0);
  const Scatt_Tables& e = Scatt(1, n);
  EXPECT_EQ(e.Scat_Val1, 0.0f);
  const float s2 = 0.05f;
  float fx = e.Scat_Table_Value[8];
  for (int i = 0; i < 4; ++i) fx += e.Scat_Table_Value[2 * i] * std::exp(-e.Scat_Table_Value[2 * i + 1] * s2);
  float f = 0.0f, fpp = 0.0f;
  structure_factors::Species_Form_Factor(1, n, 4, s2, f, fpp);
  EXPECT_NEAR(f, 0.023934f * (82.0f - fx) / s2, 1e-5f * f);
  structure_factors::Species_Form_Factor(1, n, 4, 0.0f, f, fpp);
  EXPECT_TRUE(std::isfinite(f));
  EXPECT_GT(f, 0.0f);
  structure_factors::Species_Form_Factor(1, 0, 4, s2, f, fpp);
  EXPECT_EQ(f, 1.0f);
  EXPECT_EQ(fpp, 0.0f);
}

// Every refined column of every atom against central differences of F2,
// with code multipliers 1, -1 and 0.5: DERIV holds multiplier x dF2/dcolumn.
void Check_Derivatives(const Structure& s, int32_t jtyp, int32_t irf) {
  Load(s, jtyp);
  Phase_Pat(1, 1).Irf = irf;
  const int32_t nat = Phase(1).Nat;
  const std::array<int32_t, 11> cols = {1, 2, 3, 4, 5, 13, 14, 15, 16, 17, 18};
  const std::array<float, 3> mults = {1.0f, -1.0f, 0.5f};
  int32_t k = 0;
  for (int32_t i = 1; i <= nat; ++i) {
    Atom(i).N_t = 2;
    for (int32_t c : cols) {
      ++k;
      Atom_Param_No(i, c) = k;
      Atom_Code(i, c) = mults[static_cast<std::size_t>(k % 3)];
    }
  }
  Pcr.NREFPAR = k;
  for (const vdl::math3d::Vec3<float>& h : {vdl::math3d::Vec3<float>{1, 2, 3}, {3, 1, 2}, {2, 3, 1}}) {
    const float s2 = 0.08f;
    for (int32_t p = 1; p <= k; ++p) Arr.DERIV(p) = 0.0f;
    F2(h, s2);
    std::vector<float> d(static_cast<std::size_t>(k) + 1);
    for (int32_t p = 1; p <= k; ++p) d[static_cast<std::size_t>(p)] = Arr.DERIV(p);
    const int32_t saved = Pcr.NREFPAR;
    Pcr.NREFPAR = 0;
    float top = 0.0f;
    for (int32_t p = 1; p <= k; ++p) top = std::max(top, std::abs(d[static_cast<std::size_t>(p)]));
    for (int32_t i = 1; i <= nat; ++i) {
      for (int32_t c : cols) {
        const int32_t p = Atom_Param_No(i, c);
        const float step = (c <= 3 ? 1e-4f : c <= 5 ? 1e-3f : 1e-4f);
        float& v = Atom_Value(i, c);
        const float v0 = v, m = Atom_Code(i, c);
        v = v0 + m * step;
        const float up = F2(h, s2);
        v = v0 - m * step;
        const float down = F2(h, s2);
        v = v0;
        const float fd = (up - down) / (2.0f * step);
        EXPECT_NEAR(d[static_cast<std::size_t>(p)], fd, 2e-3f * std::abs(fd) + 2e-3f * top)
            << s.name << " atom " << i << " column " << c << " h " << h[0] << h[1] << h[2];
      }
    }
    Pcr.NREFPAR = saved;
  }
}

TEST_F(Kernel_Test, DerivativesEqualCentralDifferences) {
  Check_Derivatives(Named("pbso4_xray"), 0, 0);
  Check_Derivatives(Named("acentric_fdp"), 0, 0);
  Check_Derivatives(Named("acentric_fdp"), 0, 4);
  Check_Derivatives(Named("hexagonal"), 0, 0);
}

// The kernel of plain crystal phases gives the general kernel's F2, parts
// and derivatives (atoms over all operators), and ignores operator ranges.
TEST_F(Kernel_Test, PlainCrystalKernelAgreesWithTheGeneralOne) {
  for (const Structure& s : Structures()) {
    Load(s, s.radiation == "neutron" ? 1 : 0);
    const int32_t nat = Phase(1).Nat;
    int32_t k = 0;
    for (int32_t i = 1; i <= nat; ++i) {
      Atom(i).N_t = 2;
      for (int32_t c : {1, 2, 3, 4, 5, 13, 14, 15, 16, 17, 18}) {
        Atom_Param_No(i, c) = ++k;
        Atom_Code(i, c) = k % 2 == 0 ? -1.0f : 0.5f;
      }
    }
    Pcr.NREFPAR = k;
    Pcr_Pat(1).JFOU = 1;
    for (const auto& r : s.refls) {
      std::array<std::vector<float>, 2> d;
      std::array<std::array<float, 4>, 2> v{};
      for (int kernel = 0; kernel < 2; ++kernel) {
        for (int32_t p = 1; p <= k; ++p) Arr.DERIV(p) = 0.0f;
        v[kernel] = {F2(r.h, r.s2, 1, kernel == 1), Arr.ASFA(1, 1), Arr.BSFA(1, 1), Arr.FHASEN(1, 1)};
        for (int32_t p = 1; p <= k; ++p) d[kernel].push_back(Arr.DERIV(p));
      }
      ASSERT_EQ(v[0], v[1]) << s.name << " " << r.h[0] << " " << r.h[1] << " " << r.h[2];
      ASSERT_EQ(d[0], d[1]) << s.name << " " << r.h[0] << " " << r.h[1] << " " << r.h[2];
    }
    Pcr.NREFPAR = 0;
  }
  Load(Named("acentric_fdp"), 0);
  const vdl::math3d::Vec3<float> h = {1, 2, 3};
  const float all = F2(h, 0.1f);
  Atom(1).In = 2;
  Atom(1).Fin = 4;
  EXPECT_EQ(F2(h, 0.1f, 1, true), all);
  EXPECT_NE(F2(h, 0.1f), all);
}

// A factor formed without derivatives is the one formed with them, to the
// bit (F2, A, B and the phase angle): a calculation of a model again may
// take the factors an earlier calculation of it formed with derivatives.
// Taken, a kept factor is that number for its own entry alone, without
// derivatives and while it is kept; a phase with an object keeps none.
TEST_F(Kernel_Test, KeptFactorsAreTheKernelsOwnNumbers) {
  namespace sf = structure_factors;
  for (const Structure& s : Structures()) {
    Load(s, s.radiation == "neutron" ? 1 : 0);
    int32_t k = 0;
    for (int32_t i = 1; i <= Phase(1).Nat; ++i)
      for (int32_t c : {1, 2, 3, 4, 5}) {
        Atom_Param_No(i, c) = ++k;
        Atom_Code(i, c) = 1.0f;
      }
    Pcr_Pat(1).JFOU = 1;
    for (const bool simple : {false, true})
      for (const auto& r : s.refls) {
        std::array<std::array<float, 4>, 2> v{};
        for (const int32_t npar : {k, 0}) {
          Pcr.NREFPAR = npar;
          for (int32_t p = 1; p <= k; ++p) Arr.DERIV(p) = 0.0f;
          v[npar == 0] = {F2(r.h, r.s2, 1, simple), Arr.ASFA(1, 1), Arr.BSFA(1, 1), Arr.FHASEN(1, 1)};
        }
        ASSERT_EQ(v[0], v[1]) << s.name << " " << r.h[0] << " " << r.h[1] << " " << r.h[2];
      }
    Pcr.NREFPAR = 0;
  }
  Load(Named("pbso4_neutron"), 1);
  Pcr_Pat(1).JFOU = 1;
  const vdl::math3d::Vec3<float> h = {1, 2, 3};
  Arr.IREFS(1, 1) = (1 << 27) + (1 << 24) + 129 * 65536 + 130 * 256 + 131;
  Arr.IREFS(2, 1) = Arr.IREFS(1, 1) + 1;
  const float formed = F2(h, 0.05f);
  Arr.FF(1, 1) = formed;  // as a preparation keeps it
  const std::array<float, 3> parts = {Arr.ASFA(1, 1), Arr.BSFA(1, 1), Arr.FHASEN(1, 1)};
  ASSERT_TRUE(sf::Keeps_Factors(1, 1));
  const sf::Kept_Factors kept = sf::Formed_Factors(1, {1, 0});
  ASSERT_EQ(kept.size(), 2u);
  EXPECT_TRUE(kept[0].kept);
  EXPECT_FALSE(kept[1].kept);
  Atom_Value(1, 1) += 0.01f;  // the model moved: the kernel forms another factor
  const float moved = F2(h, 0.05f);
  ASSERT_NE(moved, formed);
  {
    const sf::Scoped_Kept_Factors in_hand({kept});
    Arr.ASFA(1, 1) = Arr.BSFA(1, 1) = Arr.FHASEN(1, 1) = -1.0f;
    EXPECT_EQ(F2(h, 0.05f), formed);
    EXPECT_EQ((std::array<float, 3>{Arr.ASFA(1, 1), Arr.BSFA(1, 1), Arr.FHASEN(1, 1)}), parts);
    EXPECT_EQ(F2(h, 0.05f, 1, true), formed);
    EXPECT_EQ(F2(h, 0.05f, 2), F2(h, 0.05f, 2));  // an entry not kept is formed
    EXPECT_NE(F2(h, 0.05f, 2), formed);
    Pcr.NREFPAR = 1;
    Atom_Param_No(1, 1) = 1;
    Atom_Code(1, 1) = 1.0f;
    Arr.DERIV(1) = 0.0f;
    EXPECT_EQ(F2(h, 0.05f), moved);  // with derivatives the kernel forms them
    Pcr.NREFPAR = 0;
    Arr.IREFS(1, 1) += 256;  // another reflection in the entry
    EXPECT_EQ(F2(h, 0.05f), moved);
    Arr.IREFS(1, 1) -= 256;
  }
  EXPECT_EQ(F2(h, 0.05f), moved);
  Phase(1).Jbt = 2;
  EXPECT_FALSE(sf::Keeps_Factors(1, 1));
  Phase(1).Jbt = 0;
  Atom_Species(Phase(1).Nat, 1, 1) = -1;
  EXPECT_FALSE(sf::Keeps_Factors(1, 1));
}

// A zero occupancy still has its derivative (the sum the occupancy weights).
TEST_F(Kernel_Test, ZeroOccupancyDerivativeIsFinite) {
  Load(Named("acentric_fdp"), 0);
  Atom_Value(2, 5) = 0.0f;
  Atom_Param_No(2, 5) = 1;
  Atom_Code(2, 5) = 1.0f;
  Pcr.NREFPAR = 1;
  Arr.DERIV(1) = 0.0f;
  const vdl::math3d::Vec3<float> h = {1, 2, 3};
  F2(h, 0.1f);
  const float d = Arr.DERIV(1);
  Pcr.NREFPAR = 0;
  Atom_Value(2, 5) = 1e-3f;
  const float up = F2(h, 0.1f);
  Atom_Value(2, 5) = -1e-3f;
  const float down = F2(h, 0.1f);
  EXPECT_TRUE(std::isfinite(d));
  EXPECT_NEAR(d, (up - down) / 2e-3f, 1e-3f * std::abs(d) + 1e-2f);
}

}  // namespace

namespace {

using namespace qd;

float Alt_F2(const vdl::math3d::Vec3<float>& h, float s2, int32_t derivatives) {
  const Phase_Control& ph = Phase(1);
  float f2 = 0.0f;
  structure_factors::Calc_StrFac_Crystal_Alt(1, 1, 1, ph.Nsym, ph.Nat, 0, derivatives, h, s2, f2);
  return f2;
}

// The stand-alone entry gives the kernel's F2, parts and derivatives on
// every reference structure, and its phase angle even when no Fourier file
// asks for one.
TEST(Alt_Kernel_Test, EqualsTheKernelOnItsReferenceStructures) {
  vdl::messages::Start_Recording();
  for (const sf_test::Structure& s : sf_test::Read_Structures(QS_TEST_DATA "/sf_cctbx.txt")) {
    sf_test::Load(s, s.radiation == "neutron" ? 1 : 0);
    const int32_t nat = Phase(1).Nat;
    int32_t k = 0;
    for (int32_t i = 1; i <= nat; ++i) {
      Atom(i).N_t = 2;
      for (int32_t c : {1, 2, 3, 4, 5, 13, 14, 15, 16, 17, 18}) {
        Atom_Param_No(i, c) = ++k;
        Atom_Code(i, c) = k % 2 == 0 ? -1.0f : 0.5f;
      }
    }
    Pcr.NREFPAR = k;
    for (const auto& r : s.refls) {
      std::array<std::vector<float>, 2> d;
      std::array<std::array<float, 4>, 2> v{};
      for (int kernel = 0; kernel < 2; ++kernel) {
        Pcr_Pat(1).JFOU = kernel == 0 ? 1 : 0;
        Arr.FHASEN(1, 1) = -1.0f;
        for (int32_t p = 1; p <= k; ++p) Arr.DERIV(p) = 0.0f;
        const float f2 = kernel == 0 ? sf_test::F2(r.h, r.s2) : Alt_F2(r.h, r.s2, 1);
        v[kernel] = {f2, Arr.ASFA(1, 1), Arr.BSFA(1, 1), Arr.FHASEN(1, 1)};
        for (int32_t p = 1; p <= k; ++p) d[kernel].push_back(Arr.DERIV(p));
      }
      ASSERT_EQ(v[0], v[1]) << s.name << " " << r.h[0] << " " << r.h[1] << " " << r.h[2];
      ASSERT_EQ(d[0], d[1]) << s.name << " " << r.h[0] << " " << r.h[1] << " " << r.h[2];
      // Derivative flag 0: nothing is added, whatever NREFPAR says.
      for (int32_t p = 1; p <= k; ++p) Arr.DERIV(p) = 0.0f;
      EXPECT_EQ(Alt_F2(r.h, r.s2, 0), v[0][0]);
      for (int32_t p = 1; p <= k; ++p) ASSERT_EQ(Arr.DERIV(p), 0.0f);
    }
    Pcr.NREFPAR = 0;
  }
  // Single-crystal settings keep the powder form: the Friedel mean.
  sf_test::Load(sf_test::Read_Structures(QS_TEST_DATA "/sf_cctbx.txt")[0], 0);
  const vdl::math3d::Vec3<float> h = {1, 2, 3};
  const float powder = sf_test::F2(h, 0.1f);
  Phase_Pat(1, 1).Irf = 4;
  EXPECT_EQ(Alt_F2(h, 0.1f, 0), powder);
}

}  // namespace
