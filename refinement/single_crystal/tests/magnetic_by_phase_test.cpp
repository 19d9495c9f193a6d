// Magnetic single-crystal reflections by phase kind against brute-force
// supercell sums of two tetragonal structures and their 90 degree domains
// (tools/single_crystal/magnetic_domains_oracle.py): domain sums with and
// without chirality domains, the chirality mixture, the population and
// chirality-fraction derivatives, the atom derivatives of the mixed values
// against central differences, the same sums by basis functions and by the
// simulation, nuclear and magnetic mode phases, and the domain trace.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/records/records.hpp"
#include "qd/run_state/arrays.hpp"
#include "qd/run_state/run_messages.hpp"
#include "qd/run_state/run_state.hpp"
#include "qd/single_crystal/by_phase.hpp"
#include "qd/single_crystal/simulation.hpp"
#include "qd/structure_factors/crystal_kernel.hpp"
#include "qd/structure_factors/magnetic_kernel.hpp"
#include "qd/structure_factors/mode_kernel.hpp"
#include "qd/structure_factors/phase_kernels.hpp"
#include "vdl/cell/metrics.hpp"
#include "vdl/magnetic/magnetic_records.hpp"
#include "vdl/symmetry/builder.hpp"

namespace {

using namespace qd;
namespace sc = qd::single_crystal;
namespace sf = qd::structure_factors;

struct Refl {
  std::array<int32_t, 3> h{};
  int32_t n = 0;
  float s2 = 0.0f;
  std::vector<double> v;  // domain 1, domain 2 (then the opposite senses)
};

struct Site {
  std::array<float, 3> x{}, r{}, i{};
  float magph = 0.0f;
};

struct Model {
  std::vector<Site> sites;
  std::array<float, 7> j0{};
  std::vector<Refl> refls;
};

Model Read(const std::string& name) {
  std::ifstream in(std::string(QS_TEST_DATA) + "/magnetic_domains.txt");
  Model m;
  std::string line;
  bool mine = false;
  while (std::getline(in, line)) {
    std::istringstream is(line);
    std::string tag, word;
    is >> tag;
    if (tag == "model") {
      is >> word;
      mine = word == name;
    } else if (!mine) {
      continue;
    } else if (tag == "site") {
      Site s;
      for (auto* a : {&s.x, &s.r, &s.i})
        for (float& v : *a) is >> v;
      is >> s.magph;
      m.sites.push_back(s);
    } else if (tag == "j0") {
      for (float& c : m.j0) is >> c;
    } else if (tag == "refl") {
      Refl r;
      is >> r.h[0] >> r.h[1] >> r.h[2] >> r.n >> r.s2;
      for (double v; is >> v;) r.v.push_back(v);
      m.refls.push_back(r);
    }
  }
  if (name == "AFM") m.sites = {{{0, 0, 0}, {4, 0, 0}, {}, 0}, {{0.5f, 0.5f, 0.5f}, {-4, 0, 0}, {}, 0}};
  return m;
}

constexpr float Kz = 1.0f / 7.0f;

// The slot of reflection k of the model: the phase's block runs from the
// top slot down.
int32_t Slot(std::size_t k) { return Dim.MaxREFLX - static_cast<int32_t>(k); }

// Phase 1 of pattern 1: P1, one magnetic matrix, the model's atoms, the
// reflections in the slots from the top down with selector 1, the fourfold
// domain pair when
// asked.
void Load(const Model& m, int32_t jbt, bool domains, bool chiral_domains) {
  Deallocate_Refinement_Arrays();
  Dim = {};
  Dim.MaxPOINT = 40;  // IWW is sized by the points
  Dim.MaxREFLX = 40;
  Dim.MaxPARAM = 8;
  Dim.MaxOVERL = 5;
  Dim.NPATT = 1;
  Allocate_Refinement_Arrays();
  Pcr = Pcr_Control{};
  Pcr.NPHASE = 1;
  Phase_Control& ph = Phase(1);
  ph = Phase_Control{};
  ph.Jbt = jbt;
  ph.Isy = 1;
  ph.Cen = 1;
  ph.Nsym = 1;
  ph.MagMat = 1;
  vdl::symmetry::Set_SpaceGroup("P 1", ph.Spg);
  ph.Rot_Num[0] = 1;
  ph.Mag_Rot_Num[0][0] = 1;
  ph.Sf_Mult = 1.0f;
  ph.Sf_Mult_Sq = 1;
  const bool spiral = m.refls.front().v.size() == 4;
  if (spiral) {
    ph.Nvk = 2;
    ph.Nvk_Sign = 'Y';
    ph.Prop_Vectors[0] = {0.0f, 0.0f, Kz};
    ph.Prop_Vectors[1] = {0.0f, 0.0f, -Kz};
    Kvec_Equiv_Minus[0][0] = Kvec_Equiv_Minus[0][1] = 0;
  }
  vdl::cell::Set_Crystal_Cell({4.2f, 4.2f, 6.1f}, {90.0f, 90.0f, 90.0f}, ph.Cell, "A");
  Phase_Pat(1, 1) = Phase_Pattern{};
  Phase_Pat(1, 1).Irf = 4;
  Phase_Value(1, 39, 1) = 0.0f;  // Chir_frac, not refined
  Phase_Param_No(1, 39, 1) = 0;
  Phase_Pat(1, 1).Cell_Constants = {4.2f, 4.2f, 6.1f, 90.0f, 90.0f, 90.0f};
  Scatt(1, 1) = Scatt_Tables{};
  for (std::size_t i = 0; i < 7; ++i) Scatt(1, 1).Scat_Table_Value[i] = m.j0[i];
  ph.Nat = static_cast<int32_t>(m.sites.size());
  for (int32_t a = 1; a <= ph.Nat; ++a) {
    const Site& s = m.sites[static_cast<std::size_t>(a - 1)];
    Atom_Params& at = Atom(a);
    at = Atom_Params{};
    at.N_t = 1;
    at.Mag = 1;
    at.Vek = spiral ? -1 : 0;
    at.Value = {};
    for (std::size_t c = 0; c < 3; ++c) {
      at.Value[c] = s.x[c];
      at.Value[5 + c] = s.r[c];
      at.Value[8 + c] = s.i[c];
    }
    at.Value[3] = 0.3f;
    at.Value[4] = 1.0f;
    at.Value[11] = s.magph;
    Atom_Species(a, 2, 1) = 1;
  }
  for (std::size_t k = 0; k < m.refls.size(); ++k) {
    const int32_t slot = Slot(k);
    const auto& h = m.refls[k].h;
    Arr.IREFS(slot, 1) = (h[0] + 128) * 65536 + (h[1] + 128) * 256 + (h[2] + 128);
    Arr.IHKL(slot, 1) = m.refls[k].n;
    Arr.ICOD(slot, 1) = 1;
    Arr.IWW(slot, 1) = 0;
    Arr.FOBS(slot, 1) = 1.0f;
    Arr.SIGM(slot, 1) = 0.1f;
  }
  Phase_Pat(1, 1).Nrefl_Phase = static_cast<int32_t>(m.refls.size());
  for (int32_t c = 6; c <= 11; ++c) Phase_Value(1, c, 1) = 0.0f;
  Phase_Value(1, 6, 1) = Phase_Value(1, 7, 1) = 1.0f / (4.2f * 4.2f);
  Phase_Value(1, 8, 1) = 1.0f / (6.1f * 6.1f);
  if (domains) {
    ph.Dom_Set = 1;
    Magnetic_Domain_Set& d = MagDom(1);
    d = Magnetic_Domain_Set{};
    d.N_Dom = 2;
    d.Dom_Chiral = chiral_domains;
    d.Dom_Rot[0] = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    d.Dom_Rot[1] = {{{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}};
  }
  sf::Clear_Moments_Ready();
}

vdl::math3d::Vec3<float> Q_Of(const Refl& r) {
  vdl::math3d::Vec3<float> q{static_cast<float>(r.h[0]), static_cast<float>(r.h[1]),
                             static_cast<float>(r.h[2])};
  if (r.n > 0) q[2] += r.n == 1 ? Kz : -Kz;
  return q;
}

// F2 of reflection k, DERIV cleared first.
float F2(const Model& m, std::size_t k) {
  for (int32_t i = 1; i <= Dim.MaxPARAM; ++i) Arr.DERIV(i) = 0.0f;
  const Phase_Control& ph = Phase(1);
  const Refl& r = m.refls[k];
  float f2 = -1.0f;
  sc::Calc_Sxtal_StrFac_By_Phase(1, Slot(k), 1, ph.Nsym, ph.Nat, 0, ph.Cen, {r.h[0], r.h[1], r.h[2]}, Q_Of(r),
                                 r.s2, f2);
  return f2;
}

double Top(const Model& m) {
  double t = 0.0;
  for (const Refl& r : m.refls)
    for (double v : r.v) t = std::max(t, v);
  return t;
}

void Set_Pops(const std::array<float, 4>& p) {
  Magnetic_Domain_Set& d = MagDom(1);
  d.Dom_Pop[0] = {p[0], p[2]};
  d.Dom_Pop[1] = {p[1], p[3]};
}

TEST(Sxtal_Magnetic_By_Phase, DomainSumsAndChiralityMixturesEqualTheSupercellSums) {
  struct Case {
    const char* model;
    bool domains, chiral;
    std::array<float, 4> w;  // weights of domain 1, 2, and of the opposite senses of 1, 2
  };
  const Case cases[] = {
      {"AFM", true, false, {0.7f, 0.3f, 0.0f, 0.0f}},
      {"SPIRAL", true, false, {0.7f, 0.3f, 0.0f, 0.0f}},
      {"SPIRAL", true, true, {0.4f, 0.2f, 0.3f, 0.1f}},
      {"SPIRAL", false, false, {0.7f, 0.0f, 0.3f, 0.0f}},  // Chir_frac 0.3
      {"SPIRAL", false, false, {1.0f, 0.0f, 0.0f, 0.0f}},  // Chir_frac 0: the plain value
  };
  for (const Case& c : cases) {
    const Model m = Read(c.model);
    Load(m, 1, c.domains, c.chiral);
    if (c.domains) {
      Set_Pops(c.w);
    } else {
      Phase(1).Chirality_Flag = true;
      Phase_Value(1, 39, 1) = c.w[2];
    }
    const double top = Top(m);
    for (std::size_t k = 0; k < m.refls.size(); ++k) {
      const Refl& r = m.refls[k];
      double expected = 0.0;
      for (std::size_t i = 0; i < r.v.size(); ++i) expected += c.w[i] * r.v[i];
      const float f2 = F2(m, k);
      EXPECT_NEAR(f2, expected, 1e-5 * top) << c.model << " weights " << c.w[0] << " reflection " << k + 1;
      EXPECT_EQ(sf::Magnetic_Part(Slot(k), 1), f2);
    }
  }
}

TEST(Sxtal_Magnetic_By_Phase, PopulationAndChiralityFractionDerivatives) {
  const Model m = Read("SPIRAL");
  // Chirality domains: all four codes, each measured against C(2).
  Load(m, 1, true, true);
  Set_Pops({0.4f, 0.2f, 0.3f, 0.1f});
  Magnetic_Domain_Set& d = MagDom(1);
  const std::array<std::array<int32_t, 2>, 2> no = {{{1, 3}, {2, 4}}};
  for (std::size_t e = 0; e < 2; ++e)
    for (std::size_t c = 0; c < 2; ++c) {
      d.Dom_Pop_Param[e][c] = no[e][c];
      d.Dom_Pop_Code[e][c] = 1.0f;
    }
  d.Dom_Pop_Code[0][1] = -1.0f;  // a negative multiplier reaches the derivative
  Pcr.NREFPAR = 4;
  const double top = Top(m);
  for (std::size_t k = 0; k < m.refls.size(); ++k) {
    const std::vector<double>& v = m.refls[k].v;  // M1, M2, C1, C2
    (void)F2(m, k);
    EXPECT_NEAR(Arr.DERIV(1), v[0] - v[3], 1e-5 * top) << k;
    EXPECT_NEAR(Arr.DERIV(2), v[1] - v[3], 1e-5 * top) << k;
    EXPECT_NEAR(Arr.DERIV(3), -(v[2] - v[3]), 1e-5 * top) << k;
    EXPECT_NEAR(Arr.DERIV(4), 0.0, 1e-5 * top) << k;
  }
  // Without chirality domains the last population is the dependent one.
  Load(m, 1, true, false);
  Set_Pops({0.7f, 0.3f, 0.0f, 0.0f});
  MagDom(1).Dom_Pop_Param[0][0] = 1;
  MagDom(1).Dom_Pop_Code[0][0] = 1.0f;
  Pcr.NREFPAR = 1;
  for (std::size_t k = 0; k < m.refls.size(); ++k) {
    (void)F2(m, k);
    EXPECT_NEAR(Arr.DERIV(1), m.refls[k].v[0] - m.refls[k].v[1], 1e-5 * top) << k;
  }
  // Chir_frac: B - A, also at 0.
  for (const float x : {0.0f, 0.3f}) {
    Load(m, 1, false, false);
    Phase(1).Chirality_Flag = true;
    Phase_Value(1, 39, 1) = x;
    Phase_Param_No(1, 39, 1) = 1;
    Phase_Code(1, 39, 1) = 1.0f;
    Pcr.NREFPAR = 1;
    for (std::size_t k = 0; k < m.refls.size(); ++k) {
      (void)F2(m, k);
      EXPECT_NEAR(Arr.DERIV(1), m.refls[k].v[2] - m.refls[k].v[0], 1e-5 * top) << x << " " << k;
    }
  }
}

// Refines one column of one atom and compares DERIV(1) with the central
// difference of F2 over it.
void Check_Atom_Derivative(const Model& m, int32_t atom, int32_t col, float step, const std::string& what) {
  Atom_Params& at = Atom(atom);
  const std::size_t c = static_cast<std::size_t>(col - 1);
  const double top = Top(m);
  for (std::size_t k = 0; k < m.refls.size(); ++k) {
    at.Param_No[c] = 1;
    at.Code[c] = 1.0f;
    Pcr.NREFPAR = 1;
    sf::Clear_Moments_Ready();
    (void)F2(m, k);
    const float analytic = Arr.DERIV(1);
    at.Param_No[c] = 0;
    Pcr.NREFPAR = 0;
    const float v0 = at.Value[c];
    at.Value[c] = v0 + step;
    sf::Clear_Moments_Ready();
    const float up = F2(m, k);
    at.Value[c] = v0 - step;
    sf::Clear_Moments_Ready();
    const float down = F2(m, k);
    at.Value[c] = v0;
    sf::Clear_Moments_Ready();
    EXPECT_NEAR(analytic, (up - down) / (2.0f * step), 3e-3 * top) << what << " column " << col << " " << k;
  }
}

TEST(Sxtal_Magnetic_By_Phase, AtomDerivativesOfMixedValuesEqualCentralDifferences) {
  const Model afm = Read("AFM");
  Load(afm, 1, true, false);
  Set_Pops({0.7f, 0.3f, 0.0f, 0.0f});
  Check_Atom_Derivative(afm, 1, 6, 0.01f, "AFM domains Rx");
  Check_Atom_Derivative(afm, 2, 3, 0.001f, "AFM domains z");
  const Model sp = Read("SPIRAL");
  Load(sp, 1, true, true);
  Set_Pops({0.4f, 0.2f, 0.3f, 0.1f});
  Check_Atom_Derivative(sp, 2, 12, 0.001f, "chirality domains MagPh");
  Check_Atom_Derivative(sp, 1, 10, 0.01f, "chirality domains Iy");
  Load(sp, 1, false, false);
  Phase(1).Chirality_Flag = true;
  Phase_Value(1, 39, 1) = 0.3f;
  Check_Atom_Derivative(sp, 2, 8, 0.01f, "chirality mixture Rz");
}

TEST(Sxtal_Magnetic_By_Phase, CrystalAndMagneticNuclearReflections) {
  // Jbt 10 without vectors: the crystal part when the selector is
  // positive, always the magnetic part over the domains.
  const Model m = Read("AFM");
  Load(m, 10, true, false);
  Set_Pops({0.7f, 0.3f, 0.0f, 0.0f});
  for (int32_t a = 1; a <= 2; ++a) Atom_Species(a, 1, 1) = 0;
  const double top = Top(m);
  for (std::size_t k = 0; k < m.refls.size(); ++k) {
    const int32_t slot = Slot(k);
    const Refl& r = m.refls[k];
    Arr.ICOD(slot, 1) = -1;
    const float magnetic = F2(m, k);
    EXPECT_NEAR(magnetic, 0.7 * r.v[0] + 0.3 * r.v[1], 1e-5 * top) << k;
    Arr.ICOD(slot, 1) = 1;
    float nuclear = 0.0f;
    sf::Calc_StrFac_Crystal(1, slot, 1, 1, 2, 0, 1, Q_Of(r), r.s2, nuclear);
    EXPECT_FLOAT_EQ(F2(m, k), nuclear + magnetic) << k;
    EXPECT_EQ(sf::Magnetic_Part(slot, 1), magnetic);
  }
}

// The model's magnetic matrix written as basis functions of one
// representation: functions 1-3 the axes (real coefficients C1-C3 = R),
// 4-6 the axes as imaginary parts (C4-C6 = I), so that the basis kernel
// must give what the operator kernel gives.
void As_Basis() {
  Phase_Control& ph = Phase(1);
  ph.Isy = -2;
  ph.Ireps = 1;
  ph.N_Bas = 6;
  ph.Ri_Indicator = {};
  Basr.assign(Basis_Table_Size, Vec3R{});
  Basi.assign(Basis_Table_Size, Vec3R{});
  for (std::size_t i = 0; i < 3; ++i) {
    Basr[Basis_Index(1, static_cast<int32_t>(i) + 1, 1)][i] = 1.0f;
    Basi[Basis_Index(1, static_cast<int32_t>(i) + 4, 1)][i] = 1.0f;
  }
  sf::Clear_Moments_Ready();
}

// FF of every slot after the simulation of pattern 1 (Cry 4).
std::vector<float> Simulated(const Model& m) {
  Pcr.ICRYG = 4;
  sc::Simulate_Sxtal_Intensities(1);
  Pcr.ICRYG = 0;
  std::vector<float> ff;
  for (std::size_t k = 0; k < m.refls.size(); ++k) {
    EXPECT_EQ(Arr.FOBS(Slot(k), 1), 1.0f) << "the simulation leaves the observations alone";
    EXPECT_EQ(Arr.CORR(Slot(k), 1), 1.0f);
    ff.push_back(Arr.FF(Slot(k), 1));
  }
  return ff;
}

// Domain sums and chirality mixtures of the refinement and of the
// simulation, by the operator and the basis-function kernels, against the
// supercell sums; the simulation must give the refinement's values.
TEST(Sxtal_Magnetic_By_Phase, SimulationAndBasisFunctionsGiveTheSupercellSums) {
  struct Case {
    const char* model;
    bool domains, chiral, basis;
    std::array<float, 4> w;
  };
  const Case cases[] = {
      {"AFM", true, false, false, {0.7f, 0.3f, 0.0f, 0.0f}},
      {"AFM", true, false, true, {0.7f, 0.3f, 0.0f, 0.0f}},
      {"SPIRAL", true, true, false, {0.4f, 0.2f, 0.3f, 0.1f}},
      {"SPIRAL", true, true, true, {0.4f, 0.2f, 0.3f, 0.1f}},
      {"SPIRAL", false, false, true, {0.7f, 0.0f, 0.3f, 0.0f}},
      {"SPIRAL", false, false, false, {0.7f, 0.0f, 0.3f, 0.0f}},
  };
  for (const Case& c : cases) {
    const Model m = Read(c.model);
    Load(m, 1, c.domains, c.chiral);
    if (c.domains) {
      Set_Pops(c.w);
    } else {
      Phase(1).Chirality_Flag = true;
      Phase_Value(1, 39, 1) = c.w[2];
    }
    if (c.basis) As_Basis();
    const double top = Top(m);
    std::vector<float> refined;
    for (std::size_t k = 0; k < m.refls.size(); ++k) {
      const Refl& r = m.refls[k];
      double expected = 0.0;
      for (std::size_t i = 0; i < r.v.size(); ++i) expected += c.w[i] * r.v[i];
      refined.push_back(F2(m, k));
      EXPECT_NEAR(refined.back(), expected, 1e-5 * top)
          << c.model << (c.basis ? " basis" : " operators") << " reflection " << k + 1;
    }
    const std::vector<float> simulated = Simulated(m);
    for (std::size_t k = 0; k < m.refls.size(); ++k) {
      EXPECT_NEAR(simulated[k], refined[k], 1e-6 * top) << c.model << " simulated " << k + 1;
      EXPECT_EQ(sf::Magnetic_Part(Slot(k), 1), simulated[k]);
    }
    Basr.clear();
    Basi.clear();
  }
}

// A nuclear and magnetic mode phase without modes: the moments and
// positions of its atoms, summed over the domains in one pass of its
// magnetic group (here the identity alone).
TEST(Sxtal_Magnetic_By_Phase, NuclearAndMagneticModePhasesSumTheirDomains) {
  const Model m = Read("AFM");
  Load(m, -6, true, false);
  Set_Pops({0.7f, 0.3f, 0.0f, 0.0f});
  Phase_Control& ph = Phase(1);
  ph.Isy = 2;
  ph.Mag_Spg = vdl::magnetic::Magnetic_Space_Group_Type{};
  ph.Mag_Spg.Multip = 1;
  ph.Mag_Spg.Sym_Ops.push_back(ph.Spg.Operators[0]);
  vdl::magnetic::Mag_Sym_Op identity;
  identity.Rotation = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  identity.Time_Inversion = 1.0f;
  ph.Mag_Spg.Mag_Ops.push_back(identity);
  ph.Mag_Only = true;
  sf::Clear_Mode_Positions();
  const double top = Top(m);
  for (std::size_t k = 0; k < m.refls.size(); ++k) {
    Arr.IHKL(Slot(k), 1) = 2;  // both parts of the pass
    sf::Magnetic_Part(Slot(k), 1) = -1.0f;
    const Refl& r = m.refls[k];
    EXPECT_NEAR(F2(m, k), 0.7 * r.v[0] + 0.3 * r.v[1], 1e-5 * top) << k;
    EXPECT_EQ(sf::Magnetic_Part(Slot(k), 1), -1.0f) << "the mode phase keeps no magnetic part";
  }
  // The simulation takes both parts as the refinement does.
  const std::vector<float> simulated = Simulated(m);
  for (std::size_t k = 0; k < m.refls.size(); ++k)
    EXPECT_NEAR(simulated[k], 0.7 * m.refls[k].v[0] + 0.3 * m.refls[k].v[1], 1e-5 * top) << k;
}

// The first cycle's trace of the domains in the job's _mdom.hkl file: h,
// the sum, the domains and their opposite senses.
TEST(Sxtal_Magnetic_By_Phase, DomainTraceOfTheFirstCycle) {
  const Model m = Read("SPIRAL");
  Load(m, 1, true, true);
  Set_Pops({0.4f, 0.2f, 0.3f, 0.1f});
  Pcr_Pat(1) = Pcr_Pattern{};
  Pcr_Pat(1).JLKH = 10;
  const std::string file = ::testing::TempDir() + std::to_string(::getpid()) + "_sxtal_trace_mdom.hkl";
  records::Open_Options o;
  o.status = records::Open_Status::Replace;
  o.action = records::Open_Action::Read_Write;
  ASSERT_EQ(records::Open(30, file, o), 0);
  sf::Start_Kernel_Cycle(1);
  (void)F2(m, 0);
  (void)F2(m, 1);
  sf::Start_Kernel_Cycle(2);  // later cycles write nothing
  (void)F2(m, 2);
  sf::Start_Kernel_Cycle(1);
  Pcr_Pat(1).JLKH = 0;  // nor does a pattern without the switch
  (void)F2(m, 2);
  records::Close(30);
  std::ifstream in(file);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  ASSERT_EQ(lines.size(), 2u);
  for (std::size_t k = 0; k < 2; ++k) {
    const Refl& r = m.refls[k];
    const vdl::math3d::Vec3<float> q = Q_Of(r);
    const double total = 0.4 * r.v[0] + 0.2 * r.v[1] + 0.3 * r.v[2] + 0.1 * r.v[3];
    const std::vector<std::string> f = records::Write_Formatted(
        "(3f7.2,48f10.4)",
        {q[0], q[1], q[2], static_cast<float>(total), static_cast<float>(r.v[0]), static_cast<float>(r.v[1]),
         static_cast<float>(r.v[2]), static_cast<float>(r.v[3])});
    ASSERT_EQ(lines[k].size(), 21u + 50u) << lines[k];
    EXPECT_EQ(lines[k].substr(0, 21), f[0].substr(0, 21));
    // The values agree to the last digit but one (single precision sums).
    std::istringstream got(lines[k].substr(21)), want(f[0].substr(21));
    for (int i = 0; i < 5; ++i) {
      double a = 0.0, b = 0.0;
      got >> a;
      want >> b;
      EXPECT_NEAR(a, b, 2e-4 + 1e-6 * std::abs(b)) << lines[k];
    }
  }
}

}  // namespace
