// Extinction of polarised-neutron intensities against numpy of the model
// formulas (values, and the parameter and FM derivatives as double
// precision central differences), and the reflections that keep all three
// factors at 1.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "qd/intensities/extinction.hpp"
#include "qd/intensities/int_reader.hpp"
#include "qd/run_state/run_state.hpp"
#include "qd/single_crystal/pol_extinction.hpp"
#include "qd/single_crystal/tests/small_run.hpp"

namespace {

using namespace qd;
namespace sc = qd::single_crystal;

struct Result {
  float yp = 0, ym = 0, ysf = 0;
  std::array<float, 6> dp{}, dm{}, dsf{}, df{};
};

// Phase 1 of pattern 1 with the model, wavelength and extinction
// parameters; reflection slot 1 with its q2 and coefficients.
void Set_Up(int32_t model, float lambda, const std::array<float, 6>& ext, bool refined, float q2,
            const std::array<float, 3>& refs) {
  sxtal_test::Small_Run();
  Phase(1).Ext_Model = model;
  intensities::Int_Phase_Data& d = intensities::Int_Data(1, 1);
  d = intensities::Int_Phase_Data{};
  d.Lambda = lambda;
  d.Itypdata = 2;
  for (int32_t j = 0; j < 6; ++j) {
    Phase_Value(1, 13 + j, 1) = ext[static_cast<std::size_t>(j)];
    Phase_Param_No(1, 13 + j, 1) = refined ? j + 1 : 0;
  }
  Arr.GAM(1, 1) = q2;
  for (int32_t j = 0; j < 3; ++j) Arr.REFS(1, j + 1, 1) = refs[static_cast<std::size_t>(j)];
}

Result Factors(const vdl::math3d::Vec3<float>& h, float s2, float fnr, float fni, float fmr, float fmi) {
  Result r;
  sc::Calc_Extinction_Polarised(1, 1, 1, h, s2, fnr, fni, fmr, fmi, r.yp, r.ym, r.ysf, r.dp, r.dm, r.dsf,
                                r.df);
  return r;
}

void Near(double got, double want, double rel, const std::string& what) {
  EXPECT_NEAR(got, want, rel * std::max(1.0, std::abs(want))) << what;
}

TEST(PolarisedExtinction, EveryModelMatchesItsFormulas) {
  std::ifstream in(std::string(QS_TEST_DATA) + "/pol_extinction.txt");
  ASSERT_TRUE(in.good());
  std::string line;
  int cases = 0;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream s(line);
    int model = 0, refined = 0;
    double lambda, s2, h[3], fn[2], fm[2], q2, refs[3], ext[6];
    s >> model >> refined >> lambda >> s2 >> h[0] >> h[1] >> h[2] >> fn[0] >> fn[1] >> fm[0] >> fm[1] >> q2 >>
        refs[0] >> refs[1] >> refs[2];
    for (double& e : ext) s >> e;
    std::vector<double> want(27);
    for (double& v : want) s >> v;
    ASSERT_FALSE(s.fail()) << line;
    std::array<float, 6> e{};
    for (std::size_t j = 0; j < 6; ++j) e[j] = static_cast<float>(ext[j]);
    Set_Up(model, static_cast<float>(lambda), e, refined != 0, static_cast<float>(q2),
           {static_cast<float>(refs[0]), static_cast<float>(refs[1]), static_cast<float>(refs[2])});
    const Result r = Factors({static_cast<float>(h[0]), static_cast<float>(h[1]), static_cast<float>(h[2])},
                             static_cast<float>(s2), static_cast<float>(fn[0]), static_cast<float>(fn[1]),
                             static_cast<float>(fm[0]), static_cast<float>(fm[1]));
    const std::string tag = "model " + std::to_string(model) + ": " + line.substr(0, 40);
    Near(r.yp, want[0], 2e-5, tag + " y+");
    Near(r.ym, want[1], 2e-5, tag + " y-");
    Near(r.ysf, want[2], 2e-5, tag + " ysf");
    const std::array<const std::array<float, 6>*, 4> got = {&r.dp, &r.dm, &r.dsf, &r.df};
    for (std::size_t g = 0; g < 4; ++g)
      for (std::size_t j = 0; j < 6; ++j)
        Near((*got[g])[j], want[3 + 6 * g + j], 2e-3, tag + " derivative " + std::to_string(6 * g + j));
    ++cases;
  }
  EXPECT_EQ(cases, 16);
}

