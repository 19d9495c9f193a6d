/*
 * Tests whether a set of vectors with one more added is linearly dependent, by counting singular
 * values. The public functions hand their entry type to one template, Dependent, which settles bad
 * dimensions and surplus vectors without a decomposition. Otherwise a Fill overload copies the
 * data in double into a zeroed square matrix, and Rank_Of counts its singular values. Failures
 * travel through the module error state, with dependent left true.
 */
#include "vdl/numerics/lindep.hpp"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "vdl/numerics/state.hpp"
#include "vdl/numerics/svd.hpp"

namespace vdl::numerics {
namespace {

// The limit is not scaled by the data: a lone vector of length 1.0e-7 has rank 0 and is reported
// dependent.
constexpr double Rank_Threshold = 1.0e-6;

int32_t Rank_Of(Array2_D& w) {
  std::vector<double> sv(static_cast<std::size_t>(w.cols));
  Array2_D v(w.cols, w.cols);
  SVDcmp_dp(w, sv, v);
  // Rank 0 is below the rank Dependent asks for (at least 1), so a failed decomposition reports
  // dependence with the error still set.
  if (Err_Numerics) return 0;
  return static_cast<int32_t>(
      std::count_if(sv.begin(), sv.end(), [](double x) { return x > Rank_Threshold; }));
}

// Real and integer entries: one row or one column of W per vector.
template <class T>
void Fill(Array2_D& w, std::span<const T> a, const Array2<T>& b, int32_t nb, int32_t mb, bool rows) {
  for (int32_t j = 0; j < mb; ++j)
    for (int32_t i = 0; i < nb; ++i) w(i, j) = static_cast<double>(b(i, j));
  if (rows)
    for (int32_t j = 0; j < mb; ++j) w(nb, j) = static_cast<double>(a[static_cast<std::size_t>(j)]);
  else
    for (int32_t i = 0; i < nb; ++i) w(i, mb) = static_cast<double>(a[static_cast<std::size_t>(i)]);
}

// Complex entries: x + iy becomes a real 2 x 2 block, so that every complex
// vector takes two rows (or columns) and complex ranks count twice.
void Fill(Array2_D& w, std::span<const std::complex<float>> a, const Array2_C& b, int32_t nb, int32_t mb,
          bool rows) {
  for (int32_t j = 0; j < mb; ++j)
    for (int32_t i = 0; i < nb; ++i) {
      const double re = b(i, j).real(), im = b(i, j).imag();
      // The second row is the vector times i, since i(x + iy) = -y + ix; the column layout is the
      // transposed arrangement of the same pair.
      if (rows) {
        w(i, j) = re;
        w(i, mb + j) = im;
        w(nb + i, j) = -im;
      } else {
        w(i, j) = re;
        w(nb + i, j) = im;
        w(i, mb + j) = -im;
      }
      w(nb + i, mb + j) = re;
    }
  if (rows) {
    for (int32_t j = 0; j < mb; ++j) {
      const double re = a[static_cast<std::size_t>(j)].real(), im = a[static_cast<std::size_t>(j)].imag();
      w(2 * nb, j) = re;
      w(2 * nb, mb + j) = im;
      w(2 * nb + 1, j) = -im;
      w(2 * nb + 1, mb + j) = re;
    }
  } else {
    for (int32_t i = 0; i < nb; ++i) {
      const double re = a[static_cast<std::size_t>(i)].real(), im = a[static_cast<std::size_t>(i)].imag();
      w(i, 2 * mb) = re;
      w(nb + i, 2 * mb) = im;
      w(i, 2 * mb + 1) = -im;
      w(nb + i, 2 * mb + 1) = re;
    }
  }
}

template <class T>
void Dependent(std::span<const T> a, int32_t na, const Array2<T>& b, int32_t nb, int32_t mb, bool& dependent,
               std::string_view name, int32_t blocks) {
  Init_Err_Numerics();
  // Set before the checks so that each early return reports dependence.
  dependent = true;
  if (na < 0 || nb < 0 || mb < 0 || b.rows < nb || b.cols < mb || a.size() < static_cast<std::size_t>(na)) {
    Set_Err_Numerics(" " + std::string(name) + ": Error in dimension of input matrix or vector");
    return;
  }
  // When nb = mb both readings fit and the rows are taken; nb + 1 vectors of nb components then
  // end at the count test.
  const bool rows = na == mb;
  if (!rows && na != nb) {
    Set_Err_Numerics(" " + std::string(name) + ": input dimension of vector incompatible with matrix");
    return;
  }
  // nb + 1 vectors of mb components (or mb + 1 of nb) with more vectors
  // than components are always dependent.
  const int64_t vectors = (rows ? int64_t{nb} : int64_t{mb}) + 1;
  const int64_t components = rows ? mb : nb;
  if (components < vectors) return;

  // Worked in 64 bits because the doubled order can pass int32_t. The zero padding of the square
  // adds only zero singular values, which are not counted. Three-component real rows with nb = 2
  // give order 4 and need rank 3; complex ones give order 8 and need rank 6.
  const int64_t order = blocks * (int64_t{std::max(nb, mb)} + 1);
  if (order > INT32_MAX) {
    Set_Err_Numerics(" " + std::string(name) + ": Error in dimension of input matrix or vector");
    return;
  }
  Array2_D w(static_cast<int32_t>(order), static_cast<int32_t>(order));
  Fill(w, a, b, nb, mb, rows);
  dependent = Rank_Of(w) < blocks * vectors;
}

}  // namespace

void Linear_DependentC(std::span<const std::complex<float>> a, int32_t na, const Array2_C& b, int32_t nb,
                       int32_t mb, bool& dependent) {
  Dependent(a, na, b, nb, mb, dependent, "Linear_DependentC", 2);
}

void Linear_DependentI(std::span<const int32_t> a, int32_t na, const Array2_I& b, int32_t nb, int32_t mb,
                       bool& dependent) {
  Dependent(a, na, b, nb, mb, dependent, "Linear_DependentI", 1);
}

void Linear_DependentR(std::span<const float> a, int32_t na, const Array2_R& b, int32_t nb, int32_t mb,
                       bool& dependent) {
  Dependent(a, na, b, nb, mb, dependent, "Linear_DependentR", 1);
}

}  // namespace vdl::numerics
