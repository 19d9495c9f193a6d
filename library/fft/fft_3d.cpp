#include "fft/fft_3d.hpp"

#include <array>
#include <cmath>
#include <vector>

namespace vdl::fft {
namespace {

// Base-2 logarithm of an allowed extent, 0 otherwise.
int32_t Grid_Log2(int32_t n) {
  for (int32_t p = 3; p <= 20; ++p)
    if (n == (int32_t{1} << p)) return p;
  return 0;
}

// Quarter-wave sine table S[0..L] (S[r] = sin(r pi / 2L), S[0] = 0, S[L] = 1)
// and the bit reversal I[r] of the log2(L) bits of r, r = 0..L-1.
struct Twiddle_Tables {
  int64_t L = 0;
  int32_t bits = 0;
  std::vector<float> S;
  std::vector<int64_t> I;

  Twiddle_Tables(int32_t max_log2) {
    bits = max_log2 - 2 > 2 ? max_log2 - 2 : 2;
    L = int64_t{1} << bits;
    S.assign(static_cast<std::size_t>(L + 1), 0.0f);
    S[L] = 1.0f;
    S[L / 2] = 0.70710677f;
    float w = 0.7853982f;
    int64_t h = L / 2;
    for (int32_t level = 1; level <= bits - 1; ++level) {
      w = w / 2.0f;
      const int64_t hh = h / 2;
      S[hh] = std::sin(w);
      S[L - hh] = std::cos(w);
      // The odd multiples of h/2 between them, by the addition theorem.
      for (int64_t a = h; a + hh < L - hh; a += h) S[a + hh] = S[a] * S[L - hh] + S[L - a] * S[hh];
      h = hh;
    }
    I.assign(static_cast<std::size_t>(L), 0);
    I[1] = L / 2;
    for (int64_t filled = 2, add = L / 4; filled < L; filled *= 2, add /= 2)
      for (int64_t r = 0; r < filled; ++r) I[filled + r] = I[r] + add;
  }

  // sin and cos of t pi / 2L for 0 <= t < 4L, exact at the quadrant limits.
  float Sin(int64_t t) const {
    const int64_t r = t % L;
    switch (t / L) {
      case 0: return S[r];
      case 1: return S[L - r];
      case 2: return -S[r];
      default: return -S[L - r];
    }
  }
  float Cos(int64_t t) const { return Sin((t + L) % (4 * L)); }

