// The reproducible random generator, the sampling bounds of reciprocal
// space, the threshold intensity and the rod-sharpness test.
#include <cmath>
#include <limits>

#include "laminar/kernel/kernel.hpp"
#include "platform/records/records.hpp"

namespace laminar::kernel {
namespace {

std::array<double, 55> ran_table{};
int32_t ran_next = 0, ran_nextp = 0;
bool ran_started = false;

// trunc of a quotient as an order count, saturated to the int32 range.
int32_t Order_Count(double q) {
  if (!(q > 0.0)) return 0;
  if (q >= static_cast<double>(std::numeric_limits<int32_t>::max()))
    return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(q);
}

double Two_Theta(int32_t h, int32_t k, double l) {
  return 2.0 * std::asin(diffraction.lambda / 2.0 * std::sqrt(Reciprocal_Length2(h, k, l)));
}

}  // namespace

double Uniform_Random(int32_t& seed) {
  constexpr double M = 4000000.0;
  constexpr double seed_constant = 1618033.0;
  if (seed < 0 || !ran_started) {
    ran_started = true;
    double mj = std::fmod(seed_constant - std::fabs(static_cast<double>(seed)), M);
    ran_table[54] = mj;
    double mk = 1.0;
    for (int32_t i = 1; i <= 54; ++i) {
      const int32_t ii = (21 * i) % 55;
      ran_table[ii - 1] = mk;
      mk = mj - mk;
      if (mk < 0.0) mk += M;
      mj = ran_table[ii - 1];
    }
    for (int32_t pass = 0; pass < 4; ++pass)
      for (int32_t i = 1; i <= 55; ++i) {
        ran_table[i - 1] -= ran_table[(i + 30) % 55];
        if (ran_table[i - 1] < 0.0) ran_table[i - 1] += M;
      }
    ran_next = 0;
    ran_nextp = 31;
    seed = 1;
  }
  if (++ran_next == 56) ran_next = 1;
  if (++ran_nextp == 56) ran_nextp = 1;
  double mj = ran_table[ran_next - 1] - ran_table[ran_nextp - 1];
  if (mj < 0.0) mj += M;
  ran_table[ran_next - 1] = mj;
  return mj * 2.5e-7;
}

void Set_Sampling_Bounds() {
  const double s = 2.0 * std::sin(setup.max_angle / 2.0);
  auto orders = [&](double metric) { return Order_Count(s / (diffraction.lambda * std::sqrt(metric))); };
  int32_t h = orders(constants.a0), k = orders(constants.b0);
  // A wavelength that no halving brings to two orders (not a number, or a
  // degenerate cell) stops after as many halvings as a double allows.
  for (int32_t halvings = 0; (h < 2 || k < 2) && halvings < 1100; ++halvings) {
    diffraction.lambda *= 0.5;
    h = orders(constants.a0);
    k = orders(constants.b0);
  }
  const int32_t l = orders(constants.c0);
  setup.h_bound = std::min(h, 10);
  setup.k_bound = std::min(k, 10);
  setup.l_bound = std::min(l, 10);
}

bool THRESH(bool& ok) {
  setup.max_angle = constants.pi / 4.0;
  Set_Sampling_Bounds();
  int32_t seed = -1;
  double sum = 0.0;
  for (int32_t accepted = 0; accepted < setup.n_trials;) {
    const int32_t h = static_cast<int32_t>((setup.h_bound + 1) * Uniform_Random(seed));
    const int32_t k = static_cast<int32_t>((setup.k_bound + 1) * Uniform_Random(seed));
    const double l = setup.l_bound * Uniform_Random(seed);
    // A point beyond the limiting sphere has no angle and lies outside the cone.
    if (!(Two_Theta(h, k, l) <= setup.max_angle)) continue;
    sum += PNTINT(h, k, l, ok);
    if (!ok) {
      records::Write_Formatted(6, "(1X,A)", {"ERROR in intensity calculation in THRESH"});
      records::Write_Formatted(6, "(A,I3,A,I3,A,F7.2)", {"   at h,k,l = ", h, ",", k, ",", l});
      return false;
    }
    ++accepted;
  }
  if (setup.n_trials >= 1) setup.threshold_intensity = 1.0e-5 * sum / setup.n_trials;
  return true;
}

bool Test_Sharp_Rod(int32_t h, int32_t k, double dl) {
  if (!(dl > 0.0)) return false;  // the walk along the rod would never end
  bool ok = true;
  double l = 0.0;
  double i1 = PNTINT(h, k, l, ok);
  if (!ok) return false;
  while (i1 < 1.0e-4) {
    const double next = l + dl;
    const double sine = diffraction.lambda / 2.0 * std::sqrt(Reciprocal_Length2(h, k, next));
    if (!(std::asin(sine) < constants.pi / 2.0)) return false;
    l = next;
    i1 = PNTINT(h, k, l, ok);
    if (!ok) return false;
  }
  const double theta = std::asin(diffraction.lambda / 2.0 * std::sqrt(Reciprocal_Length2(h, k, l)));
  const double delta = std::fmin(calculation.d_theta, calculation.th2_max / 2.0 - theta);
  const double S = 2.0 * std::sin(theta + delta) / diffraction.lambda;
  const double H = h, K = k;
  const auto& c = constants;
  const double l2 = l + 0.01 * std::sqrt((S * S - H * H * c.a0 - K * K * c.b0 - H * K * c.d0) / c.c0);
  const double i2 = PNTINT(h, k, l2, ok);
  return ok && 2.0 * i2 < i1;
}

}  // namespace laminar::kernel
