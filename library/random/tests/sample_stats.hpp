#pragma once
// Mean and variance of N draws, for the statistical checks of the deviates.
// Every check seeds the generator first, so each run sees the same draws and
// the bounds below are exact pass/fail lines, not probabilities.
#include <cmath>
#include <functional>

namespace random_test {

struct Moments {
  double mean = 0, variance = 0;
};

inline Moments Sample(int n, const std::function<double()>& draw) {
  double s = 0, s2 = 0;
  for (int i = 0; i < n; ++i) {
    const double x = draw();
    s += x;
    s2 += x * x;
  }
  Moments m;
  m.mean = s / n;
  m.variance = s2 / n - m.mean * m.mean;
  return m;
}

// Modified Bessel function I_v(x) by its power series.
inline double Bessel_I(int v, double x) {
  double term = std::pow(x / 2, v) / std::tgamma(v + 1.0), sum = term;
  for (int k = 1; k < 200; ++k) {
    term *= (x * x / 4) / (k * double(k + v));
    sum += term;
  }
  return sum;
}

}  // namespace random_test
