// The dispatch over the form-factor model words against the model routines
// it selects, and the analytic form factor of MPOL atoms against
// periodictable's tabulated <jL>.
#include "qd/structure_factors/ff_dispatch.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ff_species.hpp"
#include "qd/run_state/run_state.hpp"
#include "qd/structure_factors/mode_kernel.hpp"
#include "run_arrays.hpp"
#include "vdl/messages/recording.hpp"

namespace {

using namespace qd;
using namespace qd::structure_factors;

constexpr float Length = 0.269542f;

// The fixture's tabulated <j0>, <j2>, <j4>, <j6> (with their factor s2) of
// an ion at s2; NaN where the tables hold no <j6>.
struct Table_Row {
  std::string ion;
  float s2 = 0.0f;
  std::array<double, 4> j{};
};

std::vector<Table_Row> Table_Rows() {
  std::ifstream in(QS_TEST_DATA "/radial_integrals.txt");
  std::vector<Table_Row> out;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("tab ", 0) != 0) continue;
    std::istringstream is(line.substr(4));
    Table_Row r;
    is >> r.ion >> r.s2;
    for (double& v : r.j) {
      std::string w;
      is >> w;
      v = w == "nan" ? NAN : std::stod(w);
    }
    out.push_back(r);
  }
  return out;
}

class Dispatch_Test : public ::testing::Test {
 protected:
  void SetUp() override {
    vdl::messages::Start_Recording();
    sf_arrays::Small_Run_Arrays();
    Ff_Objects.assign(1, Ff_Object{});
    Start_Kernel_Cycle(1);
    Atom(1) = Atom_Params{};
  }
  void TearDown() override { Ff_Objects.clear(); }

  static void Refine(std::initializer_list<int32_t> columns) {
    int32_t n = 0;
    for (int32_t c : columns) Atom_Param_No(1, c) = ++n;
  }
};

// P1 alone gives 0.269542 <j0>; any weights their sum; the derivatives of
// the refined weights only, and none of the imaginary part.
TEST_F(Dispatch_Test, AnalyticFormFactorIsTheWeightedTableSum) {
  const auto rows = Table_Rows();
  ASSERT_EQ(rows.size(), 66u);
  Atom(1).Atom_Type = "MPOL";
  Refine({19, 21});
  const std::array<float, 4> w = {0.7f, 1.3f, -0.4f, 0.2f};
  for (const Table_Row& r : rows) {
    const std::string what = r.ion + " s2 " + std::to_string(r.s2);
    ASSERT_EQ(sf_species::Table_Species(r.ion, 3), 3) << what;
    for (int32_t k = 1; k <= 4; ++k) Ff_Param(1, k) = k == 1 ? 1.0f : 0.0f;
    float fr = 0.0f, fi = 5.0f;
    Eval_Mag_Form_Factor(1, 3, 1, r.s2, fr, fi);
    EXPECT_NEAR(fr, Length * r.j[0], 1.0e-6) << what;
    EXPECT_EQ(fi, 0.0f) << what;

    double want = 0.0;
    for (std::size_t k = 0; k < 4; ++k) {
      Ff_Param(1, static_cast<int32_t>(k + 1)) = w[k];
      if (!std::isnan(r.j[k])) want += w[k] * r.j[k];
    }
    Column_Derivs dr, di;
    dr.fill(7.0f);
    di.fill(7.0f);
    Calc_Mag_Form_Factor(1, 3, 1, r.s2, fr, fi, &dr, &di);
    EXPECT_NEAR(fr, Length * want, 1.0e-6) << what;
    EXPECT_EQ(fi, 0.0f) << what;
    EXPECT_EQ(di, Column_Derivs{}) << what;
    for (std::size_t e = 0; e < dr.size(); ++e) {
      const double d = e == 18 ? Length * r.j[0] : e == 20 ? Length * r.j[2] : 0.0;
      EXPECT_NEAR(dr[e], d, 1.0e-6) << what << " column " << e + 1;
    }
  }
  // An atom without a magnetic species (of an X-ray pattern) has none.
  float fr = 5.0f, fi = 5.0f;
  Eval_Mag_Form_Factor(1, 0, 1, 0.1f, fr, fi);
  EXPECT_EQ(fr, 0.0f);
  EXPECT_EQ(fi, 0.0f);
}

