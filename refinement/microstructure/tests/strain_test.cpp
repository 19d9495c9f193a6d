/*
 * Checks the strain broadening term of qd::microstructure in three ways: against tabulated values
 * read from a data file, against numerical derivatives, and against closed results for special
 * directions and coefficients. Each check builds a cell, derives the array m and the value Q from
 * it, and passes both to Strain_Term with the filled input. The derivative check is shared by all
 * model families, which differ only in how their parameters are prepared.
 */
#include <cmath>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "qd/microstructure/microstructure.hpp"
#include "vdl/cell/metrics.hpp"

namespace {

namespace ms = qd::microstructure;
using qd::Mat3R;

constexpr float Scale_2theta = 1.8203743e-4f;

vdl::cell::Cell_Type Make_Cell(const std::array<float, 6>& c) {
  vdl::cell::Cell_Type cell;
  vdl::cell::Set_Crystal_Cell({c[0], c[1], c[2]}, {c[3], c[4], c[5]}, cell);
  return cell;
}

// The coefficient array of Q: diagonal h^2, k^2, l^2, off-diagonal hk, hl, kl.
Mat3R Metric_Array(const vdl::cell::Cell_Type& cell) {
  Mat3R m{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) m[i][j] = i == j ? cell.GR[i][j] : 2.0f * cell.GR[i][j];
  return m;
}

float Q_Of(const Mat3R& m, float h, float k, float l) {
  return m[0][0] * h * h + m[1][1] * k * k + m[2][2] * l * l + m[0][1] * h * k + m[0][2] * h * l +
         m[1][2] * k * l;
}

// A row holds the model code, six cell values, the number of coefficients, the coefficients, h, k,
// l and the expected term. Bars only separate groups for the eye and are blanked before parsing.
TEST(Strain, QuarticFormsAgreeWithIndependentEvaluationOnEquivalents) {
  std::ifstream in(std::string(QS_TEST_DATA) + "/strain_quartic.txt");
  ASSERT_TRUE(in.good());
  std::string line;
  int rows = 0;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    for (char& c : line)
      if (c == '|') c = ' ';
    std::istringstream s(line);
    ms::Strain_Input si;
    si.Str = 1;
    si.Scale = Scale_2theta;
    std::array<float, 6> cell{};
    int npar = 0;
    float h = 0, k = 0, l = 0;
    double expected = 0;
    s >> si.Model;
    for (float& c : cell) s >> c;
    s >> npar;
    for (int i = 0; i < npar; ++i) s >> si.P[static_cast<std::size_t>(i)];
    s >> h >> k >> l >> expected;
    ASSERT_FALSE(s.fail()) << line;
    // The count in the file must match what the library reports for this code, or the coefficients
    // would be assigned to the wrong terms.
    ASSERT_EQ(npar, ms::Strain_Param_Count(1, si.Model, 0)) << "code " << si.Model;
    const auto c = Make_Cell(cell);
    const Mat3R m = Metric_Array(c);
    const float term = ms::Strain_Term(si, h, k, l, Q_Of(m, h, k, l), m, nullptr);
    EXPECT_NEAR(term, expected, 2e-4 * std::abs(expected) + 1e-9) << line;
    ++rows;
  }
  // Without a lower limit, a file holding only comments would pass with no row compared.
  EXPECT_GT(rows, 100);
}

