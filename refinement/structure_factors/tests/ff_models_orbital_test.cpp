// Orbital form-factor models (p, d, f) against a direct quadrature of the
// orbital density's plane-wave transform, their derivatives against central
// differences, and the edge cases of the model.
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
#include "qd/run_state/run_state.hpp"
#include "qd/structure_factors/ff_models.hpp"
#include "qd/structure_factors/mode_kernel.hpp"
#include "run_arrays.hpp"
#include "vdl/messages/recording.hpp"

namespace {

using namespace qd;
using namespace qd::structure_factors;

// One "orb" record. The number of parameters depends on l, so params stays empty until the reader
// knows the degree.
struct Orbital_Case {
  int32_t l = 0, selector = 0;
  float s2 = 0.0f;
  Vec3F u{};
  std::vector<float> params;
  double f = 0.0;
};

std::vector<Orbital_Case> Read_Cases() {
  return ff_checks::Read_Records<Orbital_Case>(
      QS_TEST_DATA "/orbital_quadrature.txt", "orb", [](std::istringstream& is, Orbital_Case& c) {
        is >> c.l >> c.selector >> c.s2 >> c.u[0] >> c.u[1] >> c.u[2];
        // l has to be read before this line: degrees 1, 2 and 3 give 7, 11 and 15 parameters, and
        // the loop below reads exactly that many.
        c.params.resize(static_cast<std::size_t>(4 * c.l + 3));
        for (float& p : c.params) is >> p;
        is >> c.f;
      });
}

using Model = void (*)(int32_t, int32_t, float, const Vec3F&, float&, float&, Column_Derivs*, Column_Derivs*);
// Any degree other than 1 or 2 gets the f model. A call through the pointer must pass all eight
// arguments, since default arguments do not carry over to a function pointer.
Model Model_Of(int32_t l) {
  return l == 1 ? Calc_Mag_FF_P_Orbital : l == 2 ? Calc_Mag_FF_D_Orbital : Calc_Mag_FF_F_Orbital;
}

class Orbital_Test : public ::testing::Test {
 protected:
  // Each test begins in kernel cycle 1 with recording restarted, which the count of messages per
  // cycle at the end relies on.
  void SetUp() override { ff_checks::Start_Model_Test(); }
  void TearDown() override { Ff_Objects.clear(); }

