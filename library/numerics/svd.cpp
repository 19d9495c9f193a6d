/*
 * Decomposes a matrix into singular values and vectors, and builds the numerical rank on top of
 * that. Decompose reduces a to bidiagonal form with reflections whose vectors stay in a,
 * accumulates them into v and then into a, and finally rotates the remaining off-diagonal elements
 * away. That order matters, since each stage reads what the previous one left in a, w and the
 * scratch array E. The public double and single precision functions are thin wrappers that choose
 * the element type and, where needed, the error texts.
 */
#include "vdl/numerics/svd.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string_view>
#include <vector>

#include "vdl/numerics/state.hpp"

namespace vdl::numerics {
namespace {

// For floating types min() is the smallest positive normal number, not the most negative one.
// Magnitudes at or below it are not used as divisors in the reduction.
template <class T>
constexpr T Tiny = std::numeric_limits<T>::min();

template <class T>
T Hypotenuse(T x, T y) {
  // Dividing by the larger magnitude keeps the squared ratio at most 1, so no square overflows: 3
  // and 4 give r = 0.75 and 4 * 1.25 = 5.
  const T p = std::fabs(x), q = std::fabs(y);
  if (p > q) {
    const T r = q / p;
    return p * std::sqrt(T(1) + r * r);
  }
  if (q < Tiny<T>) return T(0);
  const T r = p / q;
  return q * std::sqrt(T(1) + r * r);
}

// |x| with the sign of f (a negative zero counts as positive).
template <class T>
T Sign(T x, T f) {
  return f >= T(0) ? std::fabs(x) : -std::fabs(x);
}

struct Messages {
  std::string_view dimensions, convergence;
};

// The decomposition, written with 1-based accessors so that the loops read
// as the method is usually stated.
template <class T>
void Decompose(Array2<T>& a, std::span<T> w, Array2<T>& v, const Messages& mess) {
  Init_Err_Numerics();
  const int32_t m = a.rows, n = a.cols;
  // The sizes must match exactly; a w longer than n is refused too.
  if (v.rows != n || v.cols != n || w.size() != static_cast<std::size_t>(n)) {
    Set_Err_Numerics(mess.dimensions);
    return;
  }
  if (n == 0) return;
  const std::size_t ld = static_cast<std::size_t>(m), ldv = static_cast<std::size_t>(n);
  // Storage runs column by column: with 3 rows, A(2,3) is data[1 + 2*3] = data[7].
  auto A = [&](int32_t i, int32_t j) -> T& {
    return a.data[static_cast<std::size_t>(i - 1) + static_cast<std::size_t>(j - 1) * ld];
  };
  auto V = [&](int32_t i, int32_t j) -> T& {
    return v.data[static_cast<std::size_t>(i - 1) + static_cast<std::size_t>(j - 1) * ldv];
  };
  auto W = [&](int32_t i) -> T& { return w[static_cast<std::size_t>(i - 1)]; };
  // One extra element lets 1-based indices be used directly. Tw is indexed by rows as well as by
  // columns, hence the larger extent.
  std::vector<T> e_store(static_cast<std::size_t>(n) + 1),
      t_store(static_cast<std::size_t>(std::max(m, n)) + 1);
  auto E = [&](int32_t i) -> T& { return e_store[static_cast<std::size_t>(i)]; };
  auto Tw = [&](int32_t i) -> T& { return t_store[static_cast<std::size_t>(i)]; };
  const T tiny = Tiny<T>;

  // Householder reduction to upper bidiagonal form.
  // Householder vector over x(from..to): scale set, the elements divided by
  // it, x(from) replaced by f - g; returns h (0 when the scale is below
  // tiny and nothing was done). g receives the new diagonal element.
  auto reflect = [&](auto&& x, int32_t from, int32_t to, T& scale, T& g) -> T {
    // For x = (3, 4): scale = 7, s = 25/49, f = 3/7, g = -5/7, x(from) = 8/7 and h = -40/49; the
    // caller's scale * g is -5, the length of x with its sign turned.
    scale = 0;
    g = 0;
    for (int32_t k = from; k <= to; ++k) scale += std::fabs(x(k));
    // Written as a negation so that a NaN scale also returns here.
    if (!(scale > tiny)) return 0;
    T s = 0;
    for (int32_t k = from; k <= to; ++k) {
      x(k) /= scale;
      s += x(k) * x(k);
    }
    const T f = x(from);
    // g takes the sign opposite to f, so f - g adds magnitudes and loses no digits.
    g = -Sign(std::sqrt(s), f);
    x(from) = f - g;
    return f * g - s;
  };

  T g = 0, scale = 0;
  int32_t l = 1;
  for (int32_t i = 1; i <= n; ++i) {
    l = i + 1;
    // Stores the result of the previous row's reflection. For i = 1 both factors are still 0, so
    // E(1) = 0, which later ends the search for a split.
    E(i) = scale * g;
    g = 0;
    scale = 0;
    if (i <= m) {
      auto column = [&](int32_t k) -> T& { return A(k, i); };
      if (const T h = reflect(column, i, m, scale, g); h != 0) {
        for (int32_t j = l; j <= n; ++j) {
          T sum = 0;
          for (int32_t k = i; k <= m; ++k) sum += A(k, i) * A(k, j);
          // h is negative, so adding Tw(j) times the vector below subtracts the reflected part.
          Tw(j) = sum / h;
        }
        for (int32_t j = l; j <= n; ++j)
          for (int32_t k = i; k <= m; ++k) A(k, j) += Tw(j) * A(k, i);
        for (int32_t k = i; k <= m; ++k) A(k, i) *= scale;
      }
    }
    W(i) = scale * g;
    g = 0;
    scale = 0;
    if (i <= m && i != n) {
      auto row = [&](int32_t k) -> T& { return A(i, k); };
      if (const T h = reflect(row, l, n, scale, g); h != 0) {
        // E(l..n) serves as scratch for the row vector over h; later steps of i overwrite these
        // elements with the real off-diagonals.
        for (int32_t k = l; k <= n; ++k) E(k) = A(i, k) / h;
        for (int32_t j = l; j <= m; ++j) Tw(j) = 0;
        for (int32_t k = l; k <= n; ++k)
          for (int32_t j = l; j <= m; ++j) Tw(j) += A(j, k) * A(i, k);
        for (int32_t k = l; k <= n; ++k)
          for (int32_t j = l; j <= m; ++j) A(j, k) += Tw(j) * E(k);
        for (int32_t k = l; k <= n; ++k) A(i, k) *= scale;
      }
    }
  }
  // The size against which elements are later judged negligible.
  T anorm = 0;
  for (int32_t i = 1; i <= n; ++i) anorm = std::max(anorm, std::fabs(W(i)) + std::fabs(E(i)));

  // Right-hand transformations into v.
  for (int32_t i = n; i >= 1; --i) {
    if (i < n) {
      if (std::fabs(g) > tiny) {
        // g is E(i+1) here, set at the end of the previous step. Two divisions replace one by the
        // product A(i,l) * g, which could underflow.
        for (int32_t k = l; k <= n; ++k) V(k, i) = (A(i, k) / A(i, l)) / g;
        for (int32_t j = l; j <= n; ++j) {
          T sum = 0;
          for (int32_t k = l; k <= n; ++k) sum += A(i, k) * V(k, j);
          Tw(j) = sum;
        }
        for (int32_t j = l; j <= n; ++j)
          for (int32_t k = l; k <= n; ++k) V(k, j) += Tw(j) * V(k, i);
      }
      for (int32_t j = l; j <= n; ++j) V(i, j) = V(j, i) = 0;
    }
    V(i, i) = 1;
    g = E(i);
    l = i;
  }

  // Left-hand transformations into a.
  for (int32_t i = std::min(m, n); i >= 1; --i) {
    l = i + 1;
    g = W(i);
    for (int32_t j = l; j <= n; ++j) A(i, j) = 0;
    if (std::fabs(g) > tiny) {
      g = T(1) / g;
      for (int32_t j = l; j <= n; ++j) {
        T sum = 0;
        for (int32_t k = l; k <= m; ++k) sum += A(k, i) * A(k, j);
        Tw(j) = (sum / A(i, i)) * g;
      }
      for (int32_t j = l; j <= n; ++j)
        for (int32_t k = i; k <= m; ++k) A(k, j) += Tw(j) * A(k, i);
      for (int32_t j = i; j <= m; ++j) A(j, i) *= g;
    } else {
      for (int32_t j = i; j <= m; ++j) A(j, i) = 0;
    }
    A(i, i) += 1;
  }
  // With no rows the work is done: w is all zero and v the identity.
  if (std::min(m, n) == 0) return;

  // Rotates columns p and q of x (rows 1..rows): p <- p c + q s, q <- q c - p s.
  auto rotate = [](auto&& X, int32_t rows, int32_t p, int32_t q, T c, T s) {
    for (int32_t r = 1; r <= rows; ++r) {
      const T y = X(r, p), z = X(r, q);
      X(r, p) = y * c + z * s;
      X(r, q) = z * c - y * s;
    }
  };

  // Diagonalisation of the bidiagonal form.
  for (int32_t k = n; k >= 1; --k) {
    // Each round looks for a split before it sweeps, so a value gets at most 499 sweeps.
    for (int32_t its = 1; its <= 500; ++its) {
      bool cancel = true;
      int32_t nm = 0;
      for (l = k; l >= 1; --l) {
        nm = l - 1;
        // An element is negligible when adding it to anorm changes nothing in working precision. A
        // negligible E(l) separates the block l..k as it stands, while a negligible W(l-1) first
        // needs E(l) cancelled.
        if (std::fabs(E(l)) + anorm == anorm) {
          cancel = false;
          break;
        }
        if (l > 1 && std::fabs(W(nm)) + anorm == anorm) break;
      }
      if (l < 1) {  // cannot happen (e(1) is 0), kept as a guard
        l = 1;
        cancel = false;
      }
      if (cancel) {
        // Starting with c = 0 and s = 1 moves E(l) into f and zeroes it; the rotations then push f
        // along the rows until it is negligible.
        T c = 0, s = 1;
        for (int32_t i = l; i <= k; ++i) {
          const T f = s * E(i);
          E(i) = c * E(i);
          if (std::fabs(f) + anorm == anorm) break;
          g = W(i);
          T h = Hypotenuse(f, g);
          W(i) = h;
          h = T(1) / h;
          c = g * h;
          s = -(f * h);
          rotate(A, m, nm, i, c, s);
        }
      }
      T z = W(k);
      if (l == k) {
        // Flipping the sign of the value together with its column of v leaves the product U
        // diag(w) V^T unchanged.
        if (z < 0) {
          W(k) = -z;
          for (int32_t j = 1; j <= n; ++j) V(j, k) = -V(j, k);
        }
        break;
      }
      if (its == 500) {
        Set_Err_Numerics(mess.convergence);
        return;
      }
      T x = W(l);
      nm = k - 1;
      T y = W(nm);
      g = E(nm);
      T h = E(k);
      // The shift comes from the trailing 2 x 2 part of the block. Sign(g, f) below has the sign
      // of f, so their sum cannot cancel.
      T f = ((y - z) * (y + z) + (g - h) * (g + h)) / (T(2) * h * y);
      g = Hypotenuse(f, T(1));
      f = ((x - z) * (x + z) + h * ((y / (f + Sign(g, f))) - h)) / x;
      T c = 1, s = 1;
      // Each step rotates two columns of v, then two of a, and moves the unwanted element one
      // place down until it leaves at k.
      for (int32_t j = l; j <= nm; ++j) {
        const int32_t i = j + 1;
        g = E(i);
        y = W(i);
        h = s * g;
        g = c * g;
        z = Hypotenuse(f, h);
        E(j) = z;
        c = f / z;
        s = h / z;
        f = x * c + g * s;
        g = g * c - x * s;
        h = y * s;
        y = y * c;
        rotate(V, n, j, i, c, s);
        z = Hypotenuse(f, h);
        W(j) = z;
        // With z about zero any rotation will do, so c and s keep their values from the rotation
        // of v.
        if (std::fabs(z) > tiny) {
          z = T(1) / z;
          c = f * z;
          s = h * z;
        }
        f = c * g + s * y;
        x = c * y - s * g;
        rotate(A, m, j, i, c, s);
      }
      E(l) = 0;
      E(k) = f;
      W(k) = x;
    }
  }
}

template <class T>
void Rank(const Array2<T>& a, T tol, int32_t& rank, const Messages& mess) {
  // Decompose overwrites its input, so it works on a copy.
  Array2<T> work = a;
  std::vector<T> w(static_cast<std::size_t>(a.cols));
  Array2<T> v(a.cols, a.cols);
  Decompose(work, std::span<T>(w), v, mess);
  rank = 0;
  if (Err_Numerics || a.cols < 1) return;
  for (T x : w)
    if (x > tol) ++rank;
}

template <class T>
Array2<T> Outer(std::span<const T> u, std::span<const T> v) {
  // u = (1, 2) and v = (3, 4, 5) give 2 rows and 3 columns, with 2 * 5 = 10 in the last place. The
  // inner loop runs down the columns.
  Array2<T> r(static_cast<int32_t>(u.size()), static_cast<int32_t>(v.size()));
  for (int32_t j = 0; j < r.cols; ++j)
    for (int32_t i = 0; i < r.rows; ++i)
      r(i, j) = u[static_cast<std::size_t>(i)] * v[static_cast<std::size_t>(j)];
  return r;
}

constexpr Messages Messages_dp{" => Physical dimensions of arguments in SVDcmp_dp are not compatible ",
                               " => SVDcmp_dp: convergence not reached ! "};
constexpr Messages Messages_sp{" => Physical dimensions of arguments in SVDcmp_sp are not compatible ",
                               " => SVDcmp_sp: convergence not reached ! "};

}  // namespace

void SVDcmp_dp(Array2_D& a, std::span<double> w, Array2_D& v) { Decompose(a, w, v, Messages_dp); }
void SVDcmp_sp(Array2_R& a, std::span<float> w, Array2_R& v) { Decompose(a, w, v, Messages_sp); }

void Rank_By_SVD_dp(const Array2_D& a, double tol, int32_t& rank) { Rank(a, tol, rank, Messages_dp); }
void Rank_By_SVD_sp(const Array2_R& a, float tol, int32_t& rank) { Rank(a, tol, rank, Messages_sp); }

double Safe_Hypotenuse_dp(double x, double y) { return Hypotenuse(x, y); }
float Safe_Hypotenuse_sp(float x, float y) { return Hypotenuse(x, y); }

Array2_D Outer_Product_dp(std::span<const double> u, std::span<const double> v) { return Outer(u, v); }
Array2_R Outer_Product_sp(std::span<const float> u, std::span<const float> v) { return Outer(u, v); }

}  // namespace vdl::numerics
