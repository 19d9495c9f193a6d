#include "vdl/numerics/lu.hpp"

#include <cmath>
#include <utility>

namespace vdl::numerics {
namespace {

constexpr float Small_Pivot = 1.0e-7f;
constexpr float Small_Determinant = 1.0e-36f;

void Identity_Perm(int32_t n, std::vector<int32_t>* perm) {
  if (!perm) return;
  perm->resize(static_cast<std::size_t>(n < 0 ? 0 : n));
  for (int32_t i = 0; i < n; ++i) (*perm)[static_cast<std::size_t>(i)] = i + 1;
}

// The factorisation proper on a square matrix; perm (1-based) always filled.
void Factorise(Array2_R& a, float& d, bool& singular, std::vector<int32_t>& perm) {
  const int32_t n = a.rows;
  singular = false;
  d = 1.0f;
  Identity_Perm(n, &perm);

  // The largest magnitude of each row, taken column by column (a maximum
  // does not depend on the order in which it is taken).
  thread_local std::vector<float> scale;
  scale.assign(static_cast<std::size_t>(n), 0.0f);
  for (int32_t k = 0; k < n; ++k) {
    const float* col = a.data.data() + static_cast<std::size_t>(k) * static_cast<std::size_t>(n);
    for (int32_t i = 0; i < n; ++i) {
      const float v = std::fabs(col[i]);
      if (v > scale[static_cast<std::size_t>(i)]) scale[static_cast<std::size_t>(i)] = v;
    }
  }
  for (float big : scale)
    if (big <= Small_Pivot) {
      singular = true;
      return;
    }
  for (float& s : scale) s = 1.0f / s;

  for (int32_t j = 0; j < n; ++j) {
    int32_t p = j;
    float best = scale[static_cast<std::size_t>(j)] * std::fabs(a(j, j));
    for (int32_t i = j + 1; i < n; ++i) {
      float t = scale[static_cast<std::size_t>(i)] * std::fabs(a(i, j));
      if (t > best) {
        best = t;
        p = i;
      }
    }
    if (p != j) {
      for (int32_t k = 0; k < n; ++k) std::swap(a(p, k), a(j, k));
      d = -d;
      scale[static_cast<std::size_t>(p)] = scale[static_cast<std::size_t>(j)];
    }
    perm[static_cast<std::size_t>(j)] = p + 1;
    if (std::fabs(a(j, j)) <= Small_Pivot) {
      a(j, j) = Small_Pivot;
      singular = true;
    }
    const float pivot = a(j, j);
    for (int32_t i = j + 1; i < n; ++i) a(i, j) /= pivot;
    for (int32_t k = j + 1; k < n; ++k) {
      const float ajk = a(j, k);
      for (int32_t i = j + 1; i < n; ++i) a(i, k) -= a(i, j) * ajk;
    }
  }
}

// Determinant from the factors: parity times the signs of the pivots times
// the exponential of the sum of their logarithms, so that no partial product
// overflows or underflows.
float Determinant_Of_Factors(const Array2_R& lu, float d, bool singular) {
  if (singular) return 0.0f;
  float sign = d;
  float logs = 0.0f;
  for (int32_t j = 0; j < lu.rows; ++j) {
    float u = lu(j, j);
    if (u < 0.0f) sign = -sign;
    logs += std::log(std::fabs(u));
  }
  return sign * std::exp(logs);
}

// The inverse from the factors lu and the 1-based interchanges p, into b
// (n x n). Column k of the inverse is U^-1 L^-1 applied to e_k with the
// interchanges, each element summed in the order of the textbook
// substitutions: the forward pass from the first non-zero of the permuted
// e_k on, the backward pass from the diagonal outwards. The columns are
// worked side by side in a row-major scratch, so that every inner loop runs
// at unit stride across columns while each element keeps its own sequence
// of operations (and its exact result).
void Substitute_Identity(const Array2_R& lu, const std::vector<int32_t>& p, Array2_R& b) {
  const int32_t n = lu.rows;
  const auto un = static_cast<std::size_t>(n);
  // The permuted e_k has its one at row first[k]: the interchanges applied
  // in turn to the row labels.
  thread_local std::vector<int32_t> label, first;
  label.resize(un);
  first.resize(un);
  for (int32_t i = 0; i < n; ++i) label[static_cast<std::size_t>(i)] = i;
  for (int32_t i = 0; i < n; ++i)
    std::swap(label[static_cast<std::size_t>(i)],
              label[static_cast<std::size_t>(p[static_cast<std::size_t>(i)] - 1)]);
  for (int32_t i = 0; i < n; ++i) first[static_cast<std::size_t>(label[static_cast<std::size_t>(i)])] = i;

  // Row i of the factors, contiguous: lt[i*n + l] = lu(i, l).
  thread_local std::vector<float> lt, z;
  lt.resize(un * un);
  z.resize(un * un);
  for (std::size_t l = 0; l < un; ++l) {
    const float* col = lu.data.data() + l * un;
    for (std::size_t i = 0; i < un; ++i) lt[i * un + l] = col[i];
  }

  // Forward pass. Column j of z is the solution for the right-hand side
  // whose one sits at row j: zero above row j, one at it, and below it
  // z(i, j) = 0 - sum over l = j..i-1 of lu(i, l) z(l, j) in that order.
  for (std::size_t i = 0; i < un; ++i) {
    float* zi = z.data() + i * un;
    for (std::size_t j = 0; j < un; ++j) zi[j] = 0.0f;
    zi[i] = 1.0f;
    const float* li = lt.data() + i * un;
    for (std::size_t l = 0; l < i; ++l) {
      const float c = li[l];
      const float* zl = z.data() + l * un;
      for (std::size_t j = 0; j <= l; ++j) zi[j] -= c * zl[j];
    }
  }

  // Backward pass in place, bottom row first: x(i, j) = (z(i, j) - sum over
  // l = i+1..n-1 of lu(i, l) x(l, j)) / lu(i, i). Blocks of columns are
  // carried in registers across the sum.
  constexpr std::size_t Block = 16;
  for (std::size_t i = un; i-- > 0;) {
    float* zi = z.data() + i * un;
    const float* ui = lt.data() + i * un;
    const float pivot = ui[i];
    std::size_t j0 = 0;
    for (; j0 + Block <= un; j0 += Block) {
      float acc[Block];
      for (std::size_t q = 0; q < Block; ++q) acc[q] = zi[j0 + q];
      for (std::size_t l = i + 1; l < un; ++l) {
        const float c = ui[l];
        const float* xl = z.data() + l * un + j0;
        for (std::size_t q = 0; q < Block; ++q) acc[q] -= c * xl[q];
      }
      for (std::size_t q = 0; q < Block; ++q) zi[j0 + q] = acc[q] / pivot;
    }
    for (std::size_t j = j0; j < un; ++j) {
      float t = zi[j];
      for (std::size_t l = i + 1; l < un; ++l) t -= ui[l] * z[l * un + j];
      zi[j] = t / pivot;
    }
  }

  // Column k of the inverse is column first[k] of the scratch.
  b.rows = n;
  b.cols = n;
  b.data.resize(un * un);
  for (std::size_t k = 0; k < un; ++k) {
    const std::size_t j = static_cast<std::size_t>(first[k]);
    float* out = b.data.data() + k * un;
    for (std::size_t i = 0; i < un; ++i) out[i] = z[i * un + j];
  }
}

}  // namespace

Array2_R detail::Complex_Real_Form(const Array2_C& a, int32_t n) {
  Array2_R m(2 * n, 2 * n);
  for (int32_t j = 0; j < n; ++j)
    for (int32_t i = 0; i < n; ++i) {
      const std::complex<float> z = a(i, j);
      m(i, j) = z.real();
      m(n + i, j) = z.imag();
      m(i, n + j) = -z.imag();
      m(n + i, n + j) = z.real();
    }
  return m;
}

void LU_Decomposition(Array2_R& a, float& d, bool& singular, std::vector<int32_t>* perm) {
  if (a.rows != a.cols) {
    singular = true;
    d = 1.0f;
    Identity_Perm(a.rows, perm);
    return;
  }
  std::vector<int32_t> local;
  Factorise(a, d, singular, perm ? *perm : local);
}

void Determinant_R(const Array2_R& a, int32_t n, float& det) {
  det = 0.0f;
  if (n > a.rows || n > a.cols) return;
  if (n < 0) n = 0;
  Array2_R work(n, n);
  for (int32_t j = 0; j < n; ++j)
    for (int32_t i = 0; i < n; ++i) work(i, j) = a(i, j);
  float d = 1.0f;
  bool singular = false;
  std::vector<int32_t> perm;
  Factorise(work, d, singular, perm);
  det = Determinant_Of_Factors(work, d, singular);
}

void Determinant_C(const Array2_C& a, int32_t n, float& det) {
  det = 0.0f;
  if (n > a.rows || n > a.cols) return;
  if (n < 0) n = 0;
  Array2_R m = detail::Complex_Real_Form(a, n);
  float d = 1.0f;
  bool singular = false;
  std::vector<int32_t> perm;
  Factorise(m, d, singular, perm);
  det = Determinant_Of_Factors(m, d, singular);
}

void Invert_Matrix_LU(const Array2_R& a, Array2_R& b, bool& singular, std::vector<int32_t>* perm) {
  // Work storage kept between calls.
  thread_local Array2_R work;
  thread_local std::vector<int32_t> p;
  work = a;
  float d = 1.0f;
  if (a.rows != a.cols) {
    singular = true;
    Identity_Perm(a.rows, &p);
  } else {
    Factorise(work, d, singular, p);
  }
  if (perm) *perm = p;
  if (singular) {
    b = work;
    return;
  }
  if (std::fabs(Determinant_Of_Factors(work, d, singular)) <= Small_Determinant) {
    singular = true;
    b = work;
    return;
  }
  Substitute_Identity(work, p, b);
}

void LU_Back_Substitution(const Array2_R& a, std::span<const int32_t> perm, std::span<float> b) {
  const int32_t n = a.rows;
  if (n <= 0) return;
  if (a.cols != n || perm.size() < static_cast<std::size_t>(n) || b.size() < static_cast<std::size_t>(n))
    return;
  for (int32_t i = 0; i < n; ++i)
    if (perm[static_cast<std::size_t>(i)] < 1 || perm[static_cast<std::size_t>(i)] > n) return;

  int32_t first = -1;
  for (int32_t i = 0; i < n; ++i) {
    const std::size_t l = static_cast<std::size_t>(perm[static_cast<std::size_t>(i)] - 1);
    float s = b[l];
    b[l] = b[static_cast<std::size_t>(i)];
    if (first >= 0) {
      for (int32_t j = first; j < i; ++j) s -= a(i, j) * b[static_cast<std::size_t>(j)];
    } else if (s != 0.0f) {  // a NaN counts as non-zero
      first = i;
    }
    b[static_cast<std::size_t>(i)] = s;
  }
  for (int32_t i = n - 1; i >= 0; --i) {
    float s = b[static_cast<std::size_t>(i)];
    for (int32_t j = i + 1; j < n; ++j) s -= a(i, j) * b[static_cast<std::size_t>(j)];
    b[static_cast<std::size_t>(i)] = s / a(i, i);
  }
}

void Invert_Matrix_Gauss_Jordan(Array2_R& a, int32_t n) {
  if (n < 1 || n > a.rows || n > a.cols) return;
  std::vector<int32_t> prow(static_cast<std::size_t>(n)), pcol(static_cast<std::size_t>(n));
  for (int32_t k = 0; k < n; ++k) {
    // Complete pivoting over the remaining block; a later element wins ties.
    float pivot = 0.0f;
    int32_t pr = k, pc = k;
    for (int32_t i = k; i < n; ++i)
      for (int32_t j = k; j < n; ++j)
        if (std::fabs(pivot) <= std::fabs(a(i, j))) {
          pivot = a(i, j);
          pr = i;
          pc = j;
        }
    prow[static_cast<std::size_t>(k)] = pr;
    pcol[static_cast<std::size_t>(k)] = pc;
    if (pr != k)
      for (int32_t j = 0; j < n; ++j) {
        const float t = a(k, j);
        a(k, j) = a(pr, j);
        a(pr, j) = -t;
      }
    if (pc != k)
      for (int32_t i = 0; i < n; ++i) {
        const float t = a(i, k);
        a(i, k) = a(i, pc);
        a(i, pc) = -t;
      }
    for (int32_t i = 0; i < n; ++i)
      if (i != k) a(i, k) = a(i, k) / (-pivot);
    for (int32_t j = 0; j < n; ++j) {
      if (j == k) continue;
      const float akj = a(k, j);
      for (int32_t i = 0; i < n; ++i)
        if (i != k) a(i, j) = a(i, j) + a(i, k) * akj;
    }
    for (int32_t j = 0; j < n; ++j)
      if (j != k) a(k, j) = a(k, j) / pivot;
    a(k, k) = 1.0f / pivot;
  }
  for (int32_t k = n - 1; k >= 0; --k) {
    const int32_t pr = prow[static_cast<std::size_t>(k)];
    const int32_t pc = pcol[static_cast<std::size_t>(k)];
    if (pr > k)
      for (int32_t i = 0; i < n; ++i) {
        const float t = a(i, k);
        a(i, k) = -a(i, pr);
        a(i, pr) = t;
      }
    if (pc > k)
      for (int32_t j = 0; j < n; ++j) {
        const float t = a(k, j);
        a(k, j) = -a(pc, j);
        a(pc, j) = t;
      }
  }
}

}  // namespace vdl::numerics
