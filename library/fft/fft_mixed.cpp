/*
 * Transforms a strided column-major array one dimension at a time, handing the lines of that
 * dimension to Transform_Lines. The entry points check the shape first and then go through
 * Transform_Dim, which chooses how lines are grouped. The scale for the whole call travels with
 * the first dimension that is transformed, and later ones run with 1. An allocation failure in a
 * transform arrives as std::bad_alloc and leaves as status 2, while FFT_Array reports through the
 * global FFT_Array_Status.
 */
#include "vdl/fft/fft_mixed.hpp"

#include <array>
#include <cmath>
#include <new>

#include "vdl/fft/fft_lines.hpp"

namespace vdl::fft {
namespace {

// Factor list, 1-based (f[1..m]), with kt the length of the square part.
struct Factors {
  std::array<int64_t, 34> f{};
  int32_t m = 0;
  int32_t kt = 0;
};

// Pulls out square factors (16 as a 4, j*j as an odd j), puts the square-free rest in the middle
// and mirrors the first kt entries after it: 360 = 9 * 4 * 10 gives 3, 2, then 2, 5, then 2, 3. n
// must be at least 1, because 0 would never leave the first loop.
Factors Factorise(int64_t n) {
  Factors r;
  auto& f = r.f;
  int32_t& m = r.m;
  int64_t k = n;
  while (k % 16 == 0) {
    f[++m] = 4;
    k /= 16;
  }
  for (int64_t j = 3; j * j <= k; j += 2)
    while (k % (j * j) == 0) {
      f[++m] = j;
      k /= j * j;
    }
  // A rest of 2, 3 or 4 becomes one middle factor, so 64 gives 4, 4, 4. A rest of 1 is stored but
  // not counted in m.
  if (k <= 4) {
    r.kt = m;
    f[m + 1] = k;
    if (k != 1) ++m;
  } else {
    if (k % 4 == 0) {
      f[++m] = 2;
      k /= 4;
    }
    r.kt = m;
    for (int64_t j = 2; j <= k; j = ((j + 1) / 2) * 2 + 1)
      if (k % j == 0) {
        f[++m] = j;
        k /= j;
      }
  }
  for (int32_t j = r.kt; j >= 1; --j) f[++m] = f[j];
  return r;
}

// Unscaled transform of one dimension (the arguments already checked), the
// scale folded into the gather of its first pass. Lines are batched along
// the lower dimensions when they are at least a batch wide, otherwise along
// the higher ones. Throws std::bad_alloc before any point is changed.
void Transform_Dim(Complex* data, std::ptrdiff_t stride, int64_t total, int32_t n, int64_t span, bool inverse,
                   float scale) {
  const int64_t inner = span / n, outer = total / span;
  Line_Options o;
  o.scale = scale;
  // Conjugating before and after a forward transform flips the sign of its exponent, which gives
  // the inverse without separate passes.
  o.conj_in = o.conj_out = inverse;
  const std::ptrdiff_t step = inner * stride;
  // For extents 4 x 6 and dimension 2, inner is 4, so the else branch runs four batches starting
  // at i = 0..3.
  if (inner >= 8) {
    for (int64_t k = 0; k < outer; ++k)
      Transform_Lines(n, Line_Set{data + k * span * stride, stride, step, inner}, o);
  } else {
    for (int64_t i = 0; i < inner; ++i)
      Transform_Lines(n, Line_Set{data + i * stride, span * stride, step, outer}, o);
  }
}

bool Nested(std::ptrdiff_t stride, int64_t total, int32_t n, int64_t span) {
  return stride >= 1 && span >= n && span % n == 0 && total >= span && total % span == 0;
}

bool Describes_Array(int64_t count, std::span<const int32_t> extents, int64_t& total) {
  total = 1;
  // The 2^40 cap is tested by division before multiplying, so total cannot overflow. The loop goes
  // on past a zero extent, so a later negative one is still refused.
  for (int32_t e : extents) {
    if (e < 0) return false;
    if (e == 0)
      total = 0;
    else if (total > (int64_t{1} << 40) / e)
      return false;
    else
      total *= e;
  }
  return total <= count;
}

}  // namespace

std::vector<int32_t> Mixed_Radix_Factors(int32_t n) {
  std::vector<int32_t> out;
  if (n < 2) return out;
  const Factors f = Factorise(n);
  for (int32_t j = 1; j <= f.m; ++j) out.push_back(static_cast<int32_t>(f.f[j]));
  return out;
}

int32_t FFT_Mixed_Radix_Dim(Complex* data, std::ptrdiff_t stride, int64_t total, int32_t n, int64_t span,
                            bool inverse) {
  if (n <= 1) return 0;
  if (!Nested(stride, total, n, span)) return 1;
  try {
    Transform_Dim(data, stride, total, n, span, inverse, 1.0f);
  } catch (const std::bad_alloc&) {
    return 2;
  }
  return 0;
}

int32_t FFT_Mixed_Radix(Complex* data, std::ptrdiff_t stride, int64_t count, std::span<const int32_t> extents,
                        std::optional<std::span<const int32_t>> dims, bool inverse) {
  const int64_t d = static_cast<int64_t>(extents.size());
  int64_t total = 0;
  if (stride < 1 || !Describes_Array(count, extents, total)) return 1;

  std::vector<int32_t> list;
  if (dims) {
    const std::size_t used = dims->size() < extents.size() ? dims->size() : extents.size();
    for (std::size_t i = 0; i < used; ++i) {
      const int32_t a = (*dims)[i];
      if (a < 1 || a > d) return 1;
      list.push_back(a);
    }
  } else {
    for (int32_t a = 1; a <= d; ++a) list.push_back(a);
  }

  double p = 1.0;
  for (int32_t a : list) p *= extents[a - 1];
  // Every element is scaled once: in the first pass of the first dimension
  // that is transformed, or here when none is.
  const float scale = std::sqrt(1.0f / static_cast<float>(p));
  // With a zero extent there is nothing to scale, and p may be 0, which would make scale infinite.
  bool scaled = total == 0;
  auto scale_all = [&] {
    for (int64_t t = 0; t < total; ++t) {
      Complex& z = data[t * stride];
      z = Complex(z.real() * scale, z.imag() * scale);
    }
    scaled = true;
  };
  for (int32_t a : list) {
    const int32_t n = extents[a - 1];
    if (n <= 1) continue;
    int64_t span = 1;
    for (int32_t b = 0; b < a; ++b) span *= extents[b];
    // Spans built from the extents nest unless some extent is 0, and then there are no points to
    // change.
    if (!Nested(stride, total, n, span)) return 1;
    try {
      Transform_Dim(data, stride, total, n, span, inverse, scaled ? 1.0f : scale);
    } catch (const std::bad_alloc&) {
      // If the first transformed dimension failed, the scale it carried was not applied, so it is
      // applied here before stopping.
      if (!scaled) scale_all();
      return 2;
    }
    scaled = true;
  }
  if (!scaled) scale_all();
  return 0;
}

int32_t FFT_Mixed_Radix(std::span<Complex> data, std::span<const int32_t> extents,
                        std::optional<std::span<const int32_t>> dims, bool inverse) {
  return FFT_Mixed_Radix(data.data(), 1, static_cast<int64_t>(data.size()), extents, dims, inverse);
}

std::vector<Complex> FFT_Array(std::span<const Complex> x, std::span<const int32_t> extents,
                               std::optional<std::span<const int32_t>> dims, bool inverse) {
  std::vector<Complex> result(x.begin(), x.end());
  int64_t total = 0;
  if (extents.empty() || extents.size() > 7 ||
      !Describes_Array(static_cast<int64_t>(x.size()), extents, total) ||
      total != static_cast<int64_t>(x.size())) {
    FFT_Array_Status = 1;
    return result;
  }
  FFT_Array_Status = FFT_Mixed_Radix(std::span<Complex>(result), extents, dims, inverse);
  return result;
}

}  // namespace vdl::fft
