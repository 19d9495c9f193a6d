// Existence probabilities of the layer types and the real LU routines.
#include <cmath>

#include "laminar/kernel/kernel.hpp"
#include "platform/records/records.hpp"

namespace laminar::kernel {
namespace {

// Finds the share of each layer type in the stack by solving a linear system built from the
// stacking probabilities. GET_G fills the matrix, LUDCMP factors it in place and records the row
// interchanges, and LU_Back_Substitution turns the right-hand side held in existence_prob into the
// answer. The work arrays are shared by every call, so calls must not overlap.
std::array<double, Max_Layers * Max_Layers> g_matrix{};
std::array<int32_t, Max_Layers> g_index{};
// Its 100 entries set the largest order LUDCMP accepts.
std::array<double, 100> row_scale{};

}  // namespace

// Factors the row-major matrix in place, np being the distance between rows. The lower factor has
// an implied unit diagonal. On return d is the determinant, with its sign flipped once per
// interchange.
bool LUDCMP(double* a, int32_t* index, int32_t n, int32_t np, double& d) {
  d = 1.0;
  if (n > 100) {
    records::Write_Formatted(6, "(1X,A)", {"Matrix too large for LUDCMP"});
    return false;
  }
  if (n < 1) return true;
  auto at = [&](int32_t i, int32_t j) -> double& { return a[i * np + j]; };
  for (int32_t i = 0; i < n; ++i) {
    double big = 0.0;
    for (int32_t j = 0; j < n; ++j) big = std::fmax(big, std::fabs(at(i, j)));
    if (big != 0.0) row_scale[i] = 1.0 / big;
  }
  for (int32_t j = 0; j < n; ++j) {
    for (int32_t i = 0; i < j; ++i) {
      double sum = at(i, j);
      for (int32_t k = 0; k < i; ++k) sum -= at(i, k) * at(k, j);
      at(i, j) = sum;
    }
    double big = 0.0;
    int32_t imax = j;
    for (int32_t i = j; i < n; ++i) {
      double sum = at(i, j);
      for (int32_t k = 0; k < j; ++k) sum -= at(i, k) * at(k, j);
      at(i, j) = sum;
      // Candidates are weighed against the largest entry of their row. Between rows (2, 100) and
      // (1, 1) the weights are 0.02 and 1, so the second row wins. On a tie the later row is
      // taken.
      const double candidate = row_scale[i] * std::fabs(sum);
      if (candidate >= big) {
        big = candidate;
        imax = i;
      }
    }
    if (imax != j) {
      for (int32_t k = 0; k < n; ++k) std::swap(at(imax, k), at(j, k));
      d = -d;
      row_scale[imax] = row_scale[j];
    }
    index[j] = imax + 1;
    // An exact zero is replaced so that the reciprocal below and the final substitution have a
    // divisor.
    if (at(j, j) == 0.0) at(j, j) = 1.0e-20;
    if (j < n - 1) {
      const double inv = 1.0 / at(j, j);
      for (int32_t i = j + 1; i < n; ++i) at(i, j) *= inv;
    }
    d *= at(j, j);
  }
  return true;
}

void LU_Back_Substitution(const double* a, double* b, const int32_t* index, int32_t n, int32_t np) {
  // Remembers the first nonzero entry of b, 1-based, so that the forward sums skip the leading
  // zeros.
  int32_t first = 0;
  for (int32_t i = 1; i <= n; ++i) {
    const int32_t p = index[i - 1];
    double s = b[p - 1];
    b[p - 1] = b[i - 1];
    if (first != 0) {
      for (int32_t j = first; j <= i - 1; ++j) s -= a[(i - 1) * np + (j - 1)] * b[j - 1];
    } else if (s != 0.0) {
      first = i;
    }
    b[i - 1] = s;
  }
  for (int32_t i = n; i >= 1; --i) {
    double s = b[i - 1];
    for (int32_t j = i + 1; j <= n; ++j) s -= a[(i - 1) * np + (j - 1)] * b[j - 1];
    b[i - 1] = s / a[(i - 1) * np + (i - 1)];
  }
}

bool GET_G() {
  const int32_t n = layer.n_layers;
  auto& g = layer.existence_prob;
  for (int32_t i = 0; i < n - 1; ++i) {
    double s = 0.0;
    for (int32_t j = 0; j < n; ++j) s += stacking.alpha[i][j];
    for (int32_t j = 0; j < n; ++j) g_matrix[i * Max_Layers + j] = stacking.alpha[j][i] / s;
    g_matrix[i * Max_Layers + i] -= 1.0;
    g[i] = 0.0;
  }
  // The balance equations are dependent, so the last one gives way to the condition that the
  // shares add up to 1. For alpha rows (0.7, 0.3) and (0.6, 0.4) the result is 2/3 and 1/3.
  for (int32_t j = 0; j < n; ++j) g_matrix[(n - 1) * Max_Layers + j] = 1.0;
  g[n - 1] = 1.0;

  int32_t absorbing = 0;
  for (int32_t k = 0; k < n; ++k)
    if (stacking.alpha[k][k] == 1.0) ++absorbing;
  // A type that always follows itself is never left. Two such types leave the system without a
  // unique solution, so they share the stack equally and the others get 0.
  if (absorbing > 0) {
    for (int32_t k = 0; k < n; ++k) g[k] = stacking.alpha[k][k] == 1.0 ? 1.0 / absorbing : 0.0;
    return true;
  }
  double d = 0.0;
  if (!LUDCMP(g_matrix.data(), g_index.data(), n, Max_Layers, d)) {
    records::Write_Formatted(6, "(A)", {" => ERROR: Stacking probabilities give a singular matrix in GET_G"});
    return false;
  }
  LU_Back_Substitution(g_matrix.data(), g.data(), g_index.data(), n, Max_Layers);
  return true;
}

}  // namespace laminar::kernel
