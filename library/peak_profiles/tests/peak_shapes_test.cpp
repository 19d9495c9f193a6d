// The nine peak shapes against double-precision references and scipy's
// areas, their derivatives against central differences, the pseudo-Voigt
// of Gaussian and Lorentzian widths against scipy's Voigt profile, and the
// values at the shapes' edges.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <limits>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "vdl/peak_profiles/peak_shapes.hpp"

namespace {

namespace pp = vdl::peak_profiles;

// The derivative function also returns the peak's value, which lets the tests compare the two
// calls directly.
struct Member {
  pp::Peak_Function value;
  pp::Peak_Derivative der;
};

// The keys must match the shape names in the reference file, because the tests look them up with
// at(), which throws on an unknown name. The map is built once, on first use.
const std::map<std::string, Member>& Members() {
  static const std::map<std::string, Member> m = {
      {"gaussian", {pp::Gaussian_Peak, pp::Gaussian_Peak_Der}},
      {"lorentzian", {pp::Lorentzian_Peak, pp::Lorentzian_Peak_Der}},
      {"pseudo_voigt", {pp::Pseudo_Voigt_Peak, pp::Pseudo_Voigt_Peak_Der}},
      {"split_pseudo_voigt", {pp::Split_Pseudo_Voigt_Peak, pp::Split_Pseudo_Voigt_Peak_Der}},
      {"pseudo_voigt_gl", {pp::Pseudo_Voigt_GL_Peak, pp::Pseudo_Voigt_GL_Peak_Der}},
      {"back_to_back_exp", {pp::Back_To_Back_Exp_Peak, pp::Back_To_Back_Exp_Peak_Der}},
      {"exponential", {pp::Exponential_Peak, pp::Exponential_Peak_Der}},
      {"hat", {pp::Hat_Peak, pp::Hat_Peak_Der}},
      {"ikeda_carpenter", {pp::Ikeda_Carpenter_Peak, pp::Ikeda_Carpenter_Peak_Der}},
  };
  return m;
}

// Each kept record is the whole line split at blanks, with the kind still at index 0. A file that
// cannot be opened gives an empty result rather than an error, so callers check the number of
// records.
std::vector<std::vector<std::string>> Records(const std::string& kind) {
  std::ifstream in(std::string(QS_TEST_DATA) + "/shape_reference.txt");
  std::vector<std::vector<std::string>> out;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream s(line);
    std::vector<std::string> w;
    for (std::string t; s >> t;) w.push_back(t);
    if (w[0] == kind) out.push_back(w);
  }
  return out;
}

// The parameters are the trailing columns from index `from`: 4 in a value record, 5 in an area
// record. Their number varies with the shape.
std::vector<float> Params(const std::vector<std::string>& w, std::size_t from) {
  std::vector<float> p;
  for (std::size_t i = from; i < w.size(); ++i) p.push_back(std::stof(w[i]));
  return p;
}

TEST(PeakShapes, ValuesAndAreasMatchTheReference) {
  const auto values = Records("value");
  // Nine shapes with eight points each. Without this check an empty read would pass with nothing
  // compared.
  ASSERT_EQ(values.size(), 9u * 8u);
  for (const auto& w : values) {
    const auto p = Params(w, 4);
    const float x = std::stof(w[2]);
    const double want = std::stod(w[3]);
    const float got = Members().at(w[1]).value(x, p);
    // The tolerance joins an absolute and a relative part: a reference of 1 allows 5e-6, a
    // reference near 0 still allows 2e-6.
    EXPECT_NEAR(got, want, 2e-6 + 3e-6 * std::fabs(want)) << w[1] << " x=" << x;
    // Five slots hold the derivative in x and those of up to four parameters, as the split shape
    // has. The returned value must equal the plain call exactly, not just closely.
    float der[5];
    EXPECT_EQ(Members().at(w[1]).der(x, p, std::span<float>(der)), got) << w[1];
  }
  const auto areas = Records("area");
  ASSERT_EQ(areas.size(), 9u);
  for (const auto& w : areas) {
    const auto p = Params(w, 5);
    const double lo = std::stod(w[2]), hi = std::stod(w[3]), want = std::stod(w[4]);
    const double h = 2.5e-4;
    const auto n = static_cast<long>((hi - lo) / h);
    double sum = 0.0;  // midpoint rule
    // Positions are formed in double and narrowed only for the call, so the step does not gather
    // rounding over a long range.
    for (long i = 0; i < n; ++i) sum += Members().at(w[1]).value(static_cast<float>(lo + (i + 0.5) * h), p);
    // The hat jumps at its edges, where a cell of the sum counts in full or not at all, so it gets
    // a wider limit than the other shapes.
    EXPECT_NEAR(sum * h, want, w[1] == "hat" ? 1e-3 : 2e-5) << w[1];
  }
}

