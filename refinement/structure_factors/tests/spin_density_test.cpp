// The spin-density structure factor: d orbitals on a 4-fold site and in
// general positions against a direct quadrature of the symmetrised density
// (cctbx operators, scipy), and a table of single atoms (analytic form
// factors, species that take no part, centric and centred groups).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ff_species.hpp"
#include "qd/run_state/run_state.hpp"
#include "qd/structure_factors/ff_models.hpp"
#include "qd/structure_factors/mode_kernel.hpp"
#include "qd/structure_factors/spin_density.hpp"
#include "run_arrays.hpp"
#include "vdl/cell/metrics.hpp"
#include "vdl/messages/recording.hpp"
#include "vdl/reflections/reflection_queries.hpp"
#include "vdl/symmetry/builder.hpp"

namespace {

using namespace qd;
using namespace qd::structure_factors;

// Keeps the phase, its atoms and Ff_Objects in the global run state, so the order of calls
// matters: Load_Phase resets phase 1 and its atom count, Add_Atom then appends atoms from number 1
// on, and Point evaluates whatever is loaded at that moment.
class Spin_Density_Test : public ::testing::Test {
 protected:
  void SetUp() override {
    vdl::messages::Start_Recording();
    sf_arrays::Small_Run_Arrays();
    Ff_Objects.clear();
    Start_Kernel_Cycle(1);
  }
  void TearDown() override { Ff_Objects.clear(); }

  static Phase_Control& Load_Phase(const std::string& symbol, const Vec3R& cell, const Vec3R& angles) {
    Phase_Control& ph = Phase(1);
    ph = Phase_Control{};
    vdl::symmetry::Set_SpaceGroup(symbol, ph.Spg);
    vdl::cell::Set_Crystal_Cell(cell, angles, ph.Cell);
    ph.Nsym = ph.Spg.Num_Reduced_Ops;
    ph.Cen = ph.Spg.Centrosymmetry_Code == 2 ? 2 : 1;
    ph.Nat = 0;
    return ph;
  }

  // A new atom of phase 1: position, Biso, occupancy, word and nuclear
  // species.
  static Atom_Params& Add_Atom(const std::string& word, const Vec3R& xyz, float biso, int32_t species) {
    // Atom numbers are 1-based: the first call after Load_Phase raises Nat from 0 to 1 and fills
    // Atom(1).
    const int32_t i = ++Phase(1).Nat;
    Atom_Params& a = Atom(i);
    a = Atom_Params{};
    a.Atom_Type = word;
    a.Value[0] = xyz[0];
    a.Value[1] = xyz[1];
    a.Value[2] = xyz[2];
    a.Value[3] = biso;
    a.Value[4] = 1.0f;
    // Slot 1 is the nuclear species and slot 2 the magnetic one, which starts at 0; a test that
    // needs a magnetic table sets it afterwards.
    Atom_Species(i, 1, 1) = species;
    Atom_Species(i, 2, 1) = 0;
    return a;
  }

