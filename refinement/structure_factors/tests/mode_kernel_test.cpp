// The symmetry-mode kernel against python3-cctbx on positions displaced by
// hand, its cycle cache, and the amplitude derivatives against central
// differences.
#include "qd/structure_factors/mode_kernel.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "mag_fixture.hpp"
#include "qd/run_state/run_state.hpp"
#include "qd/structure_factors/crystal_kernel.hpp"
#include "qd/structure_factors/nucmag_joint.hpp"
#include "sf_fixture.hpp"
#include "vdl/cell/metrics.hpp"
#include "vdl/magnetic/magnetic_records.hpp"
#include "vdl/messages/recording.hpp"

namespace {

using namespace qd;
using qd::structure_factors::Calc_StrFac_Modes;
using qd::structure_factors::Clear_Mode_Positions;
using V3 = vdl::math3d::Vec3<float>;

struct Mode_Structure {
  sf_test::Structure s;
  std::vector<Polarisation_Vector> modes;
  std::vector<float> amps;
};

std::vector<Mode_Structure> Read_Mode_Structures() {
  const std::string file = QS_TEST_DATA "/mode_cctbx.txt";
  std::vector<Mode_Structure> out;
  for (const sf_test::Structure& s : sf_test::Read_Structures(file)) out.push_back({s, {}, {}});
  std::ifstream in(file);
  std::size_t n = 0;
  for (std::string line; std::getline(in, line);) {
    std::istringstream is(line);
    std::string tag;
    is >> tag;
    if (tag == "structure") ++n;
    if (tag == "mode") {
      Polarisation_Vector m;
      is >> m.Nm >> m.Atm >> m.Coeff >> m.V[0] >> m.V[1] >> m.V[2];
      out[n - 1].modes.push_back(m);
    } else if (tag == "amp") {
      int k = 0;
      float a = 0.0f;
      is >> k >> a;
      out[n - 1].amps.push_back(a);
    }
  }
  return out;
}

void Load_Modes(const Mode_Structure& m) {
  sf_test::Load(m.s, m.s.radiation == "neutron" ? 1 : 0);
  Phase(1).Jbt = 6;
  Vector_Modes.assign(1, m.modes);
  Phase(1).N_vector_modes = static_cast<int32_t>(m.modes.size());
  Phase(1).N_amplitudes = static_cast<int32_t>(m.amps.size());
  for (std::size_t k = 0; k < m.amps.size(); ++k) Phase_Value(1, 98 + static_cast<int32_t>(k), 1) = m.amps[k];
  Clear_Mode_Positions();
}

float F2(const V3& h, float s2) {
  const Phase_Control& ph = Phase(1);
  float f2 = 0.0f;
  Calc_StrFac_Modes(1, 1, 1, ph.Nsym, ph.Nat, 0, ph.Cen, h, s2, f2);
  return f2;
}

class Mode_Test : public ::testing::Test {
 protected:
  void SetUp() override { vdl::messages::Start_Recording(); }
};

TEST_F(Mode_Test, EqualsTheReferenceOnTheDisplacedPositions) {
  const std::vector<Mode_Structure> all = Read_Mode_Structures();
  ASSERT_EQ(all.size(), 2u);
  for (const Mode_Structure& m : all) {
    Load_Modes(m);
    ASSERT_GT(m.s.refls.size(), 20u);
    for (const sf_test::Refl_Line& r : m.s.refls)
      EXPECT_NEAR(F2(r.h, r.s2), r.f2, 2e-5 * r.f2 + 2e-4) << m.s.name << " " << r.h[0] << r.h[1] << r.h[2];
  }
}

// Zero amplitudes give the reference structure; positions follow the
// amplitudes only once they are marked stale.
TEST_F(Mode_Test, PositionsOfTheCycleAndZeroAmplitudes) {
  Mode_Structure m = Read_Mode_Structures()[0];
  for (float& a : m.amps) a = 0.0f;
  Load_Modes(m);
  const V3 h{1, 2, 1};
  const float s2 = 0.25f * (1.0f / (5.44f * 5.44f) + 4.0f / (7.64f * 7.64f) + 1.0f / (5.38f * 5.38f));
  float ref = 0.0f;
  structure_factors::Calc_StrFac_Crystal(1, 1, 1, Phase(1).Nsym, Phase(1).Nat, 0, Phase(1).Cen, h, s2, ref);
  EXPECT_EQ(F2(h, s2), ref);
  Phase_Value(1, 98, 1) = 0.8f;
  EXPECT_EQ(F2(h, s2), ref);
  Clear_Mode_Positions(1);
  EXPECT_GT(std::abs(F2(h, s2) - ref), 1e-3f * ref);
  EXPECT_FLOAT_EQ(structure_factors::Mode_Atom_Position(1, 1)[0], 0.8f * 0.5f * 0.04f);
}

// Amplitude derivatives (multipliers 1, -1, 0.5) against central
// differences; a coordinate with its own code keeps its derivative, and the
// amplitudes get only what moves through the other coordinates.
TEST_F(Mode_Test, AmplitudeDerivativesEqualCentralDifferences) {
  for (const Mode_Structure& m : Read_Mode_Structures()) {
    for (bool own_x : {false, true}) {
      Load_Modes(m);
      const int32_t na = static_cast<int32_t>(m.amps.size());
      const std::array<float, 3> mults = {1.0f, -1.0f, 0.5f};
      for (int32_t k = 1; k <= na; ++k) {
        Phase_Param_No(1, 97 + k, 1) = k;
        Phase_Code(1, 97 + k, 1) = mults[static_cast<std::size_t>(k % 3)];
      }
      int32_t n = na;
      if (own_x) {
        Atom_Param_No(1, 1) = ++n;
        Atom_Code(1, 1) = 1.0f;
      }
      Pcr.NREFPAR = n;
      for (const sf_test::Refl_Line& r : {m.s.refls[5], m.s.refls[17], m.s.refls[29]}) {
        for (int32_t p = 1; p <= n; ++p) Arr.DERIV(p) = 0.0f;
        Clear_Mode_Positions();
        F2(r.h, r.s2);
        std::vector<float> d(static_cast<std::size_t>(n) + 1);
        for (int32_t p = 1; p <= n; ++p) d[static_cast<std::size_t>(p)] = Arr.DERIV(p);
        for (int32_t k = 1; k <= na; ++k) {
          float& a = Phase_Value(1, 97 + k, 1);
          const float a0 = a, mult = Phase_Code(1, 97 + k, 1), step = 1.0e-3f;
          a = a0 + mult * step;
          Clear_Mode_Positions();
          const float up = F2(r.h, r.s2);
          a = a0 - mult * step;
          Clear_Mode_Positions();
          const float down = F2(r.h, r.s2);
          a = a0;
          float fd = (up - down) / (2.0f * step);
          if (own_x) {
            // The part through the first atom's x belongs to its own code.
            for (const Polarisation_Vector& v : m.modes)
              if (v.Nm == k && v.Atm == Atom(1).Atom_Label)
                fd -= mult * v.Coeff * v.V[0] * d[static_cast<std::size_t>(n)];
          }
          EXPECT_NEAR(d[static_cast<std::size_t>(k)], fd,
                      3e-3f * std::abs(fd) + 2e-3f * std::abs(d[static_cast<std::size_t>(n)]) + 1e-2f)
              << m.s.name << " amplitude " << k << (own_x ? " (x coded)" : "");
        }
      }
      Pcr.NREFPAR = 0;
    }
  }
}

}  // namespace