TEST(PeakShapes, DerivativesMatchCentralDifferences) {
  std::map<std::string, std::vector<float>> pars;
  // The area records are reused here because they supply one parameter set for each shape.
  for (const auto& w : Records("area")) pars[w[1]] = Params(w, 5);
  for (const auto& [name, m] : Members()) {
    const auto& p = pars.at(name);
    // The nearest points to zero are -0.05 and 0.1, so a step of 0.001 never straddles the jump of
    // the one-sided exponential at x = 0.
    for (const float x : {-0.7f, -0.23f, -0.05f, 0.1f, 0.41f, 1.3f}) {
      float der[5] = {};
      const float v = m.der(x, p, std::span<float>(der));
      // Slot 0 is the derivative in x and slot k that of parameter k - 1, hence the inclusive
      // upper bound.
      for (std::size_t k = 0; k <= p.size(); ++k) {
        // Parameter steps are relative: a parameter of 0.3 moves by 0.0003. A zero parameter would
        // give a zero step and a division by zero below.
        const float h = k == 0 ? 1e-3f : 1e-3f * p[k - 1];
        std::vector<float> hi = p, lo = p;
        float xh = x, xl = x;
        if (k == 0)
          xh = x + h, xl = x - h;
        else
          hi[k - 1] += h, lo[k - 1] -= h;
        const double numeric = (static_cast<double>(m.value(xh, hi)) - m.value(xl, lo)) /
                               (2.0 * static_cast<double>(h));
        // The value over a typical length is added to the slope, so the limit does not collapse
        // where the derivative passes through zero.
        const double scale = std::fabs(v) / (k == 0 ? 0.1 : p[k - 1]) + std::fabs(numeric);
        EXPECT_NEAR(der[k], numeric, 3e-3 * scale + 1e-5) << name << " x=" << x << " k=" << k;
      }
    }
  }
}

TEST(PeakShapes, GaussianLorentzianFormIsCloseToTheVoigtProfile) {
  const auto rows = Records("voigt");
  ASSERT_FALSE(rows.empty());
  // A first pass finds the highest Voigt value of each pair of widths. Tolerances are fractions of
  // that peak, so points far out in the tails are not held to their own tiny values.
  std::map<std::pair<float, float>, double> peak;
  for (const auto& w : rows) {
    auto& top = peak[{std::stof(w[1]), std::stof(w[2])}];
    top = std::max(top, std::stod(w[4]));
  }
  for (const auto& w : rows) {
    const float par[2] = {std::stof(w[1]), std::stof(w[2])};
    const float got = pp::Pseudo_Voigt_GL_Peak(std::stof(w[3]), par);
    // Column 5 is the reference for the approximation itself and is matched tightly; column 4 is
    // the Voigt profile, which the approximation only comes near.
    EXPECT_NEAR(got, std::stod(w[5]), 1e-5 * peak[std::make_pair(par[0], par[1])]) << w[1] << " " << w[2];
    // The width-mixing approximation stays within about 1.2% of the Voigt peak.
    EXPECT_NEAR(got, std::stod(w[4]), 0.012 * peak[std::make_pair(par[0], par[1])])
        << w[1] << " " << w[2] << " " << w[3];
  }
}

