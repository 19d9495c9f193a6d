// The joint nuclear and magnetic kernel on MnF2 in its magnetic group
// P4_2'/mnm' (all sixteen operators): the magnetic part equals the
// supercell sums of tools/magnetic/magnetic_sf_oracle.py, the nuclear part
// the crystal kernel's on the same atoms; the parts follow IHKL; the
// spherical description of the moment gives the same intensities; every
// derivative against central differences.
#include "qd/structure_factors/nucmag_joint.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <array>
#include <cmath>
#include <complex>

#include "mag_fixture.hpp"
#include "qd/run_state/arrays.hpp"
#include "qd/run_state/run_state.hpp"
#include "qd/structure_factors/crystal_kernel.hpp"
#include "vdl/magnetic/magnetic_database.hpp"
#include "vdl/magnetic/magnetic_group_db.hpp"
#include "vdl/messages/recording.hpp"
#include "vdl/symmetry/builder.hpp"

namespace {

using namespace qd;
namespace sf = qd::structure_factors;

const float B_Mn = -0.373f;

// MnF2 as a crystal+magnetic phase: Mn (magnetic) and F (nuclear only).
void Load_Joint(int32_t jbt) {
  const mag_test::Model& m = mag_test::Named_Model("MnF2");
  mag_test::Load(m);
  Phase_Control& ph = Phase(1);
  ph.Jbt = jbt;
  ph.Isy = 2;
  vdl::magnetic::Magnetic_Space_Group_Type& g = ph.Mag_Spg;
  g = {};
  for (int inv = 0; inv < 2; ++inv)
    for (const mag_test::Op_Line& o : m.ops) {
      vdl::symmetry::Sym_Op op;
      vdl::magnetic::Mag_Sym_Op mo;
      const float s = inv == 0 ? 1.0f : -1.0f;
      for (std::size_t i = 0; i < 3; ++i) {
        for (std::size_t j = 0; j < 3; ++j) {
          op.Rotation[i][j] = (inv == 0 ? 1 : -1) * o.R[3 * i + j];
          mo.Rotation[i][j] = o.M[0][3 * i + j];  // axial: the inversion leaves moments
        }
        op.Translation[i] = s * o.T[i];
      }
      g.Sym_Ops.push_back(op);
      g.Mag_Ops.push_back(mo);
    }
  g.Multip = static_cast<int32_t>(g.Sym_Ops.size());
  ph.Nat = 2;
  Atom(1).N_t = 1;
  Atom(2) = Atom_Params{};
  Atom(2).Atom_Label = "F";
  Atom(2).Value = {0.305f, 0.305f, 0.0f, 0.4f, 0.25f};
  Atom(2).Value[12] = 0.002f;  // a beta, to exercise the betas of nuclear atoms
  Atom(2).N_t = 2;
  Scatt(1, 2) = Scatt_Tables{};
  Scatt(1, 2).Scat_Val1 = B_Mn;
  Scatt(1, 3) = Scatt_Tables{};
  Scatt(1, 3).Scat_Val1 = 0.5654f;
  Atom_Species(1, 1, 1) = 2;
  Atom_Species(2, 1, 1) = 3;
  if (jbt < 0) {
    // 4.8 along c: modulus, phi, theta.
    Atom(1).Value[5] = 4.8f;
    Atom(1).Value[6] = 0.0f;
    Atom(1).Value[7] = 0.0f;
  }
}

void Joint(const mag_test::Refl_Line& r, int32_t tag, float& fn, float& fm) {
  Arr.IHKL(1, 1) = tag;
  const Phase_Control& ph = Phase(1);
  sf::Calc_StrFac_NucMag_Joint(1, 1, 1, ph.Nat, 0, 1, mag_test::Q_Of(r), static_cast<float>(r.s2), fn, fm);
}

class NucMag_Joint_Test : public ::testing::Test {
 protected:
  void SetUp() override { vdl::messages::Start_Recording(); }
};

TEST_F(NucMag_Joint_Test, MagneticPartEqualsTheSupercellSumsAndNuclearPartTheCrystalKernel) {
  const mag_test::Model& m = mag_test::Named_Model("MnF2");
  for (int32_t jbt : {10, -10}) {
    Load_Joint(jbt);
    double top = 0.0;
    for (const auto& r : m.refls) top = std::max(top, r.perp2);
    for (const auto& r : m.refls) {
      float fn = 0.0f, fm = 0.0f;
      Joint(r, 2, fn, fm);
      EXPECT_NEAR(fm, r.perp2, 1e-5 * r.perp2 + 2e-6 * top) << jbt << " " << r.h[0] << r.h[1] << r.h[2];
      for (int32_t i = 1; i <= 3; ++i)
        EXPECT_NEAR(Arr.Mhv(i, 1).real(), r.re[static_cast<std::size_t>(i - 1)], 2e-5) << i;
      // The crystal kernel over the group's sixteen operators as a P1 list.
      Phase_Control& ph = Phase(1);
      ph.Spg = vdl::symmetry::Space_Group{};
      ph.Spg.Operators = ph.Mag_Spg.Sym_Ops;
      float fc = 0.0f;
      sf::Calc_StrFac_Crystal(1, 2, 1, 16, 2, 0, 1, mag_test::Q_Of(r), static_cast<float>(r.s2), fc);
      EXPECT_NEAR(fn, fc, 1e-5f * fc + 1e-6f) << r.h[0] << r.h[1] << r.h[2];
    }
  }
}

TEST_F(NucMag_Joint_Test, PartsFollowTheReflectionTag) {
  Load_Joint(10);
  const mag_test::Refl_Line& r = mag_test::Named_Model("MnF2").refls[0];
  float fn = 0.0f, fm = 0.0f;
  Joint(r, 0, fn, fm);
  EXPECT_GT(fn, 0.0f);
  EXPECT_EQ(fm, 0.0f);
  EXPECT_EQ(Arr.Mhv(3, 1), std::complex<float>());
  Joint(r, 1, fn, fm);
  EXPECT_EQ(fn, 0.0f);
  EXPECT_GT(fm, 0.0f);
  Phase(1).Mag_Only = true;
  Joint(r, 2, fn, fm);
  EXPECT_EQ(fn, 0.0f);
  EXPECT_GT(fm, 0.0f);
}

TEST_F(NucMag_Joint_Test, DerivativesEqualCentralDifferences) {
  for (int32_t jbt : {10, -10}) {
    Load_Joint(jbt);
    Atom(1).Value[0] = 0.02f;  // off the special position
    if (jbt < 0) {
      Atom(1).Value[6] = 30.0f;
      Atom(1).Value[7] = 20.0f;
    } else {
      Atom(1).Value[5] = 0.7f;
    }
    for (const mag_test::Refl_Line& r :
         {mag_test::Named_Model("MnF2").refls[2], mag_test::Named_Model("MnF2").refls[7]})
      for (float mult : {1.0f, -1.0f, 0.5f}) {
        const auto total = [&] {
          float fn = 0.0f, fm = 0.0f;
          Joint(r, 2, fn, fm);
          return fn + fm;
        };
        mag_test::Check_Derivatives(1, {1, 2, 3, 4, 5, 6, 7, 8}, mult, 2.0e-3f, total, "joint Mn");
        mag_test::Check_Derivatives(2, {1, 2, 4, 5, 13}, mult, 1.0e-3f, total, "joint F");
      }
    // An atom carrying a moment and betas (N_t 3): its betas enter both
    // parts, the magnetic one alone on a magnetic-only reflection.
    Atom(1).N_t = 3;
    const float betas[6] = {0.004f, 0.006f, 0.003f, 0.001f, -0.0005f, 0.0008f};
    for (std::size_t k = 0; k < 6; ++k) Atom(1).Value[12 + k] = betas[k];
    for (int32_t tag : {1, 2}) {
      const auto total = [&] {
        float fn = 0.0f, fm = 0.0f;
        Joint(mag_test::Named_Model("MnF2").refls[7], tag, fn, fm);
        return fn + fm;
      };
      mag_test::Check_Derivatives(1, {13, 14, 15, 16, 17, 18}, 1.0f, 1.0e-3f, total,
                                  "joint Mn betas, tag " + std::to_string(tag));
    }
  }
}

TEST_F(NucMag_Joint_Test, DomainRotationEntersValueAndDerivatives) {
  Load_Joint(10);
  Atom(1).Value[0] = 0.02f;
  Atom(1).Value[5] = 0.7f;
  const sf::Rot3I t{{{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}};
  sf::Magnetic_Domain_Args dom;
  dom.Matrix = t;
  const mag_test::Refl_Line& r = mag_test::Named_Model("MnF2").refls[7];
  const auto joint = [&](const sf::Magnetic_Domain_Args* d) {
    Arr.IHKL(1, 1) = 2;
    float fn = 0.0f, fm = 0.0f;
    sf::Calc_StrFac_NucMag_Joint(1, 1, 1, Phase(1).Nat, 0, 1, mag_test::Q_Of(r), static_cast<float>(r.s2), fn,
                                 fm, d);
    return fn + fm;
  };
  (void)joint(nullptr);
  std::array<std::complex<float>, 3> plain{};
  for (int32_t i = 1; i <= 3; ++i) plain[static_cast<std::size_t>(i - 1)] = Arr.Mhv(i, 1);
  (void)joint(&dom);
  // The rotation turns M(h) into T^t M(h).
  for (std::size_t i = 0; i < 3; ++i) {
    std::complex<float> want{};
    for (std::size_t k = 0; k < 3; ++k) want += static_cast<float>(t[k][i]) * plain[k];
    EXPECT_NEAR(std::abs(Arr.Mhv(static_cast<int32_t>(i + 1), 1) - want), 0.0f, 1e-5f) << i;
  }
  for (float mult : {1.0f, -0.5f})
    mag_test::Check_Derivatives(
        1, {1, 2, 3, 4, 5, 6, 7, 8}, mult, 2.0e-3f, [&] { return joint(&dom); }, "joint Mn, domain");
}

// A spherical moment is turned into cell components with the cell of the
// calling pattern: after pattern 1, a second pattern of another cell gets
// what it gets alone.
TEST_F(NucMag_Joint_Test, EachPatternConvertsTheMomentsWithItsOwnCell) {
  Load_Joint(-10);
  Atom(1).Value[7] = 50.0f;  // theta: off the c axis
  Dim.NPATT = 2;
  Deallocate_Refinement_Arrays();
  Allocate_Refinement_Arrays();
  for (float& d : Arr.DERIV) d = 0.0f;
  Phase_Pat(1, 2) = Phase_Pat(1, 1);
  Phase_Pat(1, 2).Cell_Constants[0] *= 1.05f;
  Phase_Pat(1, 2).Cell_Constants[2] *= 0.97f;
  for (int32_t k = 1; k <= 3; ++k) Scatt(2, k) = Scatt(1, k);
  for (int32_t a = 1; a <= 2; ++a)
    for (int32_t m = 1; m <= 2; ++m) Atom_Species(a, m, 2) = Atom_Species(a, m, 1);
  const mag_test::Refl_Line& r = mag_test::Named_Model("MnF2").refls[2];
  const auto magnetic = [&](int32_t p) {
    Arr.IHKL(1, p) = 2;
    float fn = 0.0f, fm = 0.0f;
    sf::Calc_StrFac_NucMag_Joint(p, 1, 1, 2, 0, 1, mag_test::Q_Of(r), static_cast<float>(r.s2), fn, fm);
    return fm;
  };
  sf::Clear_Moments_Ready();
  const float alone = magnetic(2);
  sf::Clear_Moments_Ready();
  const float first = magnetic(1);
  EXPECT_NEAR(magnetic(2), alone, 1e-6f * alone);
  EXPECT_GT(std::abs(first - alone), 1e-3f * alone);
  EXPECT_NEAR(magnetic(1), first, 1e-6f * first);
}

// The group of MnF2 taken from the magnetic-group database (P4_2'/mnm',
// 136.499, in its standard setting) gives the supercell sums as the
// oracle's operators do.
TEST_F(NucMag_Joint_Test, DatabaseGroupGivesTheSupercellSums) {
  const mag_test::Model& m = mag_test::Named_Model("MnF2");
  Load_Joint(10);
  ::setenv("QUANDREL", QS_SUITE_FOLDER, 1);
  vdl::magnetic::Set_Magnetic_Space_Group_DB("P4_2'/mnm'", "", Phase(1).Mag_Spg);
  ::unsetenv("QUANDREL");
  vdl::magnetic::Deallocate_Magnetic_Database();
  ASSERT_EQ(Phase(1).Mag_Spg.Multip, 16);
  sf::Clear_Moments_Ready();
  double top = 0.0;
  for (const auto& r : m.refls) top = std::max(top, r.perp2);
  for (const auto& r : m.refls) {
    float fn = 0.0f, fm = 0.0f;
    Joint(r, 2, fn, fm);
    EXPECT_NEAR(fm, r.perp2, 1e-5 * r.perp2 + 2e-6 * top) << r.h[0] << r.h[1] << r.h[2];
  }
}

}  // namespace
