/*
 * Finds eigenvalues and eigenvectors of symmetric and Hermitian matrices in three stages.
 * Householder reduces the work matrix to a diagonal d and a sub-diagonal e, QL drives e towards
 * zero until d holds the eigenvalues, and Order sorts them together with their vectors.
 * Diagonalize_SYMM runs the stages on a copy of its input, Diagonalize_HERM on a real matrix of
 * twice the size. The stages can also be called singly, in that order, and missing convergence is
 * reported through the shared error state.
 */
#include "vdl/numerics/eigen.hpp"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <utility>
#include <vector>

#include "vdl/numerics/state.hpp"

namespace vdl::numerics {
namespace {

constexpr float Negligible = 1.0e-12f;
constexpr int32_t Max_Iterations = 40;

bool Fits(int32_t n, const Array2_R& a) { return n <= a.rows && n <= a.cols; }
// The sign of n is tested before the cast, which would turn a negative n into a huge unsigned
// value.
bool Fits(int32_t n, std::span<const float> v) { return n <= 0 || static_cast<std::size_t>(n) <= v.size(); }

// Works from the last row up, reflecting row i so that only e(i) remains beside the diagonal. For
// a row (3, 4), scale = 7, h = 25/49 and g = -5/7, so e(i) = -5; the row then keeps u = (3/7,
// 9/7), and h becomes 45/49, half the squared length of u.
void Householder(Array2_R& a, int32_t n, std::span<float> d, std::span<float> e, bool vectors) {
  if (n < 1 || !Fits(n, a) || !Fits(n, d) || !Fits(n, e)) return;
  for (int32_t i = n - 1; i >= 1; --i) {
    const int32_t l = i - 1;
    float h = 0.0f;
    if (l > 0) {
      float scale = 0.0f;
      for (int32_t k = 0; k <= l; ++k) scale += std::fabs(a(i, k));
      if (std::fabs(scale) <= Negligible) {
        e[static_cast<std::size_t>(i)] = a(i, l);
      } else {
        for (int32_t k = 0; k <= l; ++k) {
          a(i, k) /= scale;
          h += a(i, k) * a(i, k);
        }
        float f = a(i, l);
        // g takes the sign opposite to f, so that f - g below adds two magnitudes and loses no
        // digits by cancellation.
        float g = f >= 0.0f ? -std::sqrt(h) : std::sqrt(h);
        e[static_cast<std::size_t>(i)] = scale * g;
        h -= f * g;
        a(i, l) = f - g;
        f = 0.0f;
        for (int32_t j = 0; j <= l; ++j) {
          if (vectors) a(j, i) = a(i, j) / h;
          g = 0.0f;
          // Product of the symmetric block with u. Elements right of the diagonal are taken from
          // their mirror image, as only the lower triangle is kept up to date.
          for (int32_t k = 0; k <= j; ++k) g += a(j, k) * a(i, k);
          for (int32_t k = j + 1; k <= l; ++k) g += a(k, j) * a(i, k);
          e[static_cast<std::size_t>(j)] = g / h;
          f += e[static_cast<std::size_t>(j)] * a(i, j);
        }
        const float hh = f / (h + h);
        for (int32_t j = 0; j <= l; ++j) {
          f = a(i, j);
          g = e[static_cast<std::size_t>(j)] - hh * f;
          // Stored before the inner loop, which reads e(k) up to k = j and needs the new value
          // there.
          e[static_cast<std::size_t>(j)] = g;
          for (int32_t k = 0; k <= j; ++k) a(j, k) -= (f * e[static_cast<std::size_t>(k)] + g * a(i, k));
        }
      }
    } else {
      e[static_cast<std::size_t>(i)] = a(i, l);
    }
    // Not yet the diagonal: h is parked here to tell the accumulation below whether row i was
    // reflected (zero if not).
    d[static_cast<std::size_t>(i)] = h;
  }
  e[0] = 0.0f;
  if (!vectors) {
    for (int32_t i = 0; i < n; ++i) d[static_cast<std::size_t>(i)] = a(i, i);
    return;
  }
  d[0] = 0.0f;
  for (int32_t i = 0; i < n; ++i) {
    if (std::fabs(d[static_cast<std::size_t>(i)]) > Negligible) {
      // Row i holds u and column i holds u / h, so these loops apply the reflection to the product
      // built so far in the leading i x i block.
      for (int32_t j = 0; j < i; ++j) {
        float g = 0.0f;
        for (int32_t k = 0; k < i; ++k) g += a(i, k) * a(k, j);
        for (int32_t k = 0; k < i; ++k) a(k, j) -= g * a(k, i);
      }
    }
    d[static_cast<std::size_t>(i)] = a(i, i);
    // Row and column i become those of the identity, which gives the next reflection a complete
    // block one size larger.
    a(i, i) = 1.0f;
    for (int32_t j = 0; j < i; ++j) a(j, i) = a(i, j) = 0.0f;
  }
}

void QL(std::span<float> d, std::span<float> e, int32_t n, Array2_R* z, std::string_view failure) {
  Init_Err_Numerics();
  if (n < 1 || !Fits(n, d) || !Fits(n, e) || (z && !Fits(n, *z))) return;
  auto D = [&](int32_t i) -> float& { return d[static_cast<std::size_t>(i)]; };
  auto E = [&](int32_t i) -> float& { return e[static_cast<std::size_t>(i)]; };
  // Shifts e down by one place, so that e(i) now couples rows i and i + 1.
  for (int32_t i = 0; i + 1 < n; ++i) E(i) = E(i + 1);
  E(n - 1) = 0.0f;

  for (int32_t l = 0; l < n; ++l) {
    int32_t iterations = 0;
    while (true) {
      // e(m) is negligible when adding it to |d(m)| + |d(m+1)| changes that
      // sum by no more than the threshold. The sum is formed once: taking
      // |d(m)| and |d(m+1)| off again one by one leaves the rounding error of
      // the sum (up to an ulp of it, far above 1e-12 in single precision),
      // so that even an exact zero would fail whenever the sum is inexact
      // and the iteration would never end.
      int32_t m = l;
      for (; m < n - 1; ++m) {
        const float dd = std::fabs(D(m)) + std::fabs(D(m + 1));
        if (std::fabs((std::fabs(E(m)) + dd) - dd) <= Negligible) break;
      }
      if (m == l) break;
      if (iterations == Max_Iterations) {
        // The break leaves only the inner search, so the remaining eigenvalues are still worked
        // on.
        Set_Err_Numerics(failure);
        break;
      }
      ++iterations;
      // The shift comes from the 2 x 2 block at l; E(l) is not zero here, or the search would have
      // stopped at l. For d = (2, 2) and e = 1, the shift is 1 and g = 1; the single rotation then
      // gives d = (1, 3) and e = 0, the exact eigenvalues.
      float g = (D(l + 1) - D(l)) / (2.0f * E(l));
      float r = std::sqrt(g * g + 1.0f);
      g = D(m) - D(l) + E(l) / (g >= 0.0f ? g + r : g - r);
      float s = 1.0f, c = 1.0f, p = 0.0f;
      bool restart = false;
      for (int32_t i = m - 1; i >= l; --i) {
        float f = s * E(i);
        const float b = c * E(i);
        r = std::sqrt(f * f + g * g);
        E(i + 1) = r;
        // r would be the divisor below. The pending p is taken off, the matrix is split at m, and
        // the search starts again without the closing updates, which need a finished sweep.
        if (std::fabs(r) <= Negligible) {
          D(i + 1) -= p;
          E(m) = 0.0f;
          restart = true;
          break;
        }
        s = f / r;
        c = g / r;
        g = D(i + 1) - p;
        r = (D(i) - g) * s + 2.0f * c * b;
        p = s * r;
        D(i + 1) = g + p;
        g = c * r - b;
        if (z) {
          for (int32_t k = 0; k < n; ++k) {
            f = (*z)(k, i + 1);
            (*z)(k, i + 1) = s * (*z)(k, i) + c * f;
            (*z)(k, i) = c * (*z)(k, i) - s * f;
          }
        }
      }
      if (restart) continue;
      D(l) -= p;
      E(l) = g;
      E(m) = 0.0f;
    }
  }
}

// Decreasing order; among equal maxima the last one is taken.
void Order(std::span<float> d, Array2_R* v, int32_t n) {
  for (int32_t i = 0; i + 1 < n; ++i) {
    int32_t p = i;
    float best = d[static_cast<std::size_t>(i)];
    for (int32_t j = i + 1; j < n; ++j)
      if (d[static_cast<std::size_t>(j)] >= best) {
        best = d[static_cast<std::size_t>(j)];
        p = j;
      }
    if (p == i) continue;
    std::swap(d[static_cast<std::size_t>(i)], d[static_cast<std::size_t>(p)]);
    if (v)
      for (int32_t k = 0; k < n; ++k) std::swap((*v)(k, i), (*v)(k, p));
  }
}

// Diagonalises the n x n symmetric work matrix: values into d (ordered),
// vectors left in work when wanted.
void Diagonalize_Work(Array2_R& work, int32_t n, std::span<float> d, bool vectors) {
  std::vector<float> off(static_cast<std::size_t>(n));
  if (vectors) {
    Householder(work, n, d, off, true);
    QL(d, off, n, &work, " Too many iterations in TQLI2");
    Order(d, &work, n);
  } else {
    Householder(work, n, d, off, false);
    QL(d, off, n, nullptr, " Too many iterations in TQLI1");
    Order(d, nullptr, n);
  }
}

}  // namespace

void Householder_Tridiag1(Array2_R& a, int32_t n, std::span<float> d, std::span<float> e) {
  Householder(a, n, d, e, false);
}

void Householder_Tridiag2(Array2_R& a, int32_t n, std::span<float> d, std::span<float> e) {
  Householder(a, n, d, e, true);
}

void TQLI1(std::span<float> d, std::span<float> e, int32_t n) {
  QL(d, e, n, nullptr, " Too many iterations in TQLI1");
}

void TQLI2(std::span<float> d, std::span<float> e, int32_t n, Array2_R& z) {
  QL(d, e, n, &z, " Too many iterations in TQLI2");
}

void Sort_Eigenvalues(std::span<float> d, Array2_R& v, int32_t n, int32_t option) {
  if (!Fits(n, d)) return;
  const bool vectors = option == 1;
  if (vectors && !Fits(n, v)) return;
  Order(d, vectors ? &v : nullptr, n);
}

void Diagonalize_SYMM(const Array2_R& a, int32_t n, std::span<float> e_val, Array2_R* e_vect) {
  std::fill(e_val.begin(), e_val.end(), 0.0f);
  Init_Err_Numerics();
  if (!Fits(n, a) || !Fits(n, e_val) || (e_vect && !Fits(n, *e_vect))) {
    Set_Err_Numerics(" Diagonalize_SYMM: Error in dimension of input matrix: A(m,m) with m < n ");
    return;
  }
  if (n < 1) return;
  // The reduction overwrites its matrix, so it gets a copy and the caller's stays as it was.
  Array2_R work(n, n);
  for (int32_t j = 0; j < n; ++j)
    for (int32_t i = 0; i < n; ++i) work(i, j) = a(i, j);
  Diagonalize_Work(work, n, e_val, e_vect != nullptr);
  if (e_vect)
    for (int32_t j = 0; j < n; ++j)
      for (int32_t i = 0; i < n; ++i) (*e_vect)(i, j) = work(i, j);
}

void Diagonalize_HERM(const Array2_C& a, int32_t n, std::span<float> e_val, Array2_C* e_vect) {
  std::fill(e_val.begin(), e_val.end(), 0.0f);
  Init_Err_Numerics();
  if (n > a.rows || n > a.cols || !Fits(n, e_val) || (e_vect && (n > e_vect->rows || n > e_vect->cols))) {
    Set_Err_Numerics(" Diagonalize_HERM: Error in dimension of input matrix: A(m,m) with m < n ");
    return;
  }
  if (n < 1) return;
  Array2_R m = detail::Complex_Real_Form(a, n);
  std::vector<float> w(static_cast<std::size_t>(2 * n));
  Diagonalize_Work(m, 2 * n, w, e_vect != nullptr);
  // The real form has each eigenvalue twice, and sorting puts the copies side by side: values 3
  // and 1 give w = (3, 3, 1, 1), of which places 0 and 2 are taken.
  for (int32_t k = 0; k < n; ++k) e_val[static_cast<std::size_t>(k)] = w[static_cast<std::size_t>(2 * k)];
  // The first n elements of a real vector are the real parts, the next n the imaginary parts.
  if (e_vect)
    for (int32_t k = 0; k < n; ++k)
      for (int32_t j = 0; j < n; ++j) (*e_vect)(j, k) = {m(j, 2 * k), m(n + j, 2 * k)};
}

}  // namespace vdl::numerics