// Central differences of the term against each analytic derivative.
void Check_Derivatives(ms::Strain_Input si, const vdl::cell::Cell_Type& cell, const std::string& what) {
  const Mat3R m = Metric_Array(cell);
  si.Cell_Record = &cell;
  const std::array<std::array<float, 3>, 4> hkls{{{1, 2, 3}, {-2, 1, 4}, {3, -1, 1}, {2, 2, -1}}};
  for (const auto& r : hkls) {
    const float q = Q_Of(m, r[0], r[1], r[2]);
    std::array<float, 21> d{};
    // The filler reveals entries the call does not write: those past the parameters must come back
    // as exactly 0.
    d.fill(99.0f);
    const float t0 = ms::Strain_Term(si, r[0], r[1], r[2], q, m, d.data());
    float big = std::abs(t0);
    // Rounding in the difference grows with the term itself, not with the one derivative under
    // test, so the tolerance follows the largest number in play.
    for (float x : d) big = std::max(big, std::abs(x));
    for (std::size_t i = 0; i < si.P.size(); ++i) {
      ms::Strain_Input up = si, dn = si;
      // The step is 0.01 for parameters up to 1 and grows with larger ones: an angle of 40 moves
      // by 0.4. The values are floats, so a much smaller step would be lost in rounding.
      const float step = 1e-2f * std::max(1.0f, std::abs(si.P[i]));
      up.P[i] += step;
      dn.P[i] -= step;
      const double num = (double(ms::Strain_Term(up, r[0], r[1], r[2], q, m, nullptr)) -
                          ms::Strain_Term(dn, r[0], r[1], r[2], q, m, nullptr)) /
                         (2.0 * step);
      EXPECT_NEAR(d[i], num, 2e-3 * big + 1e-12)
          << what << " parameter " << i + 1 << " at " << r[0] << " " << r[1] << " " << r[2];
    }
    for (std::size_t i = si.P.size(); i < d.size(); ++i) EXPECT_EQ(d[i], 0.0f) << what;
  }
}

TEST(Strain, EveryFamilyHasDerivativesEqualToCentralDifferences) {
  std::mt19937 gen(7);
  std::uniform_real_distribution<float> u(0.2f, 1.5f);
  struct Case {
    int32_t str, model, laue;
    std::array<float, 6> cell;
  };
  const std::array<float, 6> mono{6.1f, 7.3f, 8.2f, 90.0f, 104.0f, 90.0f};
  const std::array<float, 6> hex{5.4f, 5.4f, 9.1f, 90.0f, 90.0f, 120.0f};
  const std::array<float, 6> tric{5.1f, 6.3f, 7.2f, 82.0f, 97.0f, 104.0f};
  std::vector<Case> cases;
  for (int32_t model = 1; model <= 11; ++model)
    cases.push_back({0, model, 2, model == 3 || model == 4 ? hex : mono});
  for (int32_t code : {1, 2, -2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}) {
    // Derivatives must be right whether or not the cell has the symmetry of the code, and a
    // triclinic cell keeps all the cross terms of Q in play.
    cases.push_back({1, code, 1, tric});
    cases.push_back({4, code, 1, tric});
  }
  cases.push_back({1, 0, 2, mono});   // spreads of a monoclinic cell
  cases.push_back({2, 0, 9, hex});    // spreads of a hexagonal cell
  cases.push_back({-1, 0, 2, tric});  // no monoclinic symmetry needed
  for (const Case& c : cases) {
    ms::Strain_Input si;
    si.Str = c.str;
    si.Model = c.model;
    si.Laue = c.laue;
    si.Cell = c.cell;
    si.Scale = Scale_2theta;
    si.Axis = {0.3f, 0.5f, 1.0f, 0.0f};
    const auto cell = Make_Cell(c.cell);
    const Mat3R m = Metric_Array(cell);
    // The fourth entry is Q of the axis itself, so it has to be worked out again for each cell.
    si.Axis[3] = Q_Of(m, si.Axis[0], si.Axis[1], si.Axis[2]);
    for (float& p : si.P) p = u(gen);
    // Correlation angles in degrees.
    if (si.Str != 0 && si.Str != 1 && si.Str != 4)
      for (std::size_t i = 2; i < 10; ++i) si.P[i] = 40.0f * u(gen);
    if (si.Str == 1 && si.Model == 0)
      for (std::size_t i = 4; i < 10; ++i) si.P[i] = 40.0f * u(gen);
    if (si.Laue == 9) si.P[2] = 30.0f;
    Check_Derivatives(si, cell, "Str " + std::to_string(c.str) + " model " + std::to_string(c.model));
  }
}

