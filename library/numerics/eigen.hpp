#pragma once
// Eigenvalues and eigenvectors of real symmetric and complex Hermitian
// matrices: Householder reduction to tridiagonal form, then QL iterations
// with implicit shifts. The digit 1 marks the routines without eigenvectors,
// 2 those that carry the transformation along. Single precision throughout.
//
// Tridiagonal form: d(1..n) the diagonal; e(1..n) the sub-diagonal as the
// Householder routines deliver it, e(1) = 0 and e(i) coupling rows i-1 and
// i. Eigenvectors are columns: column k belongs to eigenvalue k.
#include <cstdint>
#include <span>

#include "vdl/numerics/lu.hpp"

namespace vdl::numerics {

// Eigenvalues of the symmetric matrix a (only its leading n x n block on and
// below the diagonal is read), in decreasing order into e_val(1..n); every
// element of e_val is zeroed first. e_vect, when given, receives the
// orthonormal eigenvectors in the columns of its leading n x n block. Equal
// eigenvalues exchange places in the ordering, and so do their vectors.
// Errors (Err_Numerics): n larger than an extent of a, or than e_val or
// e_vect can hold (e_val then zero, e_vect untouched); an eigenvalue not
// converged in 40 iterations (what was reached is still ordered and returned).
void Diagonalize_SYMM(const Array2_R& a, int32_t n, std::span<float> e_val, Array2_R* e_vect = nullptr);

// The same for a complex Hermitian matrix, through the real symmetric 2n x 2n
// form [[Re, -Im], [Im, Re]]: it reads the real parts on and below the
// diagonal and the imaginary parts of the whole leading block. Column k of
// e_vect is the unit eigenvector of e_val(k).
void Diagonalize_HERM(const Array2_C& a, int32_t n, std::span<float> e_val, Array2_C* e_vect = nullptr);

// Householder reduction of the symmetric a (lower triangle read and
// overwritten) to tridiagonal d, e; Householder_Tridiag2 leaves in a the
// orthogonal Q with Q^T A Q = T. Nothing happens for n < 1 or when n exceeds
// an extent of a, d or e.
void Householder_Tridiag1(Array2_R& a, int32_t n, std::span<float> d, std::span<float> e);
void Householder_Tridiag2(Array2_R& a, int32_t n, std::span<float> d, std::span<float> e);

// QL iterations on the tridiagonal d, e (as the Householder routines give
// them): d receives the eigenvalues, unordered; e is destroyed. TQLI2 rotates
// the rows 1..n of z along. Both clear the error state on entry and set it
// when an eigenvalue needs more than 40 iterations, then go on with the next.
// When n exceeds the extent of d, e or z they only clear the error state.
void TQLI1(std::span<float> d, std::span<float> e, int32_t n);
void TQLI2(std::span<float> d, std::span<float> e, int32_t n, Array2_R& z);

// Sorts d(1..n) into decreasing order (among equal maxima the last one is
// taken first); with option = 1 the columns of v (rows 1..n) move along.
// Nothing happens when n exceeds the extent of d (or, with option = 1, of v).
void Sort_Eigenvalues(std::span<float> d, Array2_R& v, int32_t n, int32_t option);

}  // namespace vdl::numerics
