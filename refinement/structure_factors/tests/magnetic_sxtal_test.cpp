// The single-crystal magnetic kernel against the refinement kernel and the
// brute-force supercell sums of the oracle fixture
// (tools/magnetic/magnetic_sf_oracle.py): the same F2 and Mhv on every
// reflection from its form-factor table, no derivatives, the reflection's
// own propagation vector, and the centre carrying time reversal.
#include "qd/structure_factors/magnetic_sxtal.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "mag_fixture.hpp"
#include "qd/run_state/run_state.hpp"
#include "vdl/messages/recording.hpp"

namespace {

using namespace qd;
using mag_test::Load;
using mag_test::Model;
using mag_test::Named_Model;
using mag_test::Q_Of;
namespace sf = qd::structure_factors;

constexpr int32_t Top = 150;  // first slot of the block, the others below it

struct Pair {
  float f2 = 0.0f, f2_sxtal = 0.0f;
  std::complex<float> m[3], m_sxtal[3];
};

// Both kernels on reflection k of the model (slot Top - k), the table of
// the whole block prepared first.
Pair Both(const Model& m, std::size_t k, const sf::Magnetic_Domain_Args* dom = nullptr) {
  const Phase_Control& ph = Phase(1);
  std::vector<float> s2;
  for (std::size_t i = 0; i < m.refls.size(); ++i) {
    s2.push_back(static_cast<float>(m.refls[i].s2));
    Arr.IHKL(Top - static_cast<int32_t>(i), 1) = m.refls[i].n;
  }
  sf::Prepare_Magnetic_Sxtal_Work(1, 1, 0, Top, s2);
  const auto& r = m.refls[k];
  const int32_t slot = Top - static_cast<int32_t>(k);
  Pair p;
  sf::Calc_StrFac_Magnetic(1, slot, 1, ph.Nsym, ph.Nat, 0, ph.Cen, Q_Of(r), s2[k], p.f2, dom);
  for (int32_t i = 1; i <= 3; ++i) p.m[i - 1] = Arr.Mhv(i, slot);
  Arr.Mhv(1, slot) = {};
  sf::Calc_StrFac_Magnetic_Sxtal(1, Top, slot, 1, ph.Nsym, ph.Nat, 0, ph.Cen, Q_Of(r), s2[k], p.f2_sxtal,
                                 dom);
  for (int32_t i = 1; i <= 3; ++i) p.m_sxtal[i - 1] = Arr.Mhv(i, slot);
  return p;
}

class Magnetic_Sxtal_Test : public ::testing::Test {
 protected:
  void SetUp() override { vdl::messages::Start_Recording(); }
};

TEST_F(Magnetic_Sxtal_Test, EqualsTheRefinementKernelAndTheSupercellSums) {
  // The loaded runs keep a point dimension of 10: the table does not live
  // in it, so every reflection of the block has its own form factors.
  for (const char* name : {"MnO", "MnF2", "Fe001", "Fe111", "MonoclinicSph"}) {
    const Model& m = Named_Model(name);
    Load(m);
    ASSERT_GT(Phase(1).Nat * static_cast<int32_t>(m.refls.size()), 0);
    double top = 0.0;
    for (const auto& r : m.refls) top = std::max(top, r.perp2);
    for (std::size_t k = 0; k < m.refls.size(); ++k) {
      const Pair p = Both(m, k);
      const std::string where = std::string(name) + " reflection " + std::to_string(k + 1);
      EXPECT_EQ(p.f2_sxtal, p.f2) << where;
      for (int i = 0; i < 3; ++i) EXPECT_EQ(p.m_sxtal[i], p.m[i]) << where;
      EXPECT_NEAR(p.f2_sxtal, m.refls[k].perp2, 1e-5 * m.refls[k].perp2 + 2e-6 * top) << where;
    }
  }
}

TEST_F(Magnetic_Sxtal_Test, NoDerivativesTheReflectionsOwnVectorAndNoStaleTable) {
  // The table left by another model (Co, same block and atom count) must
  // not serve MnO.
  Load(Named_Model("MonoclinicSph"));
  (void)Both(Named_Model("MonoclinicSph"), 0);
  const Model& m = Named_Model("MnO");
  Load(m);
  Atom(1).Param_No[5] = 1;  // Rx refined
  Atom(1).Code[5] = 1.0f;
  Pcr.NREFPAR = 1;
  sf::Magnetic_Domain_Args dom;
  dom.Kvec = 2;  // not a vector of the phase: the kernel must not take it
  float f2 = 0.0f;
  const auto& r = m.refls[1];
  Arr.IHKL(Top, 1) = r.n;
  sf::Calc_StrFac_Magnetic_Sxtal(1, Top, Top, 1, Phase(1).Nsym, Phase(1).Nat, 0, Phase(1).Cen, Q_Of(r),
                                 static_cast<float>(r.s2), f2, &dom);
  EXPECT_EQ(Arr.DERIV(1), 0.0f);
  EXPECT_NEAR(f2, r.perp2, 1e-5 * r.perp2);
}

TEST_F(Magnetic_Sxtal_Test, CentreWithTimeReversalAsTheRefinementKernel) {
  // MnF2 read as a crystal and magnetic phase whose centre carries time
  // reversal: operators doubled, half factor 1/2, acentric sums.
  const Model& m = Named_Model("MnF2");
  Load(m);
  Phase(1).Jbt = 10;
  Phase(1).Time_Rev[static_cast<std::size_t>(Phase(1).Nsym)] = -1;
  Atom(1).Value[0] = 0.01f;  // off the centre, so that the partners differ
  for (std::size_t k = 0; k < m.refls.size(); ++k) {
    const Pair p = Both(m, k);
    EXPECT_EQ(p.f2_sxtal, p.f2) << k;
    EXPECT_GT(p.f2, 0.0f) << k;
  }
}

}  // namespace