namespace {

// The perovskite as a nuclear and magnetic mode phase: Ti magnetic, the
// group's operators all without time inversion, the magnetic rotation of
// each operator its proper part.
void Load_NucMag(const Mode_Structure& m, float b_amp) {
  Load_Modes(m);
  Phase_Control& ph = Phase(1);
  ph.Jbt = -6;
  ph.Isy = 2;
  vdl::cell::Set_Crystal_Cell({5.44f, 7.64f, 5.38f}, {90.0f, 90.0f, 90.0f}, ph.Cell);
  ph.Mag_Spg = vdl::magnetic::Magnetic_Space_Group_Type{};
  ph.Mag_Spg.Multip = static_cast<int32_t>(ph.Spg.Operators.size());
  for (const vdl::symmetry::Sym_Op& op : ph.Spg.Operators) {
    ph.Mag_Spg.Sym_Ops.push_back(op);
    vdl::magnetic::Mag_Sym_Op mo;
    const int32_t det =
        op.Rotation[0][0] * (op.Rotation[1][1] * op.Rotation[2][2] - op.Rotation[1][2] * op.Rotation[2][1]) -
        op.Rotation[0][1] * (op.Rotation[1][0] * op.Rotation[2][2] - op.Rotation[1][2] * op.Rotation[2][0]) +
        op.Rotation[0][2] * (op.Rotation[1][0] * op.Rotation[2][1] - op.Rotation[1][1] * op.Rotation[2][0]);
    for (std::size_t i = 0; i < 3; ++i)
      for (std::size_t k = 0; k < 3; ++k) mo.Rotation[i][k] = det * op.Rotation[i][k];
    mo.Time_Inversion = 1.0f;
    ph.Mag_Spg.Mag_Ops.push_back(mo);
  }
  Atom(2).N_t = 1;
  Atom_Value(2, 6) = 1.2f;
  Atom_Value(2, 8) = 0.5f;
  Atom_Species(2, 2, 1) = 9;
  Scatt(1, 9) = Scatt_Tables{};
  const std::array<float, 7> j0 = {0.48f, 12.0f, 0.52f, 4.1f, 0.0f, 0.0f, 0.0f};
  for (std::size_t i = 0; i < 7; ++i) Scatt(1, 9).Scat_Table_Value[i] = j0[i];
  Polarisation_Vector v;
  v.Nm = 1;
  v.Atm = "Ti";
  v.Coeff = 1.0f;
  v.V = {0.1f, 0.0f, 0.05f};
  Magnetic_Modes.assign(1, {v});
  ph.N_magnetic_modes = 1;
  ph.N_magnetic_amplitudes = 1;
  Phase_Value(1, 97 + ph.N_amplitudes + 1, 1) = b_amp;
  Arr.IHKL(1, 1) = 2;
  Clear_Mode_Positions();
}

std::pair<float, float> NucMag(const V3& h, float s2) {
  float fn = 0.0f, fm = 0.0f;
  structure_factors::Calc_StrFac_NucMag_Modes(1, 1, 1, Phase(1).Nat, 0, Phase(1).Cen, h, s2, fn, fm);
  return {fn, fm};
}

// A magnetic amplitude moves the moments as moments set by hand do, and
// structural amplitudes the positions; every amplitude derivative of the
// two parts against central differences.
TEST_F(Mode_Test, NuclearAndMagneticModes) {
  const Mode_Structure m = Read_Mode_Structures()[0];
  const std::vector<sf_test::Refl_Line>& refls = m.s.refls;
  Load_NucMag(m, 2.0f);
  std::vector<std::pair<float, float>> with_modes;
  for (const sf_test::Refl_Line& r : refls) with_modes.push_back(NucMag(r.h, r.s2));
  // The same moments by hand.
  Load_NucMag(m, 0.0f);
  Atom_Value(2, 6) += 2.0f * 5.44f * 0.1f;
  Atom_Value(2, 8) += 2.0f * 5.38f * 0.05f;
  Clear_Mode_Positions();
  float top = 0.0f;
  for (std::size_t i = 0; i < refls.size(); ++i) {
    const auto [fn, fm] = NucMag(refls[i].h, refls[i].s2);
    EXPECT_NEAR(fn, with_modes[i].first, 1e-4f * std::max(1.0f, fn));
    EXPECT_NEAR(fm, with_modes[i].second, 1e-4f * std::max(1.0f, fm));
    // The nuclear part is the symmetry-mode kernel's (times the group's
    // multiplier, which this loop carries through all its operators).
    EXPECT_NEAR(fn, refls[i].f2, 2e-4 * refls[i].f2 + 2e-3);
    top = std::max(top, fm);
  }
  EXPECT_GT(top, 1.0f);

  Load_NucMag(m, 2.0f);
  const int32_t na = Phase(1).N_amplitudes;
  const std::array<float, 3> mults = {1.0f, -1.0f, 0.5f};
  for (int32_t k = 1; k <= na + 1; ++k) {
    Phase_Param_No(1, 97 + k, 1) = k;
    Phase_Code(1, 97 + k, 1) = mults[static_cast<std::size_t>(k % 3)];
  }
  Pcr.NREFPAR = na + 1;
  for (const sf_test::Refl_Line& r : {refls[3], refls[11], refls[20]}) {
    for (int32_t p = 1; p <= na + 1; ++p) Arr.DERIV(p) = 0.0f;
    Clear_Mode_Positions();
    NucMag(r.h, r.s2);
    std::vector<float> d(static_cast<std::size_t>(na) + 2);
    for (int32_t p = 1; p <= na + 1; ++p) d[static_cast<std::size_t>(p)] = Arr.DERIV(p);
    for (int32_t k = 1; k <= na + 1; ++k) {
      float& a = Phase_Value(1, 97 + k, 1);
      const float a0 = a, mult = Phase_Code(1, 97 + k, 1), step = 1.0e-3f;
      a = a0 + mult * step;
      Clear_Mode_Positions();
      const auto up = NucMag(r.h, r.s2);
      a = a0 - mult * step;
      Clear_Mode_Positions();
      const auto down = NucMag(r.h, r.s2);
      a = a0;
      const float fd = (up.first + up.second - down.first - down.second) / (2.0f * step);
      EXPECT_NEAR(d[static_cast<std::size_t>(k)], fd, 3e-3f * std::abs(fd) + 2e-2f) << "amplitude " << k;
    }
  }
  Pcr.NREFPAR = 0;
}

// The betas of a mode phase's atoms, on positions and moments moved by the
// modes: of the magnetic atom (N_t 3) through both parts, of the other
// (N_t 2) through the nuclear part, against central differences.
TEST_F(Mode_Test, BetasOfNuclearAndMagneticModes) {
  const Mode_Structure m = Read_Mode_Structures()[0];
  Load_NucMag(m, 2.0f);
  // The amplitudes move the atoms but are not refined here.
  for (int32_t k = 1; k <= Phase(1).N_amplitudes + Phase(1).N_magnetic_amplitudes; ++k)
    Phase_Param_No(1, 97 + k, 1) = 0;
  const float betas[6] = {0.004f, 0.006f, 0.003f, 0.001f, -0.0005f, 0.0008f};
  for (int32_t a : {1, 2}) {
    Atom(a).N_t = a == 2 ? 3 : 2;
    for (std::size_t k = 0; k < 6; ++k) Atom(a).Value[12 + k] = betas[k] * (a == 2 ? 1.0f : 1.5f);
  }
  Clear_Mode_Positions();
  const std::vector<sf_test::Refl_Line>& refls = m.s.refls;
  for (const sf_test::Refl_Line& r : {refls[3], refls[11], refls[20]}) {
    const auto total = [&] {
      const auto [fn, fm] = NucMag(r.h, r.s2);
      return fn + fm;
    };
    EXPECT_GT(NucMag(r.h, r.s2).second, 0.0f);
    for (int32_t a : {1, 2})
      mag_test::Check_Derivatives(a, {13, 14, 15, 16, 17, 18}, a == 2 ? 1.0f : -0.5f, 1.0e-3f, total,
                                  "mode phase betas, atom " + std::to_string(a));
  }
}

// With every amplitude zero the phase is its parent: both parts and the
// derivatives of the atoms' own parameters equal those of the joint
// nuclear and magnetic kernel of a crystal and magnetic phase.
TEST_F(Mode_Test, ZeroAmplitudesEqualTheJointKernel) {
  const Mode_Structure m = Read_Mode_Structures()[0];
  Load_NucMag(m, 0.0f);
  // No amplitude refined: the atoms' own codes take every derivative.
  for (int32_t k = 1; k <= Phase(1).N_amplitudes + Phase(1).N_magnetic_amplitudes; ++k) {
    Phase_Value(1, 97 + k, 1) = 0.0f;
    Phase_Param_No(1, 97 + k, 1) = 0;
  }
  // Ti's x, z, Biso and moment components refined, with multipliers.
  const std::array<std::pair<int32_t, float>, 5> codes = {
      {{1, 1.0f}, {3, -1.0f}, {4, 0.5f}, {6, 1.0f}, {8, -0.5f}}};
  for (std::size_t i = 0; i < codes.size(); ++i) {
    Atom_Param_No(2, codes[i].first) = static_cast<int32_t>(i) + 1;
    Atom(2).Code[static_cast<std::size_t>(codes[i].first - 1)] = codes[i].second;
  }
  Pcr.NREFPAR = static_cast<int32_t>(codes.size());
  const auto run = [&](const V3& h, float s2, int32_t jbt, std::array<float, 7>& out) {
    Phase(1).Jbt = jbt;
    for (int32_t p = 1; p <= Pcr.NREFPAR; ++p) Arr.DERIV(p) = 0.0f;
    Clear_Mode_Positions();
    structure_factors::Clear_Moments_Ready();
    if (jbt == -6)
      structure_factors::Calc_StrFac_NucMag_Modes(1, 1, 1, Phase(1).Nat, 0, Phase(1).Cen, h, s2, out[0],
                                                  out[1]);
    else
      structure_factors::Calc_StrFac_NucMag_Joint(1, 1, 1, Phase(1).Nat, 0, Phase(1).Cen, h, s2, out[0],
                                                  out[1]);
    for (int32_t p = 1; p <= Pcr.NREFPAR; ++p) out[static_cast<std::size_t>(p + 1)] = Arr.DERIV(p);
  };
  float top = 0.0f;
  for (const sf_test::Refl_Line& r : m.s.refls) {
    std::array<float, 7> modes{}, joint{};
    run(r.h, r.s2, -6, modes);
    run(r.h, r.s2, 10, joint);
    for (std::size_t i = 0; i < modes.size(); ++i)
      EXPECT_NEAR(modes[i], joint[i], 1e-5f * std::max(1.0f, std::abs(joint[i])))
          << "h " << r.h[0] << " item " << i;
    top = std::max(top, joint[1]);
  }
  EXPECT_GT(top, 0.1f);
  Phase(1).Jbt = -6;
  Pcr.NREFPAR = 0;
}

}  // namespace