// The words as a table: the upper-case orbital words run their model, the
// result and derivatives scaled by 0.269542 and those of unrefined model
// columns cleared; any other word, lower case and shortened ones among
// them, gives 0 whatever FR and FI held.
TEST_F(Dispatch_Test, ModelWordsSelectTheirModel) {
  Atom_Species(1, 2, 1) = -sf_species::Table_Species("CU2", 1);
  struct Word {
    const char* text;
    int32_t l;  // 0: no model
  };
  const Word words[] = {{"DIPO", 1}, {"QUAD", 2}, {"HXAP", 3}, {"dipo", 0}, {"Quad", 0},
                        {"QUA", 0},  {"MPOL", 0}, {"OCTU", 0}, {"SASH", 0}, {"", 0}};
  const float s2 = 0.04f;
  const Vec3F u = {0.3f, -0.5f, 0.8f};
  for (const Word& w : words) {
    const int32_t l = w.l == 0 ? 2 : w.l;
    Atom(1) = Atom_Params{};
    Atom(1).Atom_Type = w.text;
    Atom(1).Spc = 1;
    Ff_Objects[0].Ff_Exponents = {0, l + 1, 0, 0, 0, 0};
    for (int32_t j = 1; j <= 4 * l + 3; ++j) Ff_Param(1, j) = 0.2f + 0.1f * static_cast<float>(j % 5);
    Ff_Param(1, 1) = 1.2f;
    Ff_Param(1, 4 * l + 3) = 6.0f;
    // Occ, the second amplitude, a phase and Zeff refined.
    Refine({19, 21, 22, 18 + 4 * l + 3});
    Column_Derivs dr, di, want_dr{}, want_di{};
    dr.fill(7.0f);
    di.fill(7.0f);
    float fr = 9.0f, fi = 9.0f, want_fr = 0.0f, want_fi = 0.0f;
    if (w.l == 1) Calc_Mag_FF_P_Orbital(1, 1, s2, u, want_fr, want_fi, &want_dr, &want_di);
    if (w.l == 2) Calc_Mag_FF_D_Orbital(1, 1, s2, u, want_fr, want_fi, &want_dr, &want_di);
    if (w.l == 3) Calc_Mag_FF_F_Orbital(1, 1, s2, u, want_fr, want_fi, &want_dr, &want_di);
    Calc_Mag_FF_Model(1, 1, s2, u, fr, fi, &dr, &di);
    EXPECT_FLOAT_EQ(fr, Length * want_fr) << w.text;
    EXPECT_EQ(fi, 0.0f) << w.text;
    if (w.l > 0) {
      EXPECT_NE(fr, 0.0f) << w.text;
    }
    EXPECT_EQ(di, Column_Derivs{}) << w.text;
    for (int32_t c = 1; c <= 64; ++c) {
      const auto e = static_cast<std::size_t>(c - 1);
      const bool kept = Atom_Param_No(1, c) != 0 || c > 32;
      EXPECT_FLOAT_EQ(dr[e], kept ? Length * want_dr[e] : 0.0f) << w.text << " column " << c;
    }
    float ev = 9.0f, evi = 9.0f;
    Eval_Mag_FF_Model(1, 1, s2, u, ev, evi);
    EXPECT_FLOAT_EQ(ev, fr) << w.text;
    EXPECT_EQ(evi, 0.0f) << w.text;
    // Derivatives go to the model only with both vectors.
    dr.fill(7.0f);
    Calc_Mag_FF_Model(1, 1, s2, u, fr, fi, &dr);
    EXPECT_EQ(dr, Column_Derivs{}) << w.text;
    EXPECT_FLOAT_EQ(fr, ev) << w.text;
  }
}

// A p orbital along z of a hydrogen-like radial function integrates to its
// occupation: 0.269542 Occ at s2 = 0.
TEST_F(Dispatch_Test, OrbitalAtZeroScatteringIsTheOccupation) {
  Atom(1).Atom_Type = "DIPO";
  Atom(1).Spc = 1;
  Ff_Objects[0].Ff_Exponents = {0, 2, 0, 0, 0, 0};
  const std::array<float, 7> p = {0.8f, 0.0f, 0.0f, 30.0f, 0.6f, 10.0f, 3.5f};
  for (std::size_t j = 0; j < p.size(); ++j) Ff_Param(1, static_cast<int32_t>(j + 1)) = p[j];
  float fr = 0.0f, fi = 1.0f;
  Eval_Mag_FF_Model(1, 1, 0.0f, {1.0f, 2.0f, 0.5f}, fr, fi);
  EXPECT_NEAR(fr, Length * 0.8f, 1.0e-6f);
  EXPECT_EQ(fi, 0.0f);
}

// A model is seen along the reflection's direction in components on the
// atom's local axes, the columns of its frame matrix; an atom without a record keeps the
// Cartesian components.
TEST_F(Dispatch_Test, LocalFrameDirectionProjectsOnTheFrameColumns) {
  vdl::cell::Cell_Type cell;
  vdl::cell::Set_Crystal_Cell({2.0f, 2.0f, 2.0f}, {90.0f, 90.0f, 90.0f}, cell);
  Atom(1).Spc = 0;
  const Vec3F plain = Local_Frame_Direction(1, cell, {0.0f, 1.0f, 0.0f});
  EXPECT_NEAR(plain[0], 0.0f, 1.0e-6f);
  EXPECT_NEAR(plain[1], 1.0f, 1.0e-6f);
  EXPECT_NEAR(plain[2], 0.0f, 1.0e-6f);
  Atom(1).Atom_Type = "QUAD";
  Atom(1).Spc = 1;
  Mat3R& m = Ff_Objects[0].Local_Frame_Matrix;
  m = Mat3R{};
  m[1][0] = 1.0f;  // local x along Cartesian y
  m[2][1] = 1.0f;  // local y along z
  m[0][2] = 1.0f;  // local z along x
  const struct {
    std::array<float, 3> h;
    Vec3F u;
  } cases[] = {{{0.0f, 1.0f, 0.0f}, {1.0f, 0.0f, 0.0f}},
               {{0.0f, 0.0f, 2.0f}, {0.0f, 1.0f, 0.0f}},
               {{1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}}};
  for (const auto& k : cases) {
    const Vec3F u = Local_Frame_Direction(1, cell, k.h);
    for (std::size_t i = 0; i < 3; ++i) EXPECT_NEAR(u[i], k.u[i], 1.0e-6f) << i;
  }
}

}  // namespace
