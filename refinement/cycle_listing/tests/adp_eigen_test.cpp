// The principal axes of displacement tensors against the eigen-analysis of
// the Cartesian tensor of the same betas (tools/cycle_listing/
// adp_eigen_reference.py): eigenvalues, equivalent factors, the warning of
// each negative principal value and the angles with the cell axes.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "qd/agreement/testing/units.hpp"
#include "qd/cycle_listing/cycle_listing.hpp"
#include "qd/run_state/run_state.hpp"
#include "vdl/cell/metrics.hpp"

namespace {

// What Analyse reads back from the printed text. Entries of values and vectors with the same index
// come from one row, as do those of rms and angles; the last two stay empty when no R.M.S. block
// is printed.
struct Listed {
  std::vector<float> values;  // as listed
  std::vector<std::array<float, 3>> vectors;
  int warnings = 0;
  float u_equiv = 0.0f, b_equiv = 0.0f;
  std::vector<float> rms;
  std::vector<std::array<float, 3>> angles;
  std::vector<std::string> lines;
};

// Builds the cell in phase 1, runs the writer and parses what it left on unit 7. The phase is
// reset on each call, so one case cannot affect the next.
Listed Analyse(const std::array<float, 6>& cell, const std::array<float, 6>& betas) {
  if (qd::Phases.empty()) qd::Phases.resize(qd::Max_Phases);
  qd::Phase(1) = qd::Phase_Control{};
  vdl::cell::Set_Crystal_Cell({cell[0], cell[1], cell[2]}, {cell[3], cell[4], cell[5]}, qd::Phase(1).Cell);
  fixture::Scratch_Units units{7};
  qd::cycle_listing::Write_ADP_Eigen(1, betas);
  Listed r;
  r.lines = units.Lines(7);
  for (std::size_t i = 0; i < r.lines.size(); ++i) {
    const std::string& l = r.lines[i];
    std::istringstream in(l);
    float x = 0.0f;
    std::string dash;
    if (l.find("Eigen vector") != std::string::npos) {
      // The three rows stand directly below their heading. Each is a number, a separator that dash
      // swallows, and three more numbers.
      for (std::size_t k = 1; k <= 3; ++k) {
        std::istringstream row(r.lines[i + k]);
        std::array<float, 3> v{};
        row >> x >> dash >> v[0] >> v[1] >> v[2];
        r.values.push_back(x);
        r.vectors.push_back(v);
      }
    } else if (l.find("non-positive definite") != std::string::npos) {
      ++r.warnings;
    } else if (l.find("Uequiv(A**2):") != std::string::npos) {
      // Parsing starts after the colon; stof skips leading blanks, ignores text behind the number
      // and throws if there is none.
      r.u_equiv = std::stof(l.substr(l.find(':') + 1));
    } else if (l.find("Bequiv(A**2):") != std::string::npos) {
      r.b_equiv = std::stof(l.substr(l.find(':') + 1));
    } else if (l.find("R.M.S.") != std::string::npos) {
      for (std::size_t k = 1; k <= 3; ++k) {
        std::istringstream row(r.lines[i + k]);
        std::array<float, 3> a{};
        row >> x >> dash >> a[0] >> a[1] >> a[2];
        r.rms.push_back(x);
        r.angles.push_back(a);
      }
    }
  }
  return r;
}

// Empty parts in the middle are kept, but a separator at the very end adds none: "a|b|" gives two
// parts.
std::vector<std::string> Split(const std::string& s, char c) {
  std::vector<std::string> parts;
  std::stringstream in(s);
  for (std::string p; std::getline(in, p, c);) parts.push_back(p);
  return parts;
}

// A data line has four fields split by "|": six cell constants, six betas, three principal values
// and nine angles, three for each value in turn.
TEST(Adp_Eigen, PrincipalAxesMatchTheCartesianTensorOfTheBetas) {
  std::ifstream in(std::string(QS_TEST_DATA) + "/adp_eigen.txt");
  ASSERT_TRUE(in.good());
  int cases = 0;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    const auto parts = Split(line, '|');
    ASSERT_EQ(parts.size(), 4u);
    std::array<float, 6> cell{}, betas{};
    std::array<double, 3> values{};
    std::array<double, 9> angles{};
    std::istringstream c(parts[0]), b(parts[1]), v(parts[2]), a(parts[3]);
    for (float& x : cell) c >> x;
    for (float& x : betas) b >> x;
    for (double& x : values) v >> x;
    for (double& x : angles) a >> x;
    SCOPED_TRACE(line);
    const Listed r = Analyse(cell, betas);
    ASSERT_EQ(r.values.size(), 3u);
    // The test does not rely on the order in which the axes are listed. Listed values 0.03, 0.01,
    // 0.02 give the order 1, 2, 0, which pairs them with reference values that must be ascending.
    std::vector<std::size_t> order{0, 1, 2};
    std::sort(order.begin(), order.end(), [&](auto i, auto j) { return r.values[i] < r.values[j]; });
    int negatives = 0;
    for (std::size_t k = 0; k < 3; ++k) {
      EXPECT_NEAR(r.values[order[k]], values[k], 2.0e-5);
      const auto& e = r.vectors[order[k]];
      EXPECT_NEAR(std::hypot(e[0], e[1], e[2]), 1.0, 2.0e-5);
      negatives += values[k] < 0.0 ? 1 : 0;
    }
    // The equivalent factor is the mean of the principal values, a third of the trace of the
    // Cartesian tensor.
    const double u_equiv = (values[0] + values[1] + values[2]) / 3.0;
    EXPECT_NEAR(r.u_equiv, u_equiv, 1.0e-4);
    // B is 8 pi^2 U, so the tolerance on U is scaled by about the same 79.
    EXPECT_NEAR(r.b_equiv, 78.9568352 * u_equiv, 1.0e-4 * 79);
    EXPECT_EQ(r.warnings, negatives);
    // A negative principal value has no real square root, so the R.M.S. block must be absent as a
    // whole, even if just one axis is negative.
    if (negatives > 0) {
      EXPECT_TRUE(r.rms.empty());
    } else {
      ASSERT_EQ(r.rms.size(), 3u);
      for (std::size_t k = 0; k < 3; ++k) {
        // Reusing the order found from the values also checks that both blocks list the axes in
        // the same sequence.
        EXPECT_NEAR(r.rms[order[k]], std::sqrt(values[k]), 2.0e-5);
        for (std::size_t j = 0; j < 3; ++j) {
          const float listed = r.angles[order[k]][j];
          // An eigenvector and its opposite describe the same axis, so a listed 120 degrees counts
          // as 60; the reference angles are therefore at most 90.
          EXPECT_NEAR(std::min(listed, 180.0f - listed), angles[3 * k + j], 0.02);
        }
      }
    }
    ++cases;
  }
  // Without this count an empty or shortened data file would pass, as the loop would simply check
  // fewer cases.
  EXPECT_EQ(cases, 15);
}

