// sp-hybrid form-factor model against a direct quadrature of the hybrid
// density's plane-wave transform, its derivatives against central
// differences, its special mixtures and its stops.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ff_model_checks.hpp"
#include "platform/records/records.hpp"
#include "qd/run_state/run_messages.hpp"
#include "qd/run_state/run_state.hpp"
#include "qd/structure_factors/ff_models.hpp"
#include "qd/structure_factors/mode_kernel.hpp"
#include "run_arrays.hpp"
#include "vdl/messages/recording.hpp"

namespace {

using namespace qd;
using namespace qd::structure_factors;

// The ten parameters as the tests use them: 1 scales the form factor, 2, 3 and 5 are p amplitudes,
// 7 is the s amplitude, 4, 6 and 8 are phases in degrees, and 9 and 10 are the charges of the p
// and s functions.
struct Hybrid_Case {
  int32_t model = 0, np = 0, ns = 0;
  float s2 = 0.0f;
  Vec3F u{};
  std::vector<float> params = std::vector<float>(10);
  double fr = 0.0, fi = 0.0;
};

std::vector<Hybrid_Case> Read_Cases() {
  return ff_checks::Read_Records<Hybrid_Case>(
      QS_TEST_DATA "/hybrid_quadrature.txt", "disp", [](std::istringstream& is, Hybrid_Case& c) {
        is >> c.model >> c.np >> c.ns >> c.s2 >> c.u[0] >> c.u[1] >> c.u[2];
        for (float& p : c.params) is >> p;
        is >> c.fr >> c.fi;
      });
}

struct Stopped {
  std::string message;
};
std::string Last_Message;
void Record_Message(std::string_view t) { Last_Message = t; }
// Relies on the message being printed before the stop is called, since the exception takes its
// text from Last_Message.
void Throw_Stop(int) { throw Stopped{Last_Message}; }

class Sp_Hybrid_Test : public ::testing::Test {
 protected:
  void SetUp() override {
    ff_checks::Start_Model_Test();
    Print_Message = Record_Message;
    Stop_Run = Throw_Stop;
  }
  void TearDown() override {
    Ff_Objects.clear();
    Print_Message = Print_Message_Run;
    Stop_Run = Stop_Process;
  }

