// Magnetic single-crystal reflections by phase kind against brute-force
// supercell sums of two tetragonal structures and their 90 degree domains
// (tools/single_crystal/magnetic_domains_oracle.py): domain sums with and
// without chirality domains, the chirality mixture, the population and
// chirality-fraction derivatives, and the atom derivatives of the mixed
// values against central differences.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "cell/metrics.hpp"
#include "run_state/arrays.hpp"
#include "run_state/run_messages.hpp"
#include "run_state/run_state.hpp"
#include "single_crystal/by_phase.hpp"
#include "structure_factors/crystal_kernel.hpp"
#include "structure_factors/magnetic_kernel.hpp"
#include "structure_factors/phase_kernels.hpp"
#include "symmetry/builder.hpp"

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

struct Stopped {};
std::vector<std::string> Messages;

TEST(Sxtal_Magnetic_By_Phase, BasisFunctionPhasesAreRefusedByName) {
  const Model m = Read("AFM");
  Load(m, 1, false, false);
  Phase(1).Isy = -2;
  const Message_Routine print = Print_Message;
  const Stop_Routine stop = Stop_Run;
  Print_Message = [](std::string_view t) { Messages.emplace_back(t); };
  Stop_Run = [](int) { throw Stopped{}; };
  Messages.clear();
  EXPECT_THROW(F2(m, 0), Stopped);
  Print_Message = print;
  Stop_Run = stop;
  ASSERT_EQ(Messages.size(), 1u);
  EXPECT_EQ(
      Messages[0],
      " Structure factors of basis-function magnetic phases (phase 1, Isy = -2) for single-crystal data: "
      "not yet supported");
}

}  // namespace