TEST(Adp_Eigen, IsotropicAndSemiDefiniteTensors) {
  constexpr float two_pi2 = 19.7392088f;
  const float a = 4.0f;
  // U = 0.01 A^2 on every axis: beta = 2 pi^2 U a*^2, times 10^4.
  const float beta = two_pi2 * 0.01f / (a * a) * 1.0e4f;
  Listed r = Analyse({a, a, a, 90, 90, 90}, {beta, beta, beta, 0, 0, 0});
  for (float v : r.values) EXPECT_NEAR(v, 0.01f, 1.0e-5f);
  EXPECT_FLOAT_EQ(r.u_equiv, 0.0100f);
  // 8 pi^2 * 0.01 is 0.78957, which the listing rounds to four decimals; the comparison is with
  // the rounded number.
  EXPECT_FLOAT_EQ(r.b_equiv, 0.7896f);
  ASSERT_EQ(r.rms.size(), 3u);
  for (std::size_t k = 0; k < 3; ++k) {
    // The root of U = 0.01 is 0.1 on each axis.
    EXPECT_FLOAT_EQ(r.rms[k], 0.1f);
    // Any orthonormal triple diagonalises an isotropic tensor: the angles of
    // each vector with the orthogonal axes are direction angles.
    double cos2 = 0.0;
    for (float t : r.angles[k]) cos2 += std::pow(std::cos(t * M_PI / 180.0), 2);
    EXPECT_NEAR(cos2, 1.0, 1.0e-4);
  }
  // A tensor flat along c has a zero principal value: accepted, its r.m.s.
  // listed as 0.
  r = Analyse({a, a, a, 90, 90, 90}, {beta, beta, 0, 0, 0, 0});
  EXPECT_EQ(r.warnings, 0);
  ASSERT_EQ(r.rms.size(), 3u);
  // The minimum is taken because the flat axis may stand in any of the three rows.
  EXPECT_FLOAT_EQ(*std::min_element(r.rms.begin(), r.rms.end()), 0.0f);
  EXPECT_NE(
      std::find(r.lines.begin(), r.lines.end(), "     R.M.S. in ANGSTROMS ------       Angles with A, B, C"),
      r.lines.end());
}

}  // namespace