  static void Load(int32_t model, int32_t np, int32_t ns, const std::vector<float>& params) {
    // The record holds np, ns, model in this order, unlike the argument list, where the model
    // comes first.
    ff_checks::Load_Model_Atom("DISP", {np, ns, model, 0, 0, 0}, params);
  }
};

TEST_F(Sp_Hybrid_Test, FormFactorEqualsTheQuadratureOfTheDensity) {
  const auto cases = Read_Cases();
  ASSERT_EQ(cases.size(), 18u);
  for (const auto& c : cases) {
    const std::string what = "model " + std::to_string(c.model) + " np " + std::to_string(c.np) + " ns " +
                             std::to_string(c.ns) + " s2 " + std::to_string(c.s2);
    Load(c.model, c.np, c.ns, c.params);
    // Presetting both parts to 9 shows that the call sets them, even where the result is 0.
    float fr = 9.0f, fi = 9.0f;
    Calc_Mag_FF_SP_Hybrid(1, c.s2, c.u, fr, fi);
    EXPECT_NEAR(fr, c.fr, 2.0e-5) << what;
    EXPECT_NEAR(fi, c.fi, 2.0e-5) << what;
    // At s2 = 0 the plane wave is 1 everywhere, so the transform is the integral of the normalised
    // density: parameter 1, with no imaginary part.
    if (c.s2 == 0.0f) {
      EXPECT_NEAR(fr, c.params[0], 1.0e-5) << what;
      EXPECT_EQ(fi, 0.0f) << what;
    }
    // The call writes the phases back reduced to 0 up to, but not including, 360 degrees; -30
    // would have to read 330.
    for (int32_t j : {4, 6, 8}) {
      EXPECT_GE(Ff_Param(1, j), 0.0f) << what;
      EXPECT_LT(Ff_Param(1, j), 360.0f) << what;
    }
    std::vector<ff_checks::Step> steps;
    for (int32_t j = 1; j <= 10; ++j) {
      const float x = std::abs(Ff_Param(1, j));
      // Phases move by half a degree because a degree changes little. Charges take 1 percent and
      // the rest 0.1 percent of max(1, |x|): a charge of 4 moves by 0.04, an amplitude of 0.4 by
      // 0.001.
      steps.push_back(
          {j, j == 4 || j == 6 || j == 8 ? 0.5f : (j >= 9 ? 1.0e-2f : 1.0e-3f) * std::max(1.0f, x)});
    }
    ff_checks::Expect_Derivatives(
        what,
        [&](float& r, float& i, Column_Derivs* dr, Column_Derivs* di) {
          Calc_Mag_FF_SP_Hybrid(1, c.s2, c.u, r, i, dr, di);
        },
        steps, 3.0e-4f, 3.0e-3f);
  }
}

// Without the s amplitude the hybrid is the p orbital of the same radial
// function; without the p amplitudes it is the s density; an s + p_z
// mixture is odd along z and loses its imaginary part in quadrature.
TEST_F(Sp_Hybrid_Test, PureAndQuadratureMixtures) {
  const float s2 = 0.04f;
  const Vec3F u = {0.3f, -0.5f, 0.8f}, minus_u = {-0.3f, 0.5f, -0.8f};
  float fr = 0.0f, fi = 0.0f, fr2 = 0.0f, fi2 = 0.0f;

  // The s amplitude, parameter 7, is 0, so the s phase of 15 and the s charge of 4 must have no
  // effect.
  Load(0, 3, 3, {1.2f, 0.4f, -0.3f, 70.0f, 0.8f, 20.0f, 0.0f, 15.0f, 5.0f, 4.0f});
  Calc_Mag_FF_SP_Hybrid(1, s2, u, fr, fi);
  // The same atom becomes a p orbital model: selector 3 asks for the hydrogen-like function with n
  // = 3, the first six parameters keep their meaning, and parameter 7 is now the charge, 5 as
  // above.
  Atom(1).Atom_Type = "DIPO";
  Ff_Objects[0].Ff_Exponents = {0, 3, 0, 0, 0, 0};
  for (int32_t j = 1; j <= 6; ++j) Ff_Param(1, j) = std::array{1.2f, 0.4f, -0.3f, 70.0f, 0.8f, 20.0f}[j - 1];
  Ff_Param(1, 7) = 5.0f;
  Calc_Mag_FF_P_Orbital(1, 1, s2, u, fr2, fi2);
  EXPECT_NEAR(fr, fr2, 1.0e-6f);
  EXPECT_EQ(fi, 0.0f);

  std::array<float, 1> j{}, dj{};
  const auto q = static_cast<float>(12.566370614359172 * std::sqrt(static_cast<double>(s2)));
  Calc_Hydrogen_Radial_Integrals(3, 0, 0, 4.0f, q, j, dj);
  // With s alone the normalisation cancels size and sign of the amplitude, 0.49 / 0.49 = 1, so
  // -0.7 leaves 1.2 times the order 0 integral.
  Load(0, 3, 3, {1.2f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, -0.7f, 15.0f, 5.0f, 4.0f});
  Calc_Mag_FF_SP_Hybrid(1, s2, u, fr, fi);
  EXPECT_NEAR(fr, 1.2f * j[0], 1.0e-6f);
  EXPECT_EQ(fi, 0.0f);

  // s + p_z with equal phases: FI odd in the direction; 90 degrees apart: 0.
  Load(-1, 2, 1, {1.0f, 0.0f, 0.0f, 0.0f, 0.6f, 40.0f, 0.8f, 40.0f, 3.0f, 2.0f});
  Calc_Mag_FF_SP_Hybrid(1, s2, u, fr, fi);
  Calc_Mag_FF_SP_Hybrid(1, s2, minus_u, fr2, fi2);
  // Without this check an imaginary part of 0 in both directions would pass the comparison below.
  EXPECT_GT(std::abs(fi), 1.0e-3f);
  EXPECT_NEAR(fi2, -fi, 1.0e-7f);
  EXPECT_NEAR(fr2, fr, 1.0e-7f);
  // The s and p_z phases are now 130 and 40 degrees; the cross term goes with the cosine of their
  // difference, which is 0 at 90.
  Ff_Param(1, 8) = 130.0f;
  Calc_Mag_FF_SP_Hybrid(1, s2, u, fr, fi);
  EXPECT_NEAR(fi, 0.0f, 1.0e-7f);
}

// A zero norm gives nothing with one message per atom and cycle; bad
// hydrogen-like inputs stop the run, the p function's checks first.
TEST_F(Sp_Hybrid_Test, ZeroNormAndStops) {
  Start_Kernel_Cycle(7);
  // All four amplitudes, parameters 2, 3, 5 and 7, are 0, so there is nothing to normalise by.
  Load(0, 2, 2, {1.0f, 0.0f, 0.0f, 10.0f, 0.0f, 20.0f, 0.0f, 30.0f, 3.0f, 2.0f});
  Column_Derivs dr{}, di{};
  dr.fill(4.0f);
  di.fill(4.0f);
  float fr = 3.0f, fi = 3.0f;
  ::testing::internal::CaptureStdout();
  for (int call = 0; call < 3; ++call) Calc_Mag_FF_SP_Hybrid(1, 0.02f, {0.0f, 0.0f, 1.0f}, fr, fi, &dr, &di);
  // Buffered records must reach stdout before the capture ends, or the message would be missing
  // from the text.
  records::Flush_All();
  std::fflush(stdout);
  const std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(fr, 0.0f);
  EXPECT_EQ(fi, 0.0f);
  EXPECT_EQ(dr, Column_Derivs{});
  EXPECT_EQ(di, Column_Derivs{});
  const auto first = out.find("**** ERROR: Zero norm of an orbital, nothing is calculated");
  ASSERT_NE(first, std::string::npos);
  // "Zero norm" starts 12 characters into the message, so a search from 20 on passes the first one
  // and finds only a repeat.
  EXPECT_EQ(out.find("Zero norm", first + 20), std::string::npos);
  EXPECT_EQ(Ff_Param(1, 8), 30.0f);

  struct Stop_Case {
    int32_t np, ns;
    float zp, zs;
    std::string message;
  };
  // The trailing blank in the second case marks the sp cross integral as its source: ns = 1 is
  // refused there, although the mixture test above uses it with model -1.
  const std::vector<Stop_Case> stops = {
      {1, 2, 3.0f, 2.0f, " Invalid n in hydrogen-like radial function"},
      {2, 1, 3.0f, 2.0f, " Invalid n in hydrogen-like radial function "},
      {2, 2, 3.0f, 0.0f, "Zeff smaller or equal zero in hydrogen-like radial function"},
      {2, 2, -1.0f, 2.0f, "Zeff smaller or equal zero in hydrogen-like radial function"},
  };
  for (const auto& s : stops) {
    Load(0, s.np, s.ns, {1.0f, 0.5f, 0.2f, 10.0f, 0.3f, 20.0f, 0.6f, 30.0f, s.zp, s.zs});
    try {
      Calc_Mag_FF_SP_Hybrid(1, 0.02f, {0.0f, 0.0f, 1.0f}, fr, fi);
      ADD_FAILURE() << "no stop for np " << s.np << " ns " << s.ns;
    } catch (const Stopped& e) {
      EXPECT_EQ(e.message, s.message) << "np " << s.np << " ns " << s.ns;
    }
  }
}

}  // namespace