TEST(PeakShapes, EdgesOfTheShapes) {
  const float one[1] = {1.0f};
  EXPECT_FLOAT_EQ(pp::Gaussian_Peak(0.0f, one), 0.93943727f);
  EXPECT_FLOAT_EQ(pp::Lorentzian_Peak(0.0f, one), 0.63661975f);
  EXPECT_FLOAT_EQ(pp::Gaussian_Peak(0.5f, one), 0.5f * 0.93943727f);
  EXPECT_FLOAT_EQ(pp::Lorentzian_Peak(0.5f, one), 0.5f * 0.63661975f);
  // A Lorentzian width of 0 must behave as a mixing of 1e-6, not as exactly 0.
  const float gl0[2] = {0.3f, 0.0f}, pv0[2] = {0.3f, 1.0e-6f};
  EXPECT_FLOAT_EQ(pp::Pseudo_Voigt_GL_Peak(0.1f, gl0), pp::Pseudo_Voigt_Peak(0.1f, pv0));
  const float lg[2] = {0.0f, 0.3f}, pl[2] = {0.3f, 1.0f};
  EXPECT_NEAR(pp::Pseudo_Voigt_GL_Peak(0.1f, lg), pp::Pseudo_Voigt_Peak(0.1f, pl), 1e-5);
  const float hat[1] = {0.6f};
  // The edge belongs to the hat: a width of 0.6 still has its full height 1/0.6 at 0.3 and is zero
  // just beyond.
  EXPECT_FLOAT_EQ(pp::Hat_Peak(0.3f, hat), 1.0f / 0.6f);
  EXPECT_EQ(pp::Hat_Peak(0.30001f, hat), 0.0f);
  const float a[1] = {2.0f};
  EXPECT_FLOAT_EQ(pp::Exponential_Peak(0.0f, a), 2.0f);
  EXPECT_EQ(pp::Exponential_Peak(-1e-7f, a), 0.0f);
  const float ab[2] = {3.0f, 1.5f};
  EXPECT_FLOAT_EQ(pp::Back_To_Back_Exp_Peak(0.0f, ab), 0.5f);
  // Unlike the one-sided exponential, this shape has no jump at zero, so a point just to the left
  // still gives 0.5.
  EXPECT_NEAR(pp::Back_To_Back_Exp_Peak(-1e-7f, ab), 0.5f, 1e-6);
  // Mixing by height under one normalisation is not mixing unit areas.
  const float split[4] = {1.0f, 1.0f, 0.5f, 0.5f}, pv[2] = {1.0f, 0.5f};
  // With equal sides the height is 1/(0.5/0.93943727 + 0.5/0.63661975) = 0.759, while mixing unit
  // areas gives 0.5 * 0.93943727 + 0.5 * 0.63661975 = 0.788.
  EXPECT_NEAR(pp::Split_Pseudo_Voigt_Peak(0.0f, split), 0.759f, 1e-3);
  EXPECT_NEAR(pp::Pseudo_Voigt_Peak(0.0f, pv), 0.788f, 1e-3);
}

// The exponential of the Gaussians is the library's std::exp bit for bit:
// every float around the last argument of a non-zero result, and far ones.
TEST(PeakShapes, PeakExpIsTheExponentialAroundItsUnderflow) {
  int64_t zeros = 0;
  // Floats of this size lie 2^-17 apart, so the walk visits about 262,000 arguments.
  for (float t = -103.0f; t >= -105.0f; t = std::nextafter(t, -106.0f)) {
    ASSERT_EQ(std::bit_cast<uint32_t>(pp::Peak_Exp(t)), std::bit_cast<uint32_t>(std::exp(t))) << t;
    // Counting zeros proves that the walk really crosses the underflow; otherwise the comparison
    // could pass without reaching it.
    zeros += pp::Peak_Exp(t) == 0.0f;
  }
  EXPECT_GT(zeros, 0);
  EXPECT_GT(std::exp(pp::Exp_Last_Nonzero), 0.0f);
  // The constant must be the exact boundary: the very next float below it already gives zero.
  EXPECT_EQ(std::exp(std::nextafter(pp::Exp_Last_Nonzero, -200.0f)), 0.0f);
  constexpr float inf = std::numeric_limits<float>::infinity();
  for (const float t : {-inf, -3.0e38f, -1.0e4f, -150.0f, -103.5f, -88.0f, -87.0f, -1.0f, -0.0f, 0.0f, 1.0f,
                        88.7f, 89.0f, inf})
    EXPECT_EQ(std::bit_cast<uint32_t>(pp::Peak_Exp(t)), std::bit_cast<uint32_t>(std::exp(t))) << t;
  EXPECT_TRUE(std::isnan(pp::Peak_Exp(std::numeric_limits<float>::quiet_NaN())));
}