// Reflections and phases whose three factors stay 1 with no derivative; the
// ones outside the limiting sphere or on its surface also leave the run's
// extinction warning.
TEST(PolarisedExtinction, FactorsOfOneAndTheWarning) {
  struct Case {
    const char* what;
    int32_t model, ipow;
    vdl::math3d::Vec3<float> h;
    float s2;
    bool warns;
  };
  const Case cases[] = {
      {"reflection 0 0 0", 1, 0, {0.1f, -0.1f, 0.2f}, 0.01f, false},
      {"powder origin", 4, 2, {1, 2, 3}, 0.1f, false},
      {"model 5", 5, 0, {1, 2, 3}, 0.1f, false},
      {"beyond the limiting sphere, isotropic", 1, 0, {5, 5, 5}, 2.0f, true},
      {"beyond the limiting sphere, anisotropic", 4, 0, {5, 5, 5}, 2.0f, true},
      {"beyond the limiting sphere, Becker-Coppens", 2, 0, {5, 5, 5}, 2.0f, true},
      {"on the limiting sphere", 1, 0, {2, 0, 0}, 1.0f, true},
      {"s2 = 0 with indices", 4, 0, {1, 0, 0}, 0.0f, true},
  };
  for (const Case& c : cases) {
    Set_Up(c.model, 1.0f, {2.0f, 0.5f, 0.3f, 0.1f, 0.1f, 0.1f}, true, 0.7f, {0.1f, 0.2f, 0.1f});
    intensities::Int_Data(1, 1).iPow = c.ipow;
    intensities::Pending_Warning_Flag = false;
    const Result r = Factors(c.h, c.s2, 3.0f, 1.0f, 2.0f, -1.0f);
    EXPECT_EQ(r.yp, 1.0f) << c.what;
    EXPECT_EQ(r.ym, 1.0f) << c.what;
    EXPECT_EQ(r.ysf, 1.0f) << c.what;
    for (const auto* d : {&r.dp, &r.dm, &r.dsf, &r.df})
      for (float v : *d) EXPECT_EQ(v, 0.0f) << c.what;
    EXPECT_EQ(intensities::Pending_Warning_Flag, c.warns) << c.what;
  }
}

// q2 = 0: the spin-flip intensity vanishes (ysf = 1) and both non-flip ones
// are |FN|^2; an isotropic model with Ext1 = 0 gives y = 1 with dy/dExt1 =
// -X/2; an anisotropic model whose E(h) vanishes still has derivatives.
TEST(PolarisedExtinction, LimitsOfTheModels) {
  Set_Up(1, 1.2f, {15.0f, 0, 0, 0, 0, 0}, true, 0.0f, {});
  Result r = Factors({1, 2, 0}, 0.05f, 4.0f, 1.0f, 2.0f, 1.5f);
  EXPECT_EQ(r.ysf, 1.0f);
  EXPECT_EQ(r.yp, r.ym);
  EXPECT_EQ(r.df[0], 0.0f);

  Set_Up(1, 1.2f, {0, 0, 0, 0, 0, 0}, true, 0.6f, {});
  r = Factors({1, 2, 0}, 0.05f, 4.0f, 1.0f, 2.0f, 1.5f);
  const double sl2 = 0.05 * 1.2 * 1.2, sin2t = 2.0 * std::sqrt(sl2 * (1.0 - sl2));
  const double ip = 17.0 + 0.6 * (6.25 + 2.0 * 9.5);
  EXPECT_EQ(r.yp, 1.0f);
  Near(r.dp[0], -0.5 * 0.001 * ip * 1.2 * 1.2 * 1.2 / sin2t, 1e-5, "dy+/dExt1 at Ext1 = 0");

  // E(h) = h^2 - k^2 = 0 for h = k.
  Set_Up(4, 1.2f, {1.0f, -1.0f, 0, 0, 0, 0}, true, 0.6f, {});
  r = Factors({1, 1, 0}, 0.04f, 4.0f, 1.0f, 2.0f, 1.5f);
  EXPECT_EQ(r.yp, 1.0f);
  EXPECT_LT(r.dp[0], 0.0f);
  EXPECT_LT(r.dp[3], 0.0f);
}

}  // namespace
