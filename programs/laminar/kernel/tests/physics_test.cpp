// The kernel's intensities against a model written from the physics
// (tools/laminar/make_physics_fixtures.py): points, integrals along l,
// existence probabilities, and closed forms of two limiting cases.
#include <gtest/gtest.h>

#include <cmath>

#include "physics_model.hpp"

namespace lk = laminar::kernel;

namespace {

TEST(PhysicsModel, PointIntensitiesAndIntegralsAlongL) {
  const auto models = physics::Read_Models();
  ASSERT_EQ(models.size(), 6u);
  int points = 0;
  for (const auto& m : models) {
    ASSERT_TRUE(physics::Load(m)) << m.name;
    for (std::size_t i = 0; i < m.stationary.size(); ++i)
      EXPECT_NEAR(lk::layer.existence_prob[i], m.stationary[i], 1e-12) << m.name;
    double scale = 0.0;
    for (const auto& p : m.points) scale += std::fabs(p.intensity) / m.points.size();
    for (const auto& p : m.points) {
      bool ok = true;
      const double value = lk::PNTINT(p.h, p.k, p.l, ok);
      ASSERT_TRUE(ok);
      EXPECT_NEAR(value, p.intensity, 1e-6 * (std::fabs(p.intensity) + 1e-3 * scale))
          << m.name << " " << p.h << " " << p.k << " " << p.l;
      ++points;
    }
    for (const auto& g : m.integrals) {
      lk::Prepare_Row(g.h, g.k);
      bool ok = true;
      const double value = g.kind == "glq16" ? lk::GLQ16(g.h, g.k, g.l0, g.l1, ok)
                                             : lk::AGLQ16(g.h, g.k, g.l0, g.l1, ok);
      EXPECT_TRUE(ok);
      EXPECT_NEAR(value, g.value, 1e-3 * std::fabs(g.value))
          << m.name << " " << g.kind << " " << g.h << " " << g.k;
    }
  }
  EXPECT_EQ(points, 520);
}

// Layers drawn independently of the preceding one: the averaged wave of
// the stack closes to
//   I = <|F|^2> + 2 Re[<F*> X],  X = d <p F e^{i phi}> / (1 - d <p e^{i phi}>),
// with the damping d = 0.999 on each transition.
TEST(PhysicsModel, IndependentStackingEqualsTheHendricksTellerForm) {
  auto models = physics::Read_Models();
  ASSERT_TRUE(physics::Load(models[1]));  // the neutron model's layers and cell
  const double p[2] = {0.35, 0.65};
  const double Rz[2] = {1.0, 0.93};
  const double Rx[2] = {0.0, 1.0 / 3.0};
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 2; ++j) {
      lk::stacking.alpha[i][j] = p[j];
      lk::stacking.R_ij[i][j] = {Rx[j], 0.0, Rz[j]};
    }
  lk::stacking.infinite_stack = true;
  ASSERT_TRUE(lk::GET_G());
  EXPECT_NEAR(lk::layer.existence_prob[0], 0.35, 1e-14);
  for (const auto& hk : {std::pair{0, 0}, std::pair{1, 0}, std::pair{2, 1}}) {
    for (double l = -2.0; l <= 2.0; l += 0.173) {
      bool ok = true;
      const double value = lk::PNTINT(hk.first, hk.second, l, ok);
      ASSERT_TRUE(ok);
      const auto& F = lk::work.layer_f;
      const double d = 0.999;
      lk::Complex mean_f, wave, phase;
      double mean_f2 = 0.0;
      for (int j = 0; j < 2; ++j) {
        const lk::Complex e = std::polar(1.0, 2.0 * M_PI * (hk.first * Rx[j] + l * Rz[j]));
        mean_f += p[j] * std::conj(F[j]);
        mean_f2 += p[j] * std::norm(F[j]);
        wave += p[j] * e * F[j];
        phase += p[j] * e;
      }
      const lk::Complex X = d * wave / (1.0 - d * phase);
      const double closed = mean_f2 + 2.0 * (mean_f * X).real();
      EXPECT_NEAR(value, closed, 1e-9 * (std::fabs(closed) + 1.0))
          << hk.first << " " << hk.second << " " << l;
    }
  }
}

}  // namespace

namespace {

// A sequence of one layer type: the closed geometric form of the set-up's
// shortcut equals the sum over the sequence, also on the Bragg condition.
TEST(PhysicsModel, AUniformSequenceSumsInClosedForm) {
  auto models = physics::Read_Models();
  ASSERT_TRUE(physics::Load(models[4]));  // the explicit sequence
  lk::stacking.l_cnt = 7.0f;
  for (int k = 0; k < 7; ++k) lk::stacking.layer_sequence[k] = 2;
  bool ok = true;
  testing::internal::CaptureStdout();
  lk::OPTIMZ(ok);
  testing::internal::GetCapturedStdout();
  ASSERT_TRUE(lk::setup.uniform_sequence);
  for (const double l : {0.0, 1.0, 0.3, 1.77, -2.4}) {
    lk::setup.uniform_sequence = true;
    const double closed = lk::PNTINT(1, 1, l, ok);
    lk::setup.uniform_sequence = false;
    const double summed = lk::PNTINT(1, 1, l, ok);
    EXPECT_NEAR(closed, summed, 1e-10 * (std::fabs(summed) + 1e-6)) << l;
  }
}

}  // namespace