// A peak added over a run of points gives the sums of the point-by-point
// calls, bit for bit: narrow and wide peaks, all-Gaussian and
// all-Lorentzian mixes and one past 1, centres inside and outside the
// points, runs shorter and longer than a block, and a point that is not a
// number.
TEST(PeakShapes, AddedPseudoVoigtPeakSumsAsItsCalls) {
  // The points run from 1 to about 139.9, so the centres 0.2 and 200 below lie outside them.
  std::vector<float> x(2779);
  for (std::size_t i = 0; i < x.size(); ++i) x[i] = 1.0f + static_cast<float>(i) * 0.05f;
  x[1500] = std::numeric_limits<float>::quiet_NaN();
  struct Peak {
    float centre, scale, H, eta;
  };
  std::vector<Peak> peaks = {{30.0f, 1000.0f, 0.1f, 0.5f},    {30.02f, 3.5f, 0.1f, 1.0e-6f},
                             {75.0f, 20.0f, 0.8f, 1.0f},      {120.0f, 7.0f, 2.5f, 0.3f},
                             {0.2f, 1.0f, 0.05f, 0.2f},       {200.0f, 1.0f, 1.0f, 0.7f},
                             {60.0f, 2.0f, 0.3f, 1.0000001f}, {138.0f, 1.0e30f, 0.01f, 0.0f}};
  // Mixes and widths across the range, where the Gaussian's part falls
  // below the Lorentzian's last place at every distance.
  for (int k = 0; k < 40; ++k) {
    const auto f = static_cast<float>(k);
    // The mixing steps through ninths from 1e-6 to 1, while centres run from 3 to about 134 and
    // widths from 0.03 to 2.76.
    peaks.push_back({3.0f + 3.37f * f, 1.0f + f, 0.03f + 0.07f * f,
                     static_cast<float>(k % 10) / 9.0f + (k % 10 == 0 ? 1.0e-6f : 0.0f)});
  }
  // Pairs of first index and count. The runs from 1490 and 1480 hold the NaN at index 1500 well
  // inside them, not at an end.
  const std::pair<std::size_t, std::size_t> runs[] = {
      {0, 2779}, {500, 37}, {1490, 64}, {1480, 129}, {2700, 1}};
  for (const auto& [first, count] : runs) {
    std::vector<float> added(x.size()), called(x.size());
    for (const Peak& p : peaks) {
      const float par[2] = {p.H, p.eta};
      // The output span reaches past the run to the end of the array, so a write beyond count
      // lands in `added` and fails the comparison over all points below.
      pp::Add_Pseudo_Voigt_Peak(std::span<const float>(x).subspan(first, count), p.centre, p.scale,
                                pp::Pseudo_Voigt_Terms_Of(par), std::span<float>(added).subspan(first));
      // Peaks are added in the same order on both sides, since float sums depend on the order and
      // the match is bit for bit.
      for (std::size_t i = first; i < first + count; ++i)
        called[i] += p.scale * pp::Pseudo_Voigt_Peak(x[i] - p.centre, par);
    }
    for (std::size_t i = 0; i < x.size(); ++i)
      ASSERT_EQ(std::bit_cast<uint32_t>(added[i]), std::bit_cast<uint32_t>(called[i])) << first << " " << i;
  }
}

}  // namespace