  // Reversal of the p bits of i.
  int64_t Reverse(int64_t i, int32_t p) const {
    if (p <= bits) return I[i] >> (bits - p);
    const int32_t d = p - bits;
    const int64_t lo = i % L, hi = i / L;
    return (I[lo] << d) | (I[hi] >> (bits - d));
  }
};

struct Rotation {
  float c1, s1, c2, s2, c3, s3;
};

// Transforms every line of one axis of the contiguous grid d: the axis has
// n = 2^p points spaced `inner` apart, and `outer` blocks of n*inner points
// follow each other. Positive exponent, no scaling, output in bit-reversed
// order along the axis.
void Transform_Axis(Complex* d, int64_t n, int32_t p, int64_t inner, int64_t outer,
                    const Twiddle_Tables& t) {
  const int64_t line = n * inner;
  int64_t twiddled = 0;
  int64_t block = n;
  if (p % 2 == 1) {
    const int64_t half = n / 2 * inner;
    for (int64_t o = 0; o < outer; ++o) {
      Complex* base = d + o * line;
      for (int64_t k = 0; k < half; ++k) {
        const Complex a = base[k], b = base[k + half];
        base[k] = a + b;
        base[k + half] = a - b;
      }
    }
    twiddled = 1;
    block = n / 2;
  }
  constexpr float root2 = 1.4142135f;
  while (block >= 4) {
    const int64_t q = block / 4;
    const int64_t qs = q * inner;
    for (int64_t g = 0; g <= twiddled; ++g) {
      Rotation w{};
      if (g >= 2) {
        const int64_t r = t.I[g];
        w = {t.Cos(r), t.Sin(r), t.Cos(2 * r), t.Sin(2 * r), t.Cos(3 * r), t.Sin(3 * r)};
      }
      for (int64_t o = 0; o < outer; ++o) {
        Complex* base = d + o * line + g * block * inner;
        for (int64_t k = 0; k < qs; ++k) {
          Complex* p0 = base + k;
          const Complex x0 = p0[0];
          Complex x1 = p0[qs], x2 = p0[2 * qs], x3 = p0[3 * qs];
          if (g == 1) {
            // w = (1 + i)/sqrt(2), w^2 = i, w^3 = (-1 + i)/sqrt(2).
            x1 = Complex((x1.real() - x1.imag()) / root2, (x1.real() + x1.imag()) / root2);
            x2 = Complex(-x2.imag(), x2.real());
            x3 = Complex((-x3.real() - x3.imag()) / root2, (x3.real() - x3.imag()) / root2);
          } else if (g >= 2) {
            x1 = Complex(x1.real() * w.c1 - x1.imag() * w.s1, x1.real() * w.s1 + x1.imag() * w.c1);
            x2 = Complex(x2.real() * w.c2 - x2.imag() * w.s2, x2.real() * w.s2 + x2.imag() * w.c2);
            x3 = Complex(x3.real() * w.c3 - x3.imag() * w.s3, x3.real() * w.s3 + x3.imag() * w.c3);
          }
          const Complex a = x0 + x2, b = x0 - x2, c = x1 + x3, e = x1 - x3;
          const Complex ie(-e.imag(), e.real());
          p0[0] = a + c;
          p0[qs] = a - c;
          p0[2 * qs] = b + ie;
          p0[3 * qs] = b - ie;
        }
      }
    }
    twiddled = 4 * twiddled + 3;
    block = q;
  }
}

}  // namespace

int32_t FFT_3D(Complex* g, int32_t nx, int32_t ny, int32_t nz, int32_t direction) {
  const std::ptrdiff_t sx = 1, sy = nx, sz = std::ptrdiff_t{nx} * ny;
  return FFT_3D(g, nx, ny, nz, direction, Grid_Strides{sx, sy, sz});
}

int32_t FFT_3D(Complex* g, int32_t nx, int32_t ny, int32_t nz, int32_t direction,
               const Grid_Strides& strides) {
  const std::array<int32_t, 3> n{nx, ny, nz};
  std::array<int32_t, 3> p{};
  for (int a = 0; a < 3; ++a) {
    p[a] = Grid_Log2(n[a]);
    if (p[a] == 0) return 1;
  }
  if (direction < -1 || direction > 1) return 2;

  int32_t m = p[0];
  for (int a = 1; a < 3; ++a) m = p[a] > m ? p[a] : m;
  const Twiddle_Tables tables(m);
  if (direction == 0) return 0;

  const int64_t Nx = nx, Ny = ny, Nz = nz;
  const int64_t total = Nx * Ny * Nz;
  std::vector<Complex> d(static_cast<std::size_t>(total));
  for (int64_t k = 0; k < Nz; ++k)
    for (int64_t j = 0; j < Ny; ++j)
      for (int64_t i = 0; i < Nx; ++i)
        d[i + Nx * (j + Ny * k)] = g[i * strides.x + j * strides.y + k * strides.z];

  const float fn = static_cast<float>(total);
  if (direction == -1)
    for (Complex& z : d) z = Complex(z.real() / fn, z.imag() / -fn);

  Transform_Axis(d.data(), Nx, p[0], 1, Ny * Nz, tables);
  Transform_Axis(d.data(), Ny, p[1], Nx, Nz, tables);
  Transform_Axis(d.data(), Nz, p[2], Nx * Ny, 1, tables);

  // Bit-reversal of all three indices at once, each pair exchanged once.
  std::array<std::vector<int64_t>, 3> rev;
  for (int a = 0; a < 3; ++a) {
    rev[a].resize(static_cast<std::size_t>(n[a]));
    for (int64_t i = 0; i < n[a]; ++i) rev[a][i] = tables.Reverse(i, p[a]);
  }
  for (int64_t k = 0; k < Nz; ++k)
    for (int64_t j = 0; j < Ny; ++j)
      for (int64_t i = 0; i < Nx; ++i) {
        const int64_t from = i + Nx * (j + Ny * k);
        const int64_t to = rev[0][i] + Nx * (rev[1][j] + Ny * rev[2][k]);
        if (to > from) std::swap(d[from], d[to]);
      }

  if (direction == -1)
    for (Complex& z : d) z = std::conj(z);

  for (int64_t k = 0; k < Nz; ++k)
    for (int64_t j = 0; j < Ny; ++j)
      for (int64_t i = 0; i < Nx; ++i)
        g[i * strides.x + j * strides.y + k * strides.z] = d[i + Nx * (j + Ny * k)];
  return 0;
}

}  // namespace vdl::fft
