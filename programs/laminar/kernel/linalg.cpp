// Complex LU factorisation with partial pivoting, its solver and the vector
// primitives they are built from. Pivot choice and zero tests use
// |Re| + |Im|; on equal magnitudes the first candidate wins.
#include "laminar/kernel/kernel.hpp"

namespace laminar::kernel {
namespace {

// Start of a vector walked with stride inc (a negative stride walks it from
// its far end).
int32_t Start(int32_t n, int32_t inc) { return inc < 0 ? (1 - n) * inc : 0; }

}  // namespace

// Adds ca times x to y in place. A zero ca leaves y untouched. With n = 3 and a stride of -1 the
// walk starts at element 2 and ends at element 0.
void Complex_Add_Scaled(int32_t n, Complex ca, const Complex* x, int32_t incx, Complex* y, int32_t incy) {
  if (n <= 0 || Magnitude(ca) == 0.0) return;
  int32_t ix = Start(n, incx), iy = Start(n, incy);
  for (int32_t i = 0; i < n; ++i, ix += incx, iy += incy) y[iy] += ca * x[ix];
}

Complex Complex_Dot_Conjugated(int32_t n, const Complex* x, int32_t incx, const Complex* y, int32_t incy) {
  Complex sum(0.0, 0.0);
  if (n <= 0) return sum;
  int32_t ix = Start(n, incx), iy = Start(n, incy);
  for (int32_t i = 0; i < n; ++i, ix += incx, iy += incy) sum += std::conj(x[ix]) * y[iy];
  return sum;
}

void Complex_Scale(int32_t n, Complex ca, Complex* x, int32_t incx) {
  if (n < 1 || incx < 1) return;
  for (int32_t i = 0; i < n; ++i) x[i * incx] = ca * x[i * incx];
}

// The result is 1-based, and 0 stands for an empty vector. Complex_LU_Factor turns it into a row
// number by adding k - 1, so k = 3 and a result of 2 give row 4.
int32_t Index_Of_Max_Magnitude(int32_t n, const Complex* x, int32_t incx) {
  if (n < 1 || incx < 0) return 0;
  int32_t result = 1;
  double largest = Magnitude(x[0]);
  for (int32_t i = 2; i <= n; ++i) {
    const double m = Magnitude(x[(i - 1) * incx]);
    if (m > largest) {
      largest = m;
      result = i;
    }
  }
  return result;
}

// Works column by column and overwrites a with both factors. For the rows (1, 2) and (4, 6), row 2
// is the first pivot, the stored multiplier is -0.25 and the last pivot becomes 2 - 0.25 * 6 =
// 0.5.
void Complex_LU_Factor(Complex* a, int32_t lda, int32_t n, int32_t* ipvt, int32_t& info) {
  if (n < 1 || lda < n) {
    info = -1;
    return;
  }
  auto at = [&](int32_t r, int32_t c) -> Complex& { return a[(c - 1) * lda + (r - 1)]; };
  info = 0;
  for (int32_t k = 1; k <= n - 1; ++k) {
    const int32_t l = k - 1 + Index_Of_Max_Magnitude(n - k + 1, &at(k, k), 1);
    ipvt[k - 1] = l;
    // A zero pivot column needs no elimination, so the loop goes on. A later zero pivot overwrites
    // info, which therefore names the last one.
    if (Magnitude(at(l, k)) == 0.0) {
      info = k;
      continue;
    }
    if (l != k) std::swap(at(l, k), at(k, k));
    // The multipliers are stored negated, which is why the updates here and in Complex_LU_Solve
    // add instead of subtract.
    const Complex t = Divide(Complex(-1.0, 0.0), at(k, k));
    Complex_Scale(n - k, t, &at(k + 1, k), 1);
    for (int32_t j = k + 1; j <= n; ++j) {
      // Rows are interchanged from column k rightwards only; multipliers in earlier columns stay
      // where they were. The solver must therefore apply each interchange just before its own
      // elimination step.
      const Complex u = at(l, j);
      if (l != k) {
        at(l, j) = at(k, j);
        at(k, j) = u;
      }
      Complex_Add_Scaled(n - k, u, &at(k + 1, k), 1, &at(k + 1, j), 1);
    }
  }
  ipvt[n - 1] = n;
  if (Magnitude(at(n, n)) == 0.0) info = n;
}

// Overwrites b with the solution, for the matrix itself when job is 0 and for its conjugate
// transpose otherwise. The diagonal entries are divisors, so info from the factorisation must have
// been 0.
void Complex_LU_Solve(const Complex* a, int32_t lda, int32_t n, const int32_t* ipvt, Complex* b,
                      int32_t job) {
  if (n < 1 || lda < n) return;
  auto at = [&](int32_t r, int32_t c) -> const Complex& { return a[(c - 1) * lda + (r - 1)]; };
  if (job == 0) {
    for (int32_t k = 1; k <= n - 1; ++k) {
      const int32_t l = ipvt[k - 1];
      const Complex t = b[l - 1];
      if (l != k) {
        b[l - 1] = b[k - 1];
        b[k - 1] = t;
      }
      Complex_Add_Scaled(n - k, t, &at(k + 1, k), 1, &b[k], 1);
    }
    for (int32_t k = n; k >= 1; --k) {
      b[k - 1] = Divide(b[k - 1], at(k, k));
      Complex_Add_Scaled(k - 1, -b[k - 1], &at(1, k), 1, b, 1);
    }
    return;
  }
  for (int32_t k = 1; k <= n; ++k) {
    const Complex t = Complex_Dot_Conjugated(k - 1, &at(1, k), 1, b, 1);
    b[k - 1] = Divide(b[k - 1] - t, std::conj(at(k, k)));
  }
  // The transposed solve undoes the steps in reverse order, so here the interchange follows the
  // update instead of preceding it.
  for (int32_t k = n - 1; k >= 1; --k) {
    b[k - 1] += Complex_Dot_Conjugated(n - k, &at(k + 1, k), 1, &b[k], 1);
    const int32_t l = ipvt[k - 1];
    if (l != k) std::swap(b[l - 1], b[k - 1]);
  }
}

}  // namespace laminar::kernel
