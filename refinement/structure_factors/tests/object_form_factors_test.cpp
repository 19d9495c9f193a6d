// Form factors of shaped objects against scipy quadratures of their bodies'
// transforms (random directions, along and across the box and cylinder
// axes), their limits, the listing of the shapes, and every derivative
// against central differences, alone and inside the crystal kernel.
#include "qd/structure_factors/object_form_factors.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/records/records.hpp"
#include "platform/records/testing/scratch_dir.hpp"
#include "qd/run_state/run_state.hpp"
#include "qd/structure_factors/crystal_kernel.hpp"
#include "qd/structure_factors/scatt_coeffs.hpp"
#include "sf_fixture.hpp"
#include "vdl/cell/metrics.hpp"
#include "vdl/messages/recording.hpp"

namespace {

using namespace qd;
using qd::structure_factors::Calc_Object_Form_Factor;
using qd::structure_factors::Column_Derivs;
using qd::structure_factors::Start_Object_Cycle;
using V3 = vdl::math3d::Vec3<float>;

struct Quadrature_Case {
  std::string word;
  V3 cell{}, angles{90.0f, 90.0f, 90.0f}, h{};
  std::array<float, 13> p{};
  double f = 0.0;
};

// The orthogonal-cell records ("case") and the triclinic ones ("oblique",
// with the cell's angles).
std::vector<Quadrature_Case> Read_Cases() {
  std::ifstream in(QS_TEST_DATA "/object_quadrature.txt");
  std::vector<Quadrature_Case> out;
  std::string line;
  while (std::getline(in, line)) {
    const bool oblique = line.rfind("oblique", 0) == 0;
    if (line.rfind("case", 0) != 0 && !oblique) continue;
    std::istringstream is(line.substr(oblique ? 7 : 4));
    Quadrature_Case c;
    is >> c.word;
    for (float& x : c.cell) is >> x;
    if (oblique)
      for (float& x : c.angles) is >> x;
    for (float& x : c.h) is >> x;
    for (float& x : c.p) is >> x;
    is >> c.f;
    out.push_back(c);
  }
  return out;
}

std::string Listing_File() { return fixture::Scratch_Dir() + "/object_listing.out"; }

class Object_Test : public ::testing::Test {
 protected:
  void SetUp() override {
    Fresh_Run_State();
    vdl::messages::Start_Recording();
    Phase_Pat(1, 1).Jtyp = 1;
    Scatt(1, 1).Scat_Val1 = 1.0f;  // a neutron species of length 1
    records::Close(structure_factors::Listing_Unit);
    records::Open(structure_factors::Listing_Unit, Listing_File());
  }
  void TearDown() override { records::Close(structure_factors::Listing_Unit); }

  // Atom 1 as object word with parameters p in the cell.
  static void Object(const std::string& word, const std::array<float, 13>& p, const V3& cell,
                     const V3& angles = {90.0f, 90.0f, 90.0f}) {
    vdl::cell::Set_Crystal_Cell(cell, angles, Phase(1).Cell);
    Atom(1) = Atom_Params{};
    Atom(1).Atom_Type = word;
    Atom(1).Atom_Label = "Ob1";
    for (std::size_t j = 0; j < 13; ++j) Atom_Value(1, 19 + static_cast<int32_t>(j)) = p[j];
    Atom_Species(1, 1, 1) = -1;
  }

  static float S2(const V3& h, const V3& cell) {
    float s = 0.0f;
    for (std::size_t i = 0; i < 3; ++i) s += (h[i] / cell[i]) * (h[i] / cell[i]);
    return 0.25f * s;
  }

