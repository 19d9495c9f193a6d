// The real Gaunt coefficients against a quadrature of products of the
// library's real harmonics over the sphere, and the coupling constants the
// orbital models are written with.
#include "qd/structure_factors/ff_gaunt.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <tuple>
#include <vector>

#include "vdl/harmonics/harmonics.hpp"

namespace {

using namespace qd::structure_factors;
using vdl::harmonics::Real_Harmonic;

// Gauss-Legendre nodes and weights on [-1, 1].
void Gauss_Legendre(int n, std::vector<double>& x, std::vector<double>& w) {
  x.assign(static_cast<std::size_t>(n), 0.0);
  w.assign(static_cast<std::size_t>(n), 0.0);
  for (int i = 0; i < n; ++i) {
    double z = std::cos(M_PI * (i + 0.75) / (n + 0.5)), dp = 0.0;
    for (int it = 0; it < 100; ++it) {
      double p0 = 1.0, p1 = z;
      for (int k = 2; k <= n; ++k) {
        const double p2 = ((2 * k - 1) * z * p1 - (k - 1) * p0) / k;
        p0 = p1;
        p1 = p2;
      }
      dp = n * (z * p1 - p0) / (z * z - 1.0);
      const double dz = p1 / dp;
      z -= dz;
      if (std::abs(dz) < 1e-15) break;
    }
    x[static_cast<std::size_t>(i)] = z;
    w[static_cast<std::size_t>(i)] = 2.0 / ((1.0 - z * z) * dp * dp);
  }
}

float Y(int32_t l, int32_t k, const vdl::harmonics::Vec3_R& u) {
  const auto [m, p] = Harmonic_Order(l, k);
  return Real_Harmonic(l, m, p, u);
}

// Every product of two harmonics of degree l against every harmonic of
// even degree up to 2l: the table holds exactly the non-zero integrals.
TEST(Real_Gaunt, TablesEqualQuadratureOfTheLibraryHarmonics) {
  std::vector<double> x, w;
  Gauss_Legendre(12, x, w);
  const int nphi = 28;
  for (int32_t l = 1; l <= 3; ++l) {
    std::map<std::tuple<int, int, int, int>, float> table;
    for (const Gaunt_Term& t : Real_Gaunt_Terms(l))
      table[std::make_tuple(int{t.K1}, int{t.K2}, int{t.L}, int{t.K})] = t.G;
    int found = 0;
    for (int32_t k1 = 0; k1 <= 2 * l; ++k1)
      for (int32_t k2 = k1; k2 <= 2 * l; ++k2)
        for (int32_t big = 0; big <= 2 * l; big += 2)
          for (int32_t k = 0; k <= 2 * big; ++k) {
            double sum = 0.0;
            for (std::size_t i = 0; i < x.size(); ++i) {
              const double st = std::sqrt(1.0 - x[i] * x[i]);
              for (int j = 0; j < nphi; ++j) {
                const double phi = 2.0 * M_PI * j / nphi;
                const vdl::harmonics::Vec3_R u = {static_cast<float>(st * std::cos(phi)),
                                                  static_cast<float>(st * std::sin(phi)),
                                                  static_cast<float>(x[i])};
                sum += w[i] * (2.0 * M_PI / nphi) * Y(l, k1, u) * Y(l, k2, u) * Y(big, k, u);
              }
            }
            const auto it = table.find(std::make_tuple(k1, k2, big, k));
            const double g = it == table.end() ? 0.0 : it->second;
            if (it != table.end()) ++found;
            EXPECT_NEAR(g, sum, 2.0e-6)
                << "l " << l << " k1 " << k1 << " k2 " << k2 << " L " << big << " K " << k;
          }
    EXPECT_EQ(found, static_cast<int>(table.size())) << l;
  }
  EXPECT_TRUE(Real_Gaunt_Terms(0).empty());
  EXPECT_TRUE(Real_Gaunt_Terms(4).empty());
}

// A constant of a density coefficient or of its derivative: G of a
// square, 2 G of a cross product, and their derivatives 2 G a_k and 4 G a_k
// with respect to an amplitude. square_only: G of a square alone.
bool Has_Constant(int32_t l, double c, bool square_only = false) {
  for (const Gaunt_Term& t : Real_Gaunt_Terms(l)) {
    const double g = std::abs(static_cast<double>(t.G));
    if (square_only) {
      if (t.K1 == t.K2 && std::abs(g - c) < 1.5e-6) return true;
      continue;
    }
    for (double f : {1.0, 2.0, 4.0})
      if (std::abs(f * g - c) < 1.5e-6) return true;
  }
  return false;
}

TEST(Real_Gaunt, CouplingConstantsOfTheOrbitalModels) {
  // p orbital: c00, c20, c22+ from squares, c22-, c21+, c21- from cross
  // products; the f sample holds derivative constants too.
  for (double c : {0.28209478, 0.12615664, 0.2523133, 0.2185097}) EXPECT_TRUE(Has_Constant(1, c, true)) << c;
  EXPECT_TRUE(Has_Constant(1, 0.4370194)) << 0.4370194;
  for (double c : {0.0402993, 0.0901119, 0.1274374, 0.1560783, 0.161197, 0.1802238, 0.2384136, 0.2417955,
                   0.3121567, 0.3371678, 0.3604475, 0.4414562, 0.4768272})
    EXPECT_TRUE(Has_Constant(2, c)) << c;
  for (double c :
       {0.2548006, 0.3603424, 0.2429428, 0.1881827, 0.2172947, 0.325942,  0.1717865, 0.3548407, 0.343573,
        0.4435509, 0.2370879, 0.4741758, 0.3034355, 0.4071014, 0.2665105, 0.2293757, 0.2051599, 0.3590297,
        0.3077398, 0.3761264, 0.2913463, 0.297354,  0.2303294, 0.4205221, 0.3364177, 0.5096012})
    EXPECT_TRUE(Has_Constant(3, c)) << c;
  // The p-orbital coefficients by harmonic: y11+ (k 2) and y11- (k 0) give
  // c22+ = 0.2185097 (a1^2 - a2^2), y10 alone c20 = 0.2523133.
  std::map<std::tuple<int, int, int, int>, float> p;
  for (const Gaunt_Term& t : Real_Gaunt_Terms(1))
    p[std::make_tuple(int{t.K1}, int{t.K2}, int{t.L}, int{t.K})] = t.G;
  const auto g = [&](int k1, int k2, int big, int k) { return p[std::make_tuple(k1, k2, big, k)]; };
  EXPECT_FLOAT_EQ(g(2, 2, 2, 4), 0.2185097f);
  EXPECT_FLOAT_EQ(g(0, 0, 2, 4), -0.2185097f);
  EXPECT_FLOAT_EQ(g(1, 1, 2, 2), 0.2523133f);
  EXPECT_FLOAT_EQ(2.0f * g(0, 2, 2, 0), 0.4370194f);
}

}  // namespace