TEST(Strain, CubicHarmonicsAlongTheMainDirections) {
  struct Row {
    float h, k, l, k41, k61, k62, k81;
  };
  // The K41 column follows 2.5 (x^4 + y^4 + z^4) - 1.5 on the unit vector: (1, 1, 0) gives 2.5 *
  // 0.5 - 1.5 = -0.25.
  const Row rows[] = {{1, 0, 0, 1.0f, 0.5625f, 0.0f, 1.0f},
                      {1, 1, 0, -0.25f, -0.91406f, 0.0f, 0.5625f},
                      {1, 1, 1, -0.66667f, 1.0f, 0.0f, 0.2963f},
                      {2, 1, 0, 0.2f, -0.3825f, 0.99766f, -0.216f}};
  for (const Row& r : rows) {
    const double n = std::sqrt(double(r.h) * r.h + r.k * r.k + r.l * r.l);
    const double x = r.h / n, y = r.k / n, z = r.l / n;
    using H = ms::Harmonic;
    EXPECT_NEAR(ms::Harmonic_Value(H::K41, x, y, z, false), r.k41, 1e-4);
    EXPECT_NEAR(ms::Harmonic_Value(H::K61, x, y, z, false), r.k61, 1e-4);
    // K62 is compared by magnitude, so the table holds no sign for it.
    EXPECT_NEAR(std::abs(ms::Harmonic_Value(H::K62, x, y, z, false)), r.k62, 1e-4);
    EXPECT_NEAR(ms::Harmonic_Value(H::K81, x, y, z, false), r.k81, 1e-4);
  }
}

TEST(Strain, ModelsThatGiveNoOrIsotropicBroadening) {
  const auto cell = Make_Cell({5.0f, 6.0f, 7.0f, 90.0f, 90.0f, 90.0f});
  const Mat3R m = Metric_Array(cell);
  ms::Strain_Input si;
  si.Scale = Scale_2theta;
  si.Cell_Record = &cell;
  // Nonzero coefficients make sure that a zero term below comes from the model and not from empty
  // parameters.
  si.P.fill(0.7f);
  std::array<float, 21> d{};
  // No model in the simple family, and no form for a Laue code in the harmonic one.
  for (int32_t model : {0, 15, -3}) {
    si.Str = 0;
    si.Model = model;
    EXPECT_EQ(ms::Strain_Term(si, 1, 2, 3, Q_Of(m, 1, 2, 3), m, d.data()), 0.0f);
    si.Str = 4;
    EXPECT_EQ(ms::Strain_Term(si, 1, 2, 3, Q_Of(m, 1, 2, 3), m, d.data()), 0.0f);
    for (float x : d) EXPECT_EQ(x, 0.0f);
  }
  // Only the isotropic harmonic coefficient: s P1^2 along every direction.
  si.Str = 4;
  si.Model = 3;
  si.P.fill(0.0f);
  si.P[0] = 2.0f;
  for (const auto& r : std::array<std::array<float, 3>, 3>{{{1, 0, 0}, {1, 1, 1}, {-2, 3, 1}}})
    EXPECT_FLOAT_EQ(ms::Strain_Term(si, r[0], r[1], r[2], Q_Of(m, r[0], r[1], r[2]), m, nullptr),
                    4.0f * Scale_2theta);
  // Quartic cubic form on (h00): s S_400 a^4 whatever h.
  si.Str = 1;
  si.Model = 14;
  si.P.fill(0.0f);
  si.P[0] = 0.3f;
  const auto cub = Make_Cell({4.0f, 4.0f, 4.0f, 90.0f, 90.0f, 90.0f});
  const Mat3R mc = Metric_Array(cub);
  // h cancels between h^4 and Q^2: for h = 3, 81 / (9/16)^2 = 256 = 4^4, the same as for h = 1.
  for (float h : {1.0f, 3.0f})
    EXPECT_NEAR(ms::Strain_Term(si, h, 0, 0, Q_Of(mc, h, 0, 0), mc, nullptr), Scale_2theta * 0.3f * 256.0f,
                1e-7);
}

}  // namespace