  // Atom 1 as an orbital atom of degree l with the parameters and selector.
  static void Load(int32_t l, int32_t selector, const std::vector<float>& params) {
    // The selector goes into the second of the record's six integers; the other five stay 0 for an
    // orbital.
    ff_checks::Load_Model_Atom(l == 1 ? "DIPO" : l == 2 ? "QUAD" : "HXAP", {0, selector, 0, 0, 0, 0}, params);
  }
};

TEST_F(Orbital_Test, FormFactorsEqualTheQuadratureOfTheDensity) {
  const auto cases = Read_Cases();
  ASSERT_EQ(cases.size(), 18u);
  for (const auto& c : cases) {
    const std::string what = "l " + std::to_string(c.l) + " selector " + std::to_string(c.selector) + " s2 " +
                             std::to_string(c.s2);
    Load(c.l, c.selector, c.params);
    float fr = 9.0f, fi = 9.0f;
    Column_Derivs dr{}, di{};
    di.fill(5.0f);
    Model_Of(c.l)(1, 1, c.s2, c.u, fr, fi, &dr, &di);
    EXPECT_NEAR(fr, c.f, 2.0e-5) << what;
    EXPECT_EQ(fi, 0.0f) << what;
    // A successful orbital call leaves DI as it found it, so the fill value survives. Only the
    // zero-norm case further down requires DI to be cleared.
    EXPECT_EQ(di[20], 5.0f) << what;
    if (c.s2 == 0.0f) {
      EXPECT_NEAR(fr, c.params[0], 1.0e-5) << what;
    }
    // Every parameter column against central differences; the phases as
    // reduced into [0, 360) by the call.
    const auto npar = static_cast<int32_t>(c.params.size());
    for (int32_t j = 1; j <= npar; ++j) {
      // Phases are the even parameters from 4 up to the one before the last: 4 and 6 of 7 for a p
      // orbital, 4 to 10 of 11 for a d orbital. The last parameter is the exponent.
      const bool is_phase = j >= 4 && j < npar && j % 2 == 0;
      if (is_phase) {
        EXPECT_GE(Ff_Param(1, j), 0.0f) << what;
        EXPECT_LT(Ff_Param(1, j), 360.0f) << what;
      }
      // x is taken from the atom and not from the record, because the call above may have reduced
      // a phase.
      const float x = Ff_Param(1, j);
      // A phase moves by half a degree. Other parameters move in proportion to their size but
      // never by less than the base step: an exponent of 8 by 0.08, an amplitude of 0.3 by 0.001.
      const float h = is_phase ? 0.5f : (j == npar ? 1.0e-2f : 1.0e-3f) * std::max(1.0f, std::abs(x));
      float fp = 0.0f, fm = 0.0f, f0 = 0.0f;
      Ff_Param(1, j) = x + h;
      Model_Of(c.l)(1, 1, c.s2, c.u, fp, f0, nullptr, nullptr);
      Ff_Param(1, j) = x - h;
      Model_Of(c.l)(1, 1, c.s2, c.u, fm, f0, nullptr, nullptr);
      // The stepped calls write phases back too: x = 0 stepped down to -0.5 is stored as 359.5.
      // Both steps therefore start from the saved x, which is put back here.
      Ff_Param(1, j) = x;
      const float num = (fp - fm) / (2.0f * h);
      EXPECT_NEAR(dr[static_cast<std::size_t>(17 + j)], num, 3.0e-4f + 3.0e-3f * std::abs(num))
          << what << " parameter " << j;
    }
  }
}

// A p orbital along z seen along z: Occ (j0 - 2 j2), y20(z) being
// sqrt(5 / (4 pi)); along no direction at
// all Occ j0; the same orbital with every amplitude doubled is the same.
TEST_F(Orbital_Test, AxialOrbitalsZeroDirectionAndScaling) {
  const float s2 = 0.05f;
  // The only non-zero amplitude is 0.7, not 1, so the expected value holds only if the model
  // divides by the norm.
  Load(1, 2, {1.5f, 0.0f, 0.0f, 0.0f, 0.7f, 10.0f, 3.2f});
  std::array<float, 2> j{}, dj{};
  // The expected values use the library's own radial integrals, so this test checks the angular
  // part and the normalisation.
  Orbital_Radial_Integrals(1, 1, 1, 3.2f, s2, j, dj);
  float fr = 0.0f, fi = 0.0f;
  // The direction has length 2, so the model must normalise it itself.
  Calc_Mag_FF_P_Orbital(1, 1, s2, {0.0f, 0.0f, 2.0f}, fr, fi);
  EXPECT_NEAR(fr, 1.5f * (j[0] - 2.0f * j[1]), 2.0e-6f);
  Calc_Mag_FF_P_Orbital(1, 1, s2, {0.0f, 0.0f, 0.0f}, fr, fi);
  EXPECT_NEAR(fr, 1.5f * j[0], 2.0e-6f);

  const std::vector<float> d = {1.0f, 0.3f, -0.5f, 40.0f, 0.2f, 100.0f, 0.6f, 200.0f, -0.4f, 300.0f, 8.0f};
  std::vector<float> d2 = d;
  // Indices 1, 2, 4, 6 and 8 are the amplitudes; occupation, phases and exponent keep their
  // values.
  for (int32_t k : {1, 2, 4, 6, 8}) d2[static_cast<std::size_t>(k)] *= 2.0f;
  const Vec3F u = {0.3f, -0.8f, 0.5f};
  Column_Derivs dr{}, dr2{};
  float f1 = 0.0f, f2 = 0.0f;
  Load(2, 3, d);
  Calc_Mag_FF_D_Orbital(1, 1, s2, u, f1, fi, &dr);
  Load(2, 3, d2);
  Calc_Mag_FF_D_Orbital(1, 1, s2, u, f2, fi, &dr2);
  EXPECT_NEAR(f1, f2, 1.0e-6f);
  // A form factor unchanged by a common scaling of the amplitudes has no slope along them, so the
  // sum of amplitude times derivative must vanish.
  float dot = 0.0f;
  for (int32_t k : {1, 2, 4, 6, 8})
    dot += dr[static_cast<std::size_t>(18 + k)] * d[static_cast<std::size_t>(k)];
  EXPECT_NEAR(dot, 0.0f, 1.0e-5f);
  // The amplitude derivatives are left out here: doubling the amplitudes halves them, while those
  // of occupation, phases and exponent stay the same.
  for (int32_t k : {0, 3, 5, 7, 9, 10})
    EXPECT_NEAR(dr[static_cast<std::size_t>(18 + k)], dr2[static_cast<std::size_t>(18 + k)], 1.0e-5f) << k;
}

TEST_F(Orbital_Test, PhasesAreReducedAndWrittenBack) {
  Load(3, 4,
       {1.0f, 0.5f, 0.1f, 725.0f, 0.1f, -90.0f, 0.1f, 370.0f, 0.1f, -30.0f, 0.1f, 360.0f, 0.1f, 0.0f, 9.0f});
  float fr = 0.0f, fi = 0.0f;
  Calc_Mag_FF_F_Orbital(1, 1, 0.01f, {1.0f, 0.0f, 0.0f}, fr, fi);
  // 725 loses two turns and becomes 5, -90 gains one and becomes 270, and 360 becomes 0 because
  // the upper end of the range is excluded.
  const std::array<float, 6> want = {5.0f, 270.0f, 10.0f, 330.0f, 0.0f, 0.0f};
  for (std::size_t k = 0; k < want.size(); ++k)
    EXPECT_NEAR(Ff_Param(1, static_cast<int32_t>(4 + 2 * k)), want[k], 1.0e-4f) << k;
}

// A zero norm gives nothing, zero derivatives, and one message per atom
// and cycle.
TEST_F(Orbital_Test, ZeroNormReportedOncePerCycle) {
  // All five amplitudes are 0 while occupation and exponent are ordinary values, so the norm alone
  // stops the calculation.
  Load(2, 3, {1.0f, 0.0f, 0.0f, 10.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 8.0f});
  Column_Derivs dr{}, di{};
  dr.fill(4.0f);
  di.fill(4.0f);
  float fr = 3.0f, fi = 3.0f;
  std::string out;
  // out is captured by reference, so the same counter serves both captures and counts everything
  // collected so far.
  const auto count = [&out] {
    const std::string& s = out;
    int n = 0;
    for (auto p = s.find("**** ERROR: Zero norm of an orbital, nothing is calculated");
         p != std::string::npos; p = s.find("**** ERROR: Zero norm", p + 1))
      ++n;
    return n;
  };
  ::testing::internal::CaptureStdout();
  for (int call = 0; call < 3; ++call)
    Calc_Mag_FF_D_Orbital(1, 1, 0.02f, {0.0f, 0.0f, 1.0f}, fr, fi, &dr, &di);
  // The records are flushed first and stdout after them, both before the capture ends; a message
  // still in a buffer would be missed by the count.
  records::Flush_All();
  std::fflush(stdout);
  out = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(fr, 0.0f);
  EXPECT_EQ(fi, 0.0f);
  EXPECT_EQ(dr, Column_Derivs{});
  EXPECT_EQ(di, Column_Derivs{});
  EXPECT_EQ(count(), 1);
  // A new cycle lets the same atom report again.
  Start_Kernel_Cycle(2);
  ::testing::internal::CaptureStdout();
  Calc_Mag_FF_D_Orbital(1, 1, 0.02f, {0.0f, 0.0f, 1.0f}, fr, fi);
  records::Flush_All();
  std::fflush(stdout);
  // The second capture is appended, so the expected total is 2: one message from each cycle.
  out += ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(count(), 2);
}

}  // namespace
