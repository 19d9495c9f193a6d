/*
 * Supplies the numerical parts of the G(r) model as functions without shared state.
 * Longest_Diagonal widens the r range for both Translation_Candidates, which estimates the size of
 * the search, and Get_Lattice_Translations, which carries it out; the two use the same margins and
 * have to change together. The envelope and Gaussian functions fill spans given by the caller and
 * stop at the shorter one.
 */
#include "nanopair/pdf/envelope.hpp"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <limits>

namespace nanopair::pdf {

namespace {

vdl::cell::Vec3R Cartesian(const vdl::cell::Cell_Type& cell, float x, float y, float z) {
  const auto& m = cell.Cr_Orth_cel;
  return {m[0][0] * x + m[0][1] * y + m[0][2] * z, m[1][0] * x + m[1][1] * y + m[1][2] * z,
          m[2][0] * x + m[2][1] * y + m[2][2] * z};
}

float Squared(const vdl::cell::Vec3R& v) { return v[0] * v[0] + v[1] * v[1] + v[2] * v[2]; }

// Clamped before rounding, so a huge or infinite quotient still fits an int32_t.
int32_t Nearest(float v) { return static_cast<int32_t>(std::lround(std::clamp(v, -1.0e6f, 1.0e6f))); }

}  // namespace

void Calc_Size_Envelope(std::span<const float> r, float diameter, int32_t terms, std::span<float> env,
                        std::span<float> denv) {
  std::fill(env.begin(), env.end(), 0.0f);
  std::fill(denv.begin(), denv.end(), 0.0f);
  // Below three terms the divisor (n - 1)(n - 2) of the coefficients would be zero.
  if (terms < 3 || !(diameter > 0.0f)) return;
  const float n = static_cast<float>(terms);
  std::vector<float> c(static_cast<std::size_t>(terms - 1));
  for (int32_t k = 0; k <= terms - 2; ++k) {
    const float fk = static_cast<float>(k);
    // For n = 4 this gives c_0 = 1, c_1 = 0.625 and c_2 = 0.25. As c_0 is 1, the envelope is 1 at
    // r = 0.
    c[static_cast<std::size_t>(k)] = 1.0f - (fk / n) * (1.5f + 0.5f * (fk - 1.0f) * (fk - 2.0f) /
                                                                   ((n - 1.0f) * (n - 2.0f)));
  }
  for (std::size_t j = 0; j < r.size() && j < env.size(); ++j) {
    const float x = r[j] / diameter;
    float p = 0.0f, term = 1.0f;  // term = x^k / k!
    for (int32_t k = 0; k <= terms - 2; ++k) {
      if (k > 0) term *= x / static_cast<float>(k);
      p += c[static_cast<std::size_t>(k)] * term;
    }
    float q = 0.0f;  // x P'(x) = sum_{k>=1} c_k x^k / (k-1)!
    term = 1.0f;     // x^(k-1) / (k-1)!
    for (int32_t k = 1; k <= terms - 2; ++k) {
      q += c[static_cast<std::size_t>(k)] * term * x;
      term *= x / static_cast<float>(k);
    }
    const float e = std::exp(-x);
    env[j] = p * e;
    // From env = P(x) exp(-x) and dx/dD = -x/D follows denv = (x env - x P'(x) exp(-x)) / D; q
    // already holds x P'(x).
    if (j < denv.size()) denv[j] = (x * env[j] - q * e) / diameter;
  }
}

float Longest_Diagonal(const vdl::cell::Cell_Type& cell) {
  // The opposite corners give the same lengths, so four sign choices cover the eight directions.
  const float d1 = Squared(Cartesian(cell, 1, 1, 1));
  const float d2 = Squared(Cartesian(cell, -1, 1, 1));
  const float d3 = Squared(Cartesian(cell, 1, -1, 1));
  const float d4 = Squared(Cartesian(cell, 1, 1, -1));
  return std::sqrt(std::max({d1, d2, d3, d4}));
}

double Translation_Candidates(const vdl::cell::Cell_Type& cell, float rmax) {
  const double hi = static_cast<double>(rmax) + static_cast<double>(Longest_Diagonal(cell));
  double count = 1.0;
  for (std::size_t k = 0; k < 3; ++k) {
    const double l = static_cast<double>(cell.Cell_Lengths[k]);
    if (!(l > 0.0) || !std::isfinite(hi)) return std::numeric_limits<double>::infinity();
    // Counted in double, where a large range cannot overflow. A cubic cell of 5 with rmax = 20 has
    // a diagonal of 8.66, so 28.66 / 5 rounds to 6, plus 2 gives 8 and the count is 17^3 = 4913.
    count *= 2.0 * (std::round(hi / l) + 2.0) + 1.0;
  }
  return count;
}

std::vector<std::array<int32_t, 3>> Get_Lattice_Translations(const vdl::cell::Cell_Type& cell, float rmin,
                                                             float rmax, float* dmax) {
  const float d = Longest_Diagonal(cell);
  if (dmax) *dmax = d;
  float lo = rmin - d;
  // The floor keeps the zero vector out of the loop below; the origin is put in once, by hand,
  // whatever rmin is.
  if (lo <= 0.1f) lo = 0.1f;
  const float hi = rmax + d;
  const float lo2 = lo * lo, hi2 = hi * hi;
  const int32_t na = Nearest(hi / cell.Cell_Lengths[0]) + 2;
  const int32_t nb = Nearest(hi / cell.Cell_Lengths[1]) + 2;
  const int32_t nc = Nearest(hi / cell.Cell_Lengths[2]) + 2;
  struct Candidate {
    std::array<int32_t, 3> t;
    float r2;
  };
  std::vector<Candidate> list;
  list.reserve(static_cast<std::size_t>(2 * na + 1) * static_cast<std::size_t>(2 * nb + 1) *
               static_cast<std::size_t>(2 * nc + 1));
  list.push_back({{0, 0, 0}, 0.0f});
  for (int32_t i = -na; i <= na; ++i)
    for (int32_t j = -nb; j <= nb; ++j)
      for (int32_t k = -nc; k <= nc; ++k) {
        const float r2 = Squared(
            Cartesian(cell, static_cast<float>(i), static_cast<float>(j), static_cast<float>(k)));
        if (r2 >= lo2 && r2 <= hi2) list.push_back({{i, j, k}, r2});
      }
  // Sorting starts after the origin to keep it first, and the stable sort leaves translations of
  // equal length in the order of the loops.
  std::stable_sort(list.begin() + 1, list.end(),
                   [](const Candidate& a, const Candidate& b) { return a.r2 < b.r2; });
  std::vector<std::array<int32_t, 3>> out;
  out.reserve(list.size());
  for (const Candidate& c : list) out.push_back(c.t);
  return out;
}

float Gaussian_Peak(float offset, float fwhm) {
  // At offset = fwhm / 2 the exponent is -0.693, which halves the peak.
  return 0.93943727f / fwhm * std::exp(-2.7725887f * offset * offset / (fwhm * fwhm));
}

void Calc_Gaussian_Peak(std::span<const float> offsets, float fwhm, std::span<float> values) {
  for (std::size_t j = 0; j < offsets.size() && j < values.size(); ++j)
    values[j] = Gaussian_Peak(offsets[j], fwhm);
}

void Get_Time_Unit(float seconds, float& factor, std::string& unit) {
  // The unit is chosen on the rounded time, the factor is for the unrounded one: 59.6 s counts as
  // 60 and is shown as 0.99 minutes.
  const double n = std::round(static_cast<double>(seconds));
  if (n < 60.0) {
    factor = 1.0f;
    unit = " seconds";
  } else if (n <= 3600.0) {
    factor = 0.016666668f;
    unit = " minutes";
  } else {
    factor = 0.00027777778f;
    unit = " hours  ";
  }
}

float Cpu_Time() { return static_cast<float>(static_cast<double>(std::clock()) / CLOCKS_PER_SEC); }

}  // namespace nanopair::pdf
