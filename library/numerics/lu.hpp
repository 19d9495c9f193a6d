#pragma once
// Real square matrices: LU factorisation with scaled partial pivoting, the
// determinant and inverse built on it, one right-hand side solved with the
// factors, and an in-place Gauss-Jordan inverse.
//
// This header also defines Array2, the matrix argument of the numerics
// module's matrix routines (here and in tolerance, eigen, svd and lindep).
//
// The LU routines report only through their singular flag; they leave the
// module error state alone. A permutation returned as data holds 1-based row
// numbers: entry j (0-based position j-1) is the row exchanged with row j at
// step j.
#include <algorithm>
#include <complex>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <span>
#include <vector>

namespace vdl::numerics {

// A two-dimensional array with its own extents, stored by columns: element
// (i, j), 0-based, sits at data[i + j*rows]. Routines that take a count n
// use its leading n x n block and check n against rows and cols.
template <class T>
struct Array2 {
  int32_t rows = 0;
  int32_t cols = 0;
  std::vector<T> data;

  Array2() = default;
  Array2(int32_t r, int32_t c, T fill = T{})
      : rows(r < 0 ? 0 : r),
        cols(c < 0 ? 0 : c),
        data(static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols), fill) {}

  // Builds an array from its rows as written on paper: {{a11, a12}, {a21, a22}}.
  // Short rows are padded with zeros.
  static Array2 From_Rows(std::initializer_list<std::initializer_list<T>> rows_in) {
    int32_t r = static_cast<int32_t>(rows_in.size());
    int32_t c = 0;
    for (const auto& row : rows_in) c = std::max<int32_t>(c, static_cast<int32_t>(row.size()));
    Array2 m(r, c);
    int32_t i = 0;
    for (const auto& row : rows_in) {
      int32_t j = 0;
      for (const T& v : row) m(i, j++) = v;
      ++i;
    }
    return m;
  }

  // The n x n identity.
  static Array2 Identity(int32_t n) {
    Array2 m(n, n);
    for (int32_t i = 0; i < m.rows; ++i) m(i, i) = T(1);
    return m;
  }

  T& operator()(int32_t i, int32_t j) {
    return data[static_cast<std::size_t>(i) + static_cast<std::size_t>(j) * static_cast<std::size_t>(rows)];
  }
  const T& operator()(int32_t i, int32_t j) const {
    return data[static_cast<std::size_t>(i) + static_cast<std::size_t>(j) * static_cast<std::size_t>(rows)];
  }
};

using Array2_I = Array2<int32_t>;
using Array2_R = Array2<float>;
using Array2_D = Array2<double>;
using Array2_C = Array2<std::complex<float>>;

// The non-finite results that some routines document (a zero pivot divided
// by) rely on IEEE arithmetic.
static_assert(std::numeric_limits<float>::is_iec559 && std::numeric_limits<double>::is_iec559);

// Factorises the square matrix a in place (n = a.rows) with scaled partial
// pivoting: below the diagonal the multipliers of L, on and above it U, for
// the input with its rows permuted. d receives the parity (+1 or -1).
// singular is set when a row's largest magnitude is <= 1.0e-7 (a is then
// left unchanged, d = 1, perm the identity) or when a pivot's magnitude is
// <= 1.0e-7 (the pivot becomes +1.0e-7 and the factorisation goes on).
// perm, when given, receives n 1-based row numbers. A matrix that is not
// square is reported singular and left unchanged.
void LU_Decomposition(Array2_R& a, float& d, bool& singular, std::vector<int32_t>* perm = nullptr);

// Determinant of the leading n x n block of a (a is not changed), formed
// from the factors as parity * signs * exp(sum of log|u(j,j)|); 0 when the
// factorisation is flagged singular or n exceeds an extent of a.
void Determinant_R(const Array2_R& a, int32_t n, float& det);

// Determinant of the 2n x 2n real form of the complex block a(1..n,1..n),
// which is the squared modulus of the complex determinant.
void Determinant_C(const Array2_C& a, int32_t n, float& det);

// Inverse of the square matrix a (a is not changed) into b, which becomes
// n x n. singular is set in the cases of LU_Decomposition and when the
// determinant's magnitude is <= 1.0e-36; b then holds the work matrix (the
// factors, or a copy of a), not an inverse. perm, when given, receives the
// permutation of the factorisation (1-based).
void Invert_Matrix_LU(const Array2_R& a, Array2_R& b, bool& singular, std::vector<int32_t>* perm = nullptr);

// Solves A x = b with the factors a and the 1-based interchanges perm from
// LU_Decomposition; b holds the right-hand side on entry and x on return.
// A zero diagonal element is not tested for (the result is then non-finite).
// When the extents do not fit (a not square, perm or b shorter than n, an
// entry of perm outside 1..n) b is left unchanged.
void LU_Back_Substitution(const Array2_R& a, std::span<const int32_t> perm, std::span<float> b);

// Replaces the leading n x n block of a by its inverse (Gauss-Jordan with
// complete pivoting); the rest of a is untouched. No singularity test: a
// zero pivot yields non-finite values. Nothing happens when n < 1 or n
// exceeds an extent of a.
void Invert_Matrix_Gauss_Jordan(Array2_R& a, int32_t n);

namespace detail {
// The real 2n x 2n form [[Re a, -Im a], [Im a, Re a]] of the leading n x n
// block of a complex matrix (shared by the complex determinant and the
// Hermitian diagonaliser).
Array2_R Complex_Real_Form(const Array2_C& a, int32_t n);
}  // namespace detail

}  // namespace vdl::numerics