  static std::array<float, 2> Point(const Vec3F& h, float s2, std::array<float, 2>* ab = nullptr) {
    const Phase_Control& ph = Phase(1);
    // The amplitude starts at -1, a value no amplitude can have, so one left unwritten would fail
    // the comparisons.
    std::array<float, 2> r{-1.0f, -1.0f};
    Calc_Spin_Density_Point(1, 1, ph.Nsym, ph.Nat, 0, ph.Cen, h, s2, r, ab);
    return r;
  }
};

// The data file is a sequence of tagged lines: a case line starts a new phase, the atom lines
// after it add to that phase, and each refl line is evaluated at once with the atoms read so far.
TEST_F(Spin_Density_Test, OrbitalAtomsEqualTheQuadratureOfTheSymmetrisedDensity) {
  std::ifstream in(QS_TEST_DATA "/spin_density_quadrature.txt");
  ASSERT_TRUE(in.good());
  int32_t cases = 0, refls = 0;
  for (std::string line; std::getline(in, line);) {
    std::istringstream is(line);
    std::string tag;
    is >> tag;
    if (tag == "case") {
      std::string symbol;
      float a = 0.0f, c = 0.0f;
      is >> symbol >> a >> c;
      // The symbol is read as one word, so its blanks are written as underscores: "P_4" becomes "P
      // 4".
      for (char& ch : symbol)
        if (ch == '_') ch = ' ';
      Load_Phase(symbol, {a, a, c}, {90.0f, 90.0f, 90.0f});
      // Atom numbers restart with the phase and Spc counts from 1 in this list, so the objects of
      // the previous case must go.
      Ff_Objects.clear();
      ++cases;
    } else if (tag == "atom") {
      std::string word;
      Vec3R xyz{};
      float biso = 0.0f;
      int32_t selector = 0;
      is >> word >> xyz[0] >> xyz[1] >> xyz[2] >> biso >> selector;
      Ff_Object f;
      f.Ff_Exponents = {0, selector, 0, 0, 0, 0};
      for (auto& row : f.Local_Frame_Matrix)
        for (float& v : row) is >> v;
      Ff_Objects.push_back(f);
      Atom_Params& at = Add_Atom(word, xyz, biso, -1);
      // Spc is the 1-based position in Ff_Objects: after the first push_back the size is 1 and the
      // atom points at element 0.
      at.Spc = static_cast<int32_t>(Ff_Objects.size());
      for (int32_t j = 1; j <= 11; ++j) is >> Ff_Param(Phase(1).Nat, j);
    } else if (tag == "refl") {
      Vec3F h{};
      float s2 = 0.0f;
      double want_a = 0.0, want_b = 0.0;
      is >> h[0] >> h[1] >> h[2] >> s2 >> want_a >> want_b;
      std::array<float, 2> ab{};
      const std::array<float, 2> r = Point(h, s2, &ab);
      const std::string what = Phase(1).Spg_Symbol + " " + line;
      EXPECT_NEAR(ab[0], want_a, 2.0e-5) << what;
      EXPECT_NEAR(ab[1], want_b, 2.0e-5) << what;
      EXPECT_NEAR(r[0], std::hypot(want_a, want_b), 2.0e-5) << what;
      // These two tie the phase to A and B. Multiplying by the amplitude keeps the check
      // meaningful when it is near zero and the angle itself is ill-defined.
      EXPECT_NEAR(std::cos(r[1]) * r[0], ab[0], 1.0e-5f) << what;
      EXPECT_NEAR(std::sin(r[1]) * r[0], ab[1], 1.0e-5f) << what;
      ++refls;
    }
  }
  // Without these counts an empty or shortened data file would pass, since no comparison would
  // run.
  EXPECT_EQ(cases, 2);
  EXPECT_EQ(refls, 7);
}

// One atom at a time, the Fe3+ <j0> and <j2> tables as species 1: the analytic
// form factor 0.269542 Occ exp(-Biso s2) (P1 <j0> + P2 <j2>) times the sum
// over the images and the centring; atoms of positive species, of other
// words, and model atoms without a negative species give nothing.
TEST_F(Spin_Density_Test, SingleAtomsByWordSpeciesAndGroup) {
  ASSERT_EQ(sf_species::Table_Species("FE3", 1), 1);
  const auto& coef = Scatt(1, 1).Scat_Table_Value;
  std::array<float, 7> j0{}, j2{};
  std::copy(coef.begin(), coef.begin() + 7, j0.begin());
  std::copy(coef.begin() + 7, coef.begin() + 14, j2.begin());
  // Three Gaussians and a constant, seven coefficients a table; the extra factor s2 of <j2> is
  // applied where g is formed.
  const auto table = [](const std::array<float, 7>& c, double s2) {
    return c[0] * std::exp(-c[1] * s2) + c[2] * std::exp(-c[3] * s2) + c[4] * std::exp(-c[5] * s2) + c[6];
  };
  constexpr double Two_Pi = 6.283185307179586;
  struct Case {
    const char* group;
    const char* word;
    int32_t species, magnetic;
    Vec3R xyz;
    float biso, p2;
    double images;  // the sum over the images and centring, for the acentric phase its real part
    double phase;   // the expected phase
  };
  const Vec3F h = {1.0f, 2.0f, -1.0f};
  const Vec3R x = {0.13f, 0.27f, 0.31f};
  // The sum is 0.36 of a turn, so hx is about 2.262 and its cosine about -0.637. The centric rows
  // thus expect a real part of about -1.275 (P) and -2.550 (I), which shows as a positive
  // amplitude with phase pi.
  const double hx = Two_Pi * (0.13 + 2 * 0.27 - 0.31);
  const Case cases[] = {
      {"P 1", "MPOL", -2, -1, {0.0f, 0.0f, 0.0f}, 0.0f, 0.0f, 1.0, 0.0},
      {"P 1", "MPOL", 0, -1, {0.0f, 0.0f, 0.0f}, 0.9f, 0.4f, 1.0, 0.0},
      {"P 1", "MPOL", 0, -1, x, 0.5f, 0.0f, 1.0, std::fmod(hx + 10 * Two_Pi, Two_Pi)},
      {"P -1", "MPOL", 0, -1, x, 0.5f, 0.0f, 2.0 * std::cos(hx), std::cos(hx) < 0 ? 3.1415927 : 0.0},
      {"I -1", "MPOL", 0, -1, x, 0.5f, 0.0f, 4.0 * std::cos(hx), std::cos(hx) < 0 ? 3.1415927 : 0.0},
      {"P 1", "MPOL", 3, -1, {0.0f, 0.0f, 0.0f}, 0.0f, 0.0f, 0.0, 0.0},
      {"P 1", "MPOL", 0, 0, {0.0f, 0.0f, 0.0f}, 0.0f, 0.0f, 0.0, 0.0},
      {"P 1", "FE3+", -1, -1, {0.0f, 0.0f, 0.0f}, 0.0f, 0.0f, 0.0, 0.0},
      {"P 1", "mpol", 0, -1, {0.0f, 0.0f, 0.0f}, 0.0f, 0.0f, 0.0, 0.0},
      {"P 1", "QUAD", 0, -1, {0.0f, 0.0f, 0.0f}, 0.0f, 0.0f, 0.0, 0.0},
      {"P 1", "QUAD", 2, -1, {0.0f, 0.0f, 0.0f}, 0.0f, 0.0f, 0.0, 0.0},
  };
  for (const Case& c : cases) {
    const Phase_Control& ph = Load_Phase(c.group, {5.1f, 6.3f, 7.2f}, {90.0f, 97.0f, 90.0f});
    const float s = vdl::reflections::Get_Hkl_S_R({h[0], h[1], h[2]}, ph.Cell), s2 = s * s;
    Atom_Params& a = Add_Atom(c.word, c.xyz, c.biso, c.species);
    a.Value[4] = 0.8f;
    Atom_Species(1, 2, 1) = c.magnetic;
    Ff_Param(1, 1) = 1.0f;
    Ff_Param(1, 2) = c.p2;
    // A QUAD atom with a model record and a hydrogen-like 3d density.
    Ff_Objects.assign(1, Ff_Object{});
    Ff_Objects[0].Ff_Exponents = {0, 3, 0, 0, 0, 0};
    Ff_Objects[0].Local_Frame_Matrix = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    a.Spc = 1;
    const double g = 0.26954200863838196 * 0.8 * std::exp(-c.biso * static_cast<double>(s2)) *
                     (table(j0, s2) + c.p2 * s2 * table(j2, s2));
    std::array<float, 2> ab{};
    const std::array<float, 2> r = Point(h, s2, &ab);
    const std::string what = std::string(c.group) + " " + c.word + " species " + std::to_string(c.species) +
                             " magnetic " + std::to_string(c.magnetic);
    const double size = g * std::abs(c.images);
    EXPECT_NEAR(r[0], size, 2.0e-6 * (1.0 + size)) << what;
    // A zero amplitude has no defined phase, so the rows that expect nothing end here.
    if (size == 0.0) continue;
    EXPECT_NEAR(r[1], c.phase, 2.0e-5) << what;
    EXPECT_GE(r[1], 0.0f) << what;
    // With a centre, x and -x carry opposite sines, so B must be exactly zero, not just zero to
    // rounding.
    if (ph.Cen == 2) {
      EXPECT_EQ(ab[1], 0.0f) << what;
    }
  }
}

// A phase without atoms gives zero.
TEST_F(Spin_Density_Test, NoAtoms) {
  Load_Phase("P 1", {4.0f, 4.0f, 4.0f}, {90.0f, 90.0f, 90.0f});
  // Both outputs start away from zero, ab at 9 here and the amplitude and phase at -1 in Point, so
  // the zeros must come from the call.
  std::array<float, 2> ab{9.0f, 9.0f};
  const std::array<float, 2> r = Point({1.0f, 0.0f, 0.0f}, 0.02f, &ab);
  EXPECT_EQ(r, (std::array<float, 2>{0.0f, 0.0f}));
  EXPECT_EQ(ab, (std::array<float, 2>{0.0f, 0.0f}));
}

}  // namespace
