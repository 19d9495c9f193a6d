#include "numerics/lu.hpp"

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

  std::vector<float> scale(static_cast<std::size_t>(n));
  for (int32_t i = 0; i < n; ++i) {
    float big = 0.0f;
    for (int32_t k = 0; k < n; ++k) {
      float v = std::fabs(a(i, k));
      if (v > big) big = v;
    }
    if (big <= Small_Pivot) {
      singular = true;
      return;
    }
    scale[static_cast<std::size_t>(i)] = big;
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
  Array2_R work = a;
  float d = 1.0f;
  std::vector<int32_t> p;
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
  const int32_t n = a.rows;
  b = Array2_R(n, n);
  for (int32_t k = 0; k < n; ++k) {
    b(k, k) = 1.0f;
    // Forward substitution; the first non-zero of the permuted right-hand
    // side is remembered so that its leading zeros cost nothing.
    int32_t first = -1;
    for (int32_t i = 0; i < n; ++i) {
      const int32_t q = p[static_cast<std::size_t>(i)] - 1;
      float t = b(q, k);
      b(q, k) = b(i, k);
      if (first >= 0) {
        for (int32_t l = first; l < i; ++l) t -= work(i, l) * b(l, k);
      } else if (t != 0.0f) {
        first = i;
      }
      b(i, k) = t;
    }
    for (int32_t i = n - 1; i >= 0; --i) {
      float t = b(i, k);
      for (int32_t l = i + 1; l < n; ++l) t -= work(i, l) * b(l, k);
      b(i, k) = t / work(i, i);
    }
  }
}

void LU_Back_Substitution(const Array2_R& a, std::span<const int32_t> perm, std::span<float> b) {
  const int32_t n = a.rows;
  if (n <= 0) return;
  if (a.cols != n || perm.size() < static_cast<std::size_t>(n) || b.size() < static_cast<std::size_t>(n)) return;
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
