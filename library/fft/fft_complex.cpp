#include "vdl/fft/fft_complex.hpp"

#include <cmath>

#include "vdl/common/text.hpp"
#include "vdl/fft/fft_lines.hpp"

namespace vdl::fft {
namespace {

// p with 2^p = n for an allowed length, 0 otherwise.
int32_t Split_Radix_Log2(int64_t n) {
  for (int32_t p = 1; p <= 20; ++p)
    if (n == (int64_t{1} << p)) return p;
  return 0;
}

bool Is_Inverse(std::string_view option) { return vdl::Same_Text(option, "INV"); }

// Forward: unscaled, negative exponent. Inverse: the conjugate of the
// forward transform of the conjugate, scaled by 1/n (a power of two, so the
// scaling folded into the first pass is exact).
void Transform(Complex* x, int32_t n, std::ptrdiff_t stride, bool inverse) {
  Line_Options o;
  if (inverse) {
    o.scale = 1.0f / static_cast<float>(n);
    o.conj_in = o.conj_out = true;
  }
  Transform_Lines(n, Line_Set{x, 0, stride, 1}, o);
}

// Forward transforms of a and b, their product into a, inverse of a.
void Convolve_Spectra(std::vector<Complex>& a, std::vector<Complex>& b) {
  const int32_t n = static_cast<int32_t>(a.size());
  Transform(a.data(), n, 1, false);
  Transform(b.data(), n, 1, false);
  for (int32_t k = 0; k < n; ++k) a[k] = b[k] * a[k];
  Transform(a.data(), n, 1, true);
}

// Samples f (rotated by n/2 places) into a and g into b at the abscissae
// lower + j*step, f before g at each abscissa; abscissae go to xs if given.
void Sample_Pair(const Peak_Function& f, std::span<const float> pf, const Peak_Function& g,
                 std::span<const float> pg, float lower, float step, std::vector<Complex>& a,
                 std::vector<Complex>& b, std::vector<float>* xs) {
  const int32_t n = static_cast<int32_t>(a.size());
  const int32_t h = n / 2;
  for (int32_t j = 1; j <= n; ++j) {
    const float xj = lower + static_cast<float>(j - 1) * step;
    const float fv = f(xj, pf);
    const float gv = g(xj, pg);
    b[j - 1] = Complex(gv, 0.0f);
    if (j <= h)
      a[h + j - 1] = Complex(fv, 0.0f);
    else
      a[j - h - 1] = Complex(fv, 0.0f);
    if (xs) (*xs)[j - 1] = xj;
  }
}

bool Usable_Area(float area) { return area != 0.0f && std::isfinite(area); }

}  // namespace

int32_t FFT_Complex(Complex* x, int32_t n, std::ptrdiff_t stride, std::string_view option) {
  const int32_t p = n > 1 ? Split_Radix_Log2(n) : 0;
  if (p == 0) return 1;
  Transform(x, n, stride, Is_Inverse(option));
  return 0;
}

int32_t FFT_Complex(std::span<Complex> x, std::string_view option) {
  if (x.size() > static_cast<std::size_t>(Max_Split_Radix_Length)) return 1;
  return FFT_Complex(x.data(), static_cast<int32_t>(x.size()), 1, option);
}

int32_t FFT_Complex_Copy(std::span<const Complex> x, std::vector<Complex>& result, std::string_view option) {
  result.assign(x.begin(), x.end());
  return FFT_Complex(std::span<Complex>(result), option);
}

int32_t Convolve_Peaks(const Peak_Function& f, std::span<const float> pf, const Peak_Function& g,
                       std::span<const float> pg, const Sampling_Interval& interval,
                       std::vector<float>& result) {
  result.clear();
  const int32_t n = interval.points;
  const int32_t p = n > 1 ? Split_Radix_Log2(n) : 0;
  if (p == 0) return 1;
  const float step = (interval.upper - interval.lower) / static_cast<float>(n - 1);

  std::vector<Complex> a(n), b(n);
  Sample_Pair(f, pf, g, pg, interval.lower, step, a, b, nullptr);
  Convolve_Spectra(a, b);

  result.resize(n);
  result[0] = a[0].real();
  for (int32_t k = 1; k < n; ++k) result[k] = (a[k - 1].real() + a[k].real()) * 0.5f;
  float sum = 0.0f;
  for (float v : result) sum += v;
  const float area = step * sum;
  if (!Usable_Area(area)) return 2;
  for (float& v : result) v = v / area;
  return 0;
}

int32_t Convolve_Peaks_Padded(const Peak_Function& f, std::span<const float> pf, const Peak_Function& g,
                              std::span<const float> pg, float s, int32_t n, std::vector<float>& result) {
  result.clear();
  if (n < 2 || pf.empty()) return 1;
  int32_t m = 2;
  while (m < n && m < Max_Split_Radix_Length) m *= 2;

  const float w = pf[0] * s;
  const float lower = -w;
  const float range = w - lower;
  const float step = range / static_cast<float>(m - 1);

  std::vector<Complex> a(m), b(m);
  std::vector<float> xs(m);
  Sample_Pair(f, pf, g, pg, lower, step, a, b, &xs);
  Convolve_Spectra(a, b);

  // Neighbour averaging moves the profile by half a step (d reuses b).
  std::vector<Complex>& d = b;
  d[0] = a[0];
  for (int32_t k = 1; k < m; ++k) d[k] = (a[k - 1] + a[k]) * 0.5f;
  float sum = 0.0f;
  for (const Complex& v : d) sum += v.real();
  const float area = step * sum;
  const bool usable = Usable_Area(area);
  if (usable)
    for (Complex& v : d) v = Complex(v.real() / area, v.imag() / area);

  result.resize(n);
  if (n == m) {
    for (int32_t k = 0; k < n; ++k) result[k] = d[k].real();
  } else {
    const float s2 = range / static_cast<float>(n - 1);
    result[n - 1] = d[m - 1].real();
    int32_t l = 1;  // 1-based, X(l) <= x < X(l+1)
    for (int32_t k = 0; k <= n - 2; ++k) {
      const float x = lower + static_cast<float>(k) * s2;
      while (l < m - 1 && xs[l] <= x) ++l;
      const float dl = d[l - 1].real(), du = d[l].real();
      result[k] = step != 0.0f ? dl + (x - xs[l - 1]) * (du - dl) / step : dl;
    }
  }
  return usable ? 0 : 2;
}

}  // namespace vdl::fft