  static float F(const V3& h, float s2, Column_Derivs* dfr = nullptr, Column_Derivs* dfi = nullptr,
                 float* fi_out = nullptr) {
    Start_Object_Cycle(0);
    float fr = 0.0f, fi = 0.0f;
    Calc_Object_Form_Factor(1, 1, -1, 1, s2, h, fr, fi, dfr, dfi);
    if (fi_out) *fi_out = fi;
    return fr;
  }
};

// (sin theta / lambda)^2 of h in the cell of atom 1's phase.
float Cell_S2(const V3& h) {
  const Mat3R& g = Phase(1).Cell.GR;
  float s = 0.0f;
  for (std::size_t i = 0; i < 3; ++i)
    for (std::size_t j = 0; j < 3; ++j) s += h[i] * g[i][j] * h[j];
  return 0.25f * s;
}

// In the oblique cells the shapes see the scattering vector in the
// Cartesian frame of the cell (B h), not the cell's indices turned by its
// direct matrix.
TEST_F(Object_Test, ShapesEqualQuadraturesOfTheirBodies) {
  const std::vector<Quadrature_Case> cases = Read_Cases();
  ASSERT_EQ(cases.size(), 38u);
  for (const Quadrature_Case& c : cases) {
    Object(c.word, c.p, c.cell, c.angles);
    const float f = F(c.h, Cell_S2(c.h));
    const double scale = c.word == "SPHS" || c.word == "SPHE" ? std::abs(c.p[1]) : 1.0;
    EXPECT_NEAR(f, c.f, 2e-5 * std::abs(c.f) + 2e-5 * scale + 1e-5)
        << c.word << " h " << c.h[0] << " " << c.h[1] << " " << c.h[2] << " gamma " << c.angles[2];
  }
}

TEST_F(Object_Test, LimitsAndWordsWithoutAShape) {
  const V3 cell{6.0f, 6.0f, 6.0f};
  // An ellipsoid of axial ratio 1 is the homogeneous sphere times its volume.
  for (const V3& h : {V3{0.0f, 0.0f, 0.0f}, V3{0.3f, 0.1f, 0.7f}, V3{2.0f, 1.0f, 0.5f}}) {
    Object("ELLI", {1.7f, 0, 0, 1.0f, 0, 0, 0, 0.3f, 0.2f, 0.1f, 1.0f, 0, 0}, cell);
    const float elli = F(h, S2(h, cell));
    Object("SPHE", {1.7f, 1.0f, 1.0f}, cell);
    const float sphe = F(h, S2(h, cell));
    EXPECT_NEAR(elli, 4.18879f * 1.7f * 1.7f * 1.7f * sphe, 1e-4f * 20.6f);
  }
  // Towards q = 0 the box and the cylinder give their volumes.
  Object("PARA", {1.0f, 2.0f, 0.5f, 0, 0, 0, 0, 0.4f, 0.3f, 0.2f, 1.0f, 0, 0}, cell);
  EXPECT_NEAR(F({0, 0, 0}, 0.0f), 8.0f, 1e-5f);
  Object("CYLI", {0.0f, 1.5f, 2.0f, 0, 0, 0, 0, 0, 0, 0, 0.0f, 1.0f, 0}, cell);
  EXPECT_NEAR(F({1.0e-4f, 0, 0}, S2({1.0e-4f, 0, 0}, cell)), 3.1415927f * 1.5f * 1.5f * 2.0f, 1e-4f);
  // A graded sphere tends to A; the profile 3 and the form-factor models give 1.
  Object("SPHE", {2.0f, 0.7f, 2.0f}, cell);
  EXPECT_NEAR(F({1.0e-3f, 0, 0}, S2({1.0e-3f, 0, 0}, cell)), 0.7f, 1e-6f);
  Object("SPHE", {2.0f, 0.7f, 3.0f}, cell);
  EXPECT_EQ(F({1, 0, 0}, S2({1, 0, 0}, cell)), 1.0f);
  Pcr.NREFPAR = 1;
  for (const char* word : {"DIPO", "MULT"}) {
    Object(word, {2.0f, 0.7f}, cell);
    Atom_Param_No(1, 19) = 1;
    Column_Derivs dr{}, di{};
    dr.fill(5.0f);
    di.fill(5.0f);
    float fi = -1.0f;
    EXPECT_EQ(F({1, 0, 0}, 0.01f, &dr, &di, &fi), 1.0f);
    EXPECT_EQ(fi, 0.0f);
    for (std::size_t c = 0; c < 64; ++c) EXPECT_EQ(dr[c] + di[c], 0.0f);
  }
  // A shell of no radius.
  Object("SPHS", {0.0f, 2.0f}, cell);
  EXPECT_EQ(F({1, 1, 0}, S2({1, 1, 0}, cell)), 2.0f);
  // A shape far down the atom list has its working entry too.
  Atom(150) = Atom(1);
  Atom(150).Atom_Type = "PARA";
  for (int32_t j = 19; j <= 31; ++j) Atom_Value(150, j) = 0.0f;
  Atom_Value(150, 19) = Atom_Value(150, 20) = Atom_Value(150, 21) = 1.0f;
  Atom_Value(150, 29) = 1.0f;
  float fr = 0.0f, fi = 0.0f;
  Start_Object_Cycle(3);
  Calc_Object_Form_Factor(1, 1, -1, 150, 0.0f, {0, 0, 0}, fr, fi);
  EXPECT_FLOAT_EQ(fr, 8.0f);
}

// Every object parameter of every kind against central differences of Fr
// and Fi (the shapes through their angles too).
TEST_F(Object_Test, DerivativesEqualCentralDifferences) {
  struct Kind {
    std::string word;
    std::array<float, 13> p;
    std::vector<int32_t> params;
  };
  const std::vector<Kind> kinds = {
      {"ELLI",
       {1.9f, 1.2f, 0.6f, 1.3f, 0, 0, 0, 0.5f, 0.9f, -0.4f, 1.0f, -0.6f, 0.4f},
       {1, 2, 3, 4, 8, 9, 10, 11, 12, 13}},
      {"CYLI",
       {0.8f, 1.7f, 1.4f, 0, 0, 0, 0, -0.7f, 1.1f, 0.3f, -0.5f, 1.0f, 0},
       {1, 2, 3, 8, 9, 10, 11, 12}},
      {"PARA",
       {1.1f, 0.7f, 1.6f, 0.4f, 1.2f, 0.9f, 0, 0.2f, 0.7f, 1.3f, 1.0f, 0.5f, 0},
       {1, 2, 3, 4, 5, 6, 8, 9, 10, 11, 12}},
      {"SPHS", {3.2f, 1.4f}, {1, 2}},
      {"SPHE", {2.1f, 0.8f, 1.0f}, {1, 2}},
      {"SPHE", {2.1f, 0.8f, 2.0f}, {1, 2}},
      {"ANOM", {0.3f, 0.0f}, {1, 2}},
  };
  const V3 cell{5.0f, 6.0f, 7.0f};
  Pcr.NREFPAR = 1;
  for (const Kind& k : kinds) {
    for (const V3& h : {V3{1.3f, -0.7f, 0.9f}, V3{0.2f, 1.1f, -1.6f}}) {
      Object(k.word, k.p, cell);
      for (int32_t j : k.params) Atom_Param_No(1, 18 + j) = j;
      const float s2 = S2(h, cell);
      Column_Derivs dr{}, di{};
      F(h, s2, &dr, &di);
      for (int32_t j : k.params) {
        float& v = Atom_Value(1, 18 + j);
        const float v0 = v, step = 1.0e-3f;
        float fi_up = 0.0f, fi_down = 0.0f;
        v = v0 + step;
        const float up = F(h, s2, nullptr, nullptr, &fi_up);
        v = v0 - step;
        const float down = F(h, s2, nullptr, nullptr, &fi_down);
        v = v0;
        const float fd = (up - down) / (2.0f * step), fdi = (fi_up - fi_down) / (2.0f * step);
        const std::size_t c = static_cast<std::size_t>(17 + j);
        EXPECT_NEAR(dr[c], fd, 2e-3f * std::abs(fd) + 2e-3f) << k.word << " parameter " << j;
        EXPECT_NEAR(di[c], fdi, 2e-3f * std::abs(fdi) + 2e-3f) << k.word << " parameter " << j;
      }
    }
  }
}

TEST_F(Object_Test, ShapesAreDescribedOncePerCycle) {
  Object("CYLI", {0.8f, 1.7f, 1.4f, 0, 0, 0, 0, -0.7f, 1.1f, 0.3f, -0.5f, 1.0f, 0}, {5.0f, 5.0f, 5.0f});
  float fr = 0.0f, fi = 0.0f;
  Start_Object_Cycle(1);
  for (int i = 0; i < 3; ++i) Calc_Object_Form_Factor(1, 1, -1, 1, 0.01f, {1, 0, 0}, fr, fi);
  Start_Object_Cycle(2);
  Calc_Object_Form_Factor(1, 1, -1, 1, 0.01f, {1, 0, 0}, fr, fi);
  records::Close(structure_factors::Listing_Unit);
  std::ifstream in(Listing_File());
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  ASSERT_EQ(lines.size(), 20u);
  EXPECT_EQ(lines[1], std::string(33, ' ') + "Form factor option");
  EXPECT_EQ(lines[3], std::string(15, ' ') + std::string(52, '='));
  EXPECT_EQ(lines[6], " ==> Ob1        0.00000 0.00000 0.00000");
  EXPECT_EQ(lines[7], "         Rint.=  0.800   Rext.=  1.700   Height=  1.400");
  EXPECT_EQ(lines[8], "         Th.= 1.100   Phi=-0.700   Chi= 0.300");
  EXPECT_EQ(lines[9], "         D.Sh1=  -0.500   D.sh2=   1.000");
  EXPECT_EQ(lines[16], lines[6]);
}

// Object atoms inside the crystal kernel: F2 of a box and a shell in P 4
// and every object, position and angle derivative against central
// differences of F2, with code multipliers 1, -1 and 0.5.
TEST_F(Object_Test, CrystalKernelDerivativesThroughObjects) {
  sf_test::Structure s;
  s.symbol = "P 4";
  s.atoms = {{"O1", "PARA", {0.11f, 0.23f, 0.31f, 0.5f, 1.0f}, {}},
             {"Ni", "SPHS", {0.3f, 0.1f, 0.6f, 0.3f, 0.8f}, {}},
             {"Ni", "NI", {0.6f, 0.7f, 0.2f, 0.4f, 1.0f}, {}},
             {"Ni", "ANOM", {0.15f, 0.45f, 0.8f, 0.6f, 1.0f}, {}}};
  sf_test::Load(s, 1);
  ASSERT_EQ(Atom_Species(1, 1, 1), -1);
  ASSERT_EQ(Atom_Species(2, 1, 1), -2);
  vdl::cell::Set_Crystal_Cell({6.0f, 6.0f, 8.0f}, {90.0f, 90.0f, 90.0f}, Phase(1).Cell);
  const std::array<float, 13> box = {1.1f, 0.7f, 1.6f, 0.4f, 1.2f, 0.9f, 0, 0.2f, 0.7f, 1.3f, 1.0f, 0.5f, 0};
  for (std::size_t j = 0; j < 13; ++j) Atom_Value(1, 19 + static_cast<int32_t>(j)) = box[j];
  Atom_Value(2, 19) = 2.5f;
  Atom_Value(2, 20) = 1.5f;
  Atom_Value(4, 19) = 0.3f;  // f' of its own; f'' 0, refined from there
  Atom_Value(4, 20) = 0.0f;
  std::vector<std::pair<int32_t, int32_t>> refined;
  for (int32_t c : {1, 2, 3, 19, 20, 21, 22, 23, 24, 26, 27, 28, 29, 30}) refined.push_back({1, c});
  for (int32_t c : {3, 4, 5, 19, 20}) refined.push_back({2, c});
  for (int32_t c : {19, 20}) refined.push_back({4, c});
  const std::array<float, 3> mults = {1.0f, -1.0f, 0.5f};
  int32_t n = 0;
  for (auto [a, c] : refined) {
    Atom(a).N_t = 4;
    Atom_Param_No(a, c) = ++n;
    Atom_Code(a, c) = mults[static_cast<std::size_t>(n % 3)];
  }
  Pcr.NREFPAR = n;
  for (const V3& h : {V3{1, 2, 3}, V3{-2, 1, 1}}) {
    const float s2 = 0.25f * (h[0] * h[0] / 36.0f + h[1] * h[1] / 36.0f + h[2] * h[2] / 64.0f);
    for (int32_t p = 1; p <= n; ++p) Arr.DERIV(p) = 0.0f;
    Start_Object_Cycle(0);
    const float f2 = sf_test::F2(h, s2);
    EXPECT_GT(f2, 0.0f);
    std::vector<float> d(static_cast<std::size_t>(n) + 1);
    for (int32_t p = 1; p <= n; ++p) d[static_cast<std::size_t>(p)] = Arr.DERIV(p);
    float top = 0.0f;
    for (float x : d) top = std::max(top, std::abs(x));
    for (auto [a, c] : refined) {
      const int32_t p = Atom_Param_No(a, c);
      float& v = Atom_Value(a, c);
      const float v0 = v, m = Atom_Code(a, c), step = c <= 3 ? 1.0e-4f : 1.0e-3f;
      v = v0 + m * step;
      Start_Object_Cycle(0);
      const float up = sf_test::F2(h, s2);
      v = v0 - m * step;
      Start_Object_Cycle(0);
      const float down = sf_test::F2(h, s2);
      v = v0;
      const float fd = (up - down) / (2.0f * step);
      EXPECT_NEAR(d[static_cast<std::size_t>(p)], fd, 3e-3f * std::abs(fd) + 1e-3f * top)
          << "atom " << a << " column " << c;
    }
  }
}

}  // namespace
