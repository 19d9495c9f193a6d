#pragma once
// The Levenberg-Marquardt kernels, written once over the real type: the
// library runs them in single precision, a double instantiation reproduces
// the double-precision reference runs. They follow the classic MINPACK
// routines (enorm, qrfac, lmpar with qrsolv, fdjac2, lmder) step for step,
// with their constants; matrices are stored by columns and 0-based inside,
// pivots (ipvt) are returned 1-based, as the callers list them.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <span>
#include <type_traits>
#include <vector>

#include "vdl/numerics/lu.hpp"
#include "vdl/numerics/vectors.hpp"

namespace vdl::least_squares {

template <class T>
using Matrix = numerics::Array2<T>;

// Machine precision and smallest positive magnitude of the kernels: the
// exact single-precision limits, and in double the values of MINPACK's
// dpmpar table (2.22044604926e-16, 2.22507385852e-308), so that the double
// kernels repeat the reference runs step for step.
template <class T>
constexpr T Lsq_Epsmch() {
  if constexpr (std::is_same_v<T, double>) return 2.22044604926e-16;
  return std::numeric_limits<T>::epsilon();
}
template <class T>
constexpr T Lsq_Dwarf() {
  if constexpr (std::is_same_v<T, double>) return 2.22507385852e-308;
  return std::numeric_limits<T>::min();
}

// Euclidean norm of x(1..n) safe from over- and underflow; 0 for n <= 0.
template <class T>
T Enorm(int32_t n, const T* x) {
  return numerics::Norm2_Scaled_Of<T>(n, x);
}

// Householder QR with optional column pivoting of the leading m x n block of
// a: A P = Q R. On return the strict upper trapezoid of a holds that of R,
// the lower trapezoid the Householder vectors; rdiag the diagonal of R,
// acnorm the column norms of the input; ipvt (1-based) column j of A P is
// column ipvt(j) of A, written only with pivoting.
template <class T>
void QR_Factor(int32_t m, int32_t n, Matrix<T>& a, bool pivot, std::span<int32_t> ipvt, std::span<T> rdiag,
               std::span<T> acnorm) {
  if (n <= 0) return;
  const T p05 = T(0.05), epsmch = Lsq_Epsmch<T>();
  auto col = [&](int32_t j) { return &a(0, j); };
  std::vector<T> wa(static_cast<std::size_t>(n));
  for (int32_t j = 0; j < n; ++j) {
    acnorm[j] = m > 0 ? Enorm(m, col(j)) : T(0);
    rdiag[j] = acnorm[j];
    wa[j] = rdiag[j];
    if (pivot) ipvt[j] = j + 1;
  }
  const int32_t minmn = std::min(m, n);
  for (int32_t j = 0; j < minmn; ++j) {
    if (pivot) {
      int32_t kmax = j;
      for (int32_t k = j; k < n; ++k)
        if (rdiag[k] > rdiag[kmax]) kmax = k;
      if (kmax != j) {
        for (int32_t i = 0; i < m; ++i) std::swap(a(i, j), a(i, kmax));
        rdiag[kmax] = rdiag[j];
        wa[kmax] = wa[j];
        std::swap(ipvt[j], ipvt[kmax]);
      }
    }
    T ajnorm = Enorm(m - j, &a(j, j));
    if (ajnorm != T(0)) {
      if (a(j, j) < T(0)) ajnorm = -ajnorm;
      for (int32_t i = j; i < m; ++i) a(i, j) /= ajnorm;
      a(j, j) += T(1);
      for (int32_t k = j + 1; k < n; ++k) {
        T sum = 0;
        for (int32_t i = j; i < m; ++i) sum += a(i, j) * a(i, k);
        const T temp = sum / a(j, j);
        for (int32_t i = j; i < m; ++i) a(i, k) -= temp * a(i, j);
        if (pivot && rdiag[k] != T(0)) {
          const T t = a(j, k) / rdiag[k];
          rdiag[k] *= std::sqrt(std::max(T(0), T(1) - t * t));
          const T q = rdiag[k] / wa[k];
          if (p05 * (q * q) <= epsmch) {
            rdiag[k] = Enorm(m - j - 1, m - j - 1 > 0 ? &a(j + 1, k) : nullptr);
            wa[k] = rdiag[k];
          }
        }
      }
    }
    rdiag[j] = -ajnorm;
  }
}

// Solves the damped system [A; D] x = [b; 0] in the least-squares sense from
// A P = Q R: r holds R in its full upper triangle (kept) and receives S^T in
// its strict lower triangle, sdiag the diagonal of S with
// P^T (A^T A + D D) P = S^T S; qtb is Q^T b (first n elements).
template <class T>
void QR_Solve(int32_t n, Matrix<T>& r, std::span<const int32_t> ipvt, std::span<const T> diag,
              std::span<const T> qtb, std::span<T> x, std::span<T> sdiag) {
  if (n <= 0) return;
  const T p5 = T(0.5), p25 = T(0.25);
  std::vector<T> wa(static_cast<std::size_t>(n));
  for (int32_t j = 0; j < n; ++j) {
    for (int32_t i = j; i < n; ++i) r(i, j) = r(j, i);
    x[j] = r(j, j);
    wa[j] = qtb[j];
  }
  for (int32_t j = 0; j < n; ++j) {
    const int32_t l = ipvt[j] - 1;
    if (diag[l] != T(0)) {
      for (int32_t k = j; k < n; ++k) sdiag[k] = T(0);
      sdiag[j] = diag[l];
      T qtbpj = 0;
      for (int32_t k = j; k < n; ++k) {
        if (sdiag[k] == T(0)) continue;
        T sn, cs;
        if (std::fabs(r(k, k)) < std::fabs(sdiag[k])) {
          const T cotan = r(k, k) / sdiag[k];
          sn = p5 / std::sqrt(p25 + p25 * (cotan * cotan));
          cs = sn * cotan;
        } else {
          const T tn = sdiag[k] / r(k, k);
          cs = p5 / std::sqrt(p25 + p25 * (tn * tn));
          sn = cs * tn;
        }
        r(k, k) = cs * r(k, k) + sn * sdiag[k];
        const T temp = cs * wa[k] + sn * qtbpj;
        qtbpj = -sn * wa[k] + cs * qtbpj;
        wa[k] = temp;
        for (int32_t i = k + 1; i < n; ++i) {
          const T t = cs * r(i, k) + sn * sdiag[i];
          sdiag[i] = -sn * r(i, k) + cs * sdiag[i];
          r(i, k) = t;
        }
      }
    }
    sdiag[j] = r(j, j);
    r(j, j) = x[j];
  }
  int32_t nsing = n;
  for (int32_t j = 0; j < n; ++j) {
    if (sdiag[j] == T(0) && nsing == n) nsing = j;
    if (nsing < n) wa[j] = T(0);
  }
  for (int32_t j = nsing - 1; j >= 0; --j) {
    T sum = 0;
    for (int32_t i = j + 1; i < nsing; ++i) sum += r(i, j) * wa[i];
    wa[j] = (wa[j] - sum) / sdiag[j];
  }
  for (int32_t j = 0; j < n; ++j) x[ipvt[j] - 1] = wa[j];
}

// Sets to zero each column of the Jacobian whose norm is below the square
// of the rounding unit times the largest: the derivatives of a parameter the
// residuals do not depend on (zero but for rounding). Such a column is then
// the zero column the step leaves alone; kept, its scale (its own norm)
// would let the step in that parameter grow without bound.
template <class T>
void Zero_Negligible_Columns(int32_t m, int32_t n, Matrix<T>& a) {
  const T epsmch = Lsq_Epsmch<T>();
  std::vector<T> norm(static_cast<std::size_t>(std::max(n, 0)));
  T largest = 0;
  for (int32_t j = 0; j < n; ++j)
    largest = std::max(largest, norm[static_cast<std::size_t>(j)] = Enorm(m, &a(0, j)));
  for (int32_t j = 0; j < n; ++j)
    if (norm[static_cast<std::size_t>(j)] != T(0) &&
        norm[static_cast<std::size_t>(j)] <= epsmch * epsmch * largest)
      for (int32_t i = 0; i < m; ++i) a(i, j) = T(0);
}

// The Levenberg-Marquardt parameter par for which the scaled step D x fits
// the radius delta (within 10%), and that step x; r, ipvt and qtb as from
// QR_Factor (full R in the upper triangle of r's leading n x n block).
template <class T>
void LM_Par(int32_t n, Matrix<T>& r, std::span<const int32_t> ipvt, std::span<const T> diag,
            std::span<const T> qtb, T delta, T& par, std::span<T> x, std::span<T> sdiag) {
  if (n <= 0) {
    par = T(0);
    return;
  }
  const T p1 = T(0.1), p001 = T(0.001), dwarf = Lsq_Dwarf<T>();
  std::vector<T> wa1(static_cast<std::size_t>(n)), wa2(static_cast<std::size_t>(n));
  int32_t nsing = n;
  for (int32_t j = 0; j < n; ++j) {
    wa1[j] = qtb[j];
    if (r(j, j) == T(0) && nsing == n) nsing = j;
    if (nsing < n) wa1[j] = T(0);
  }
  for (int32_t j = nsing - 1; j >= 0; --j) {
    wa1[j] /= r(j, j);
    const T temp = wa1[j];
    for (int32_t i = 0; i < j; ++i) wa1[i] -= r(i, j) * temp;
  }
  for (int32_t j = 0; j < n; ++j) x[ipvt[j] - 1] = wa1[j];
  int32_t iter = 0;
  for (int32_t j = 0; j < n; ++j) wa2[j] = diag[j] * x[j];
  T dxnorm = Enorm(n, wa2.data());
  T fp = dxnorm - delta;
  if (fp > p1 * delta) {
    T parl = 0;
    if (nsing >= n) {
      for (int32_t j = 0; j < n; ++j) {
        const int32_t l = ipvt[j] - 1;
        wa1[j] = diag[l] * (wa2[l] / dxnorm);
      }
      for (int32_t j = 0; j < n; ++j) {
        T sum = 0;
        for (int32_t i = 0; i < j; ++i) sum += r(i, j) * wa1[i];
        wa1[j] = (wa1[j] - sum) / r(j, j);
      }
      const T temp = Enorm(n, wa1.data());
      parl = ((fp / delta) / temp) / temp;
    }
    for (int32_t j = 0; j < n; ++j) {
      T sum = 0;
      for (int32_t i = 0; i <= j; ++i) sum += r(i, j) * qtb[i];
      wa1[j] = sum / diag[ipvt[j] - 1];
    }
    const T gnorm = Enorm(n, wa1.data());
    T paru = gnorm / delta;
    if (paru == T(0)) paru = dwarf / std::min(delta, p1);
    par = std::max(par, parl);
    par = std::min(par, paru);
    if (par == T(0)) par = gnorm / dxnorm;
    for (;;) {
      ++iter;
      if (par == T(0)) par = std::max(dwarf, p001 * paru);
      const T sp = std::sqrt(par);
      for (int32_t j = 0; j < n; ++j) wa1[j] = sp * diag[j];
      QR_Solve<T>(n, r, ipvt, wa1, qtb, x, sdiag);
      for (int32_t j = 0; j < n; ++j) wa2[j] = diag[j] * x[j];
      dxnorm = Enorm(n, wa2.data());
      const T fp_old = fp;
      fp = dxnorm - delta;
      if (std::fabs(fp) <= p1 * delta || (parl == T(0) && fp <= fp_old && fp_old < T(0)) || iter == 10) break;
      for (int32_t j = 0; j < n; ++j) {
        const int32_t l = ipvt[j] - 1;
        wa1[j] = diag[l] * (wa2[l] / dxnorm);
      }
      for (int32_t j = 0; j < n; ++j) {
        wa1[j] /= sdiag[j];
        const T temp = wa1[j];
        for (int32_t i = j + 1; i < n; ++i) wa1[i] -= r(i, j) * temp;
      }
      const T temp = Enorm(n, wa1.data());
      const T parc = ((fp / delta) / temp) / temp;
      if (fp > T(0)) parl = std::max(parl, par);
      if (fp < T(0)) paru = std::min(paru, par);
      par = std::max(parl, par + parc);
    }
  }
  if (iter == 0) par = T(0);
}

// Forward-difference Jacobian of the residual routine model(m, n, x, fvec,
// iflag) at x. A negative iflag from the model stops the routine with x(j)
// put back, the columns from j on untouched.
template <class T, class Model>
void Forward_Difference_Jacobian_T(Model&& model, int32_t m, int32_t n, std::span<T> x,
                                   std::span<const T> fvec, Matrix<T>& fjac, int32_t& iflag, T epsfcn) {
  const T epsmch = Lsq_Epsmch<T>();
  const T eps = std::sqrt(std::max(epsfcn, epsmch));
  std::vector<T> wa(static_cast<std::size_t>(std::max(m, 0)));
  for (int32_t j = 0; j < n; ++j) {
    const T temp = x[j];
    T h = eps * std::fabs(temp);
    if (h == T(0)) h = eps;
    x[j] = temp + h;
    model(m, n, std::span<const T>(x.data(), static_cast<std::size_t>(n)), std::span<T>(wa), iflag);
    x[j] = temp;
    if (iflag < 0) return;
    for (int32_t i = 0; i < m; ++i) fjac(i, j) = (wa[i] - fvec[i]) / h;
  }
}

// Counts and results of a core run.
struct Core_Result {
  int32_t info = 0;
  int32_t nfev = 0;
  int32_t njev = 0;
  bool factorised = false;  // fjac holds R of the Jacobian at the last step
};

// The Levenberg-Marquardt iteration shared by the analytic and the
// difference cores. jacobian(x, fjac, iflag) fills fjac at x (fvec the
// residuals there) and counts itself; residuals(x, fvec, iflag) computes
// residuals; print(x, fvec, iflag) is the progress call (iflag 0).
template <class T, class Jac, class Res, class Print>
void LM_Iterate(int32_t m, int32_t n, std::span<T> x, std::span<T> fvec, Matrix<T>& fjac, T ftol, T xtol,
                T gtol, int32_t maxfev, std::span<T> diag, int32_t mode, T factor, int32_t nprint,
                std::span<int32_t> ipvt, Core_Result& res, Jac&& jacobian, Res&& residuals, Print&& print) {
  const T p1 = T(0.1), p5 = T(0.5), p25 = T(0.25), p75 = T(0.75), p0001 = T(1.0e-4);
  const T epsmch = Lsq_Epsmch<T>();
  res = Core_Result{};
  int32_t iflag = 0;
  auto finish = [&]() {
    if (iflag < 0) res.info = iflag;
    iflag = 0;
    if (nprint > 0) print(x, fvec, iflag);
  };
  // Improper input: no model call at all.
  if (n <= 0 || m < n || ftol < T(0) || xtol < T(0) || gtol < T(0) || maxfev <= 0 || factor <= T(0)) return;
  if (mode == 2)
    for (int32_t j = 0; j < n; ++j)
      if (diag[j] <= T(0)) return;
  const auto un = static_cast<std::size_t>(n), um = static_cast<std::size_t>(m);
  std::vector<T> wa1(un), wa2(un), wa3(un), wa4(um), qtf(un);
  iflag = 1;
  residuals(std::span<const T>(x.data(), un), fvec, iflag);
  res.nfev = 1;
  if (iflag < 0) return finish();
  T fnorm = Enorm(m, fvec.data());
  T par = 0, delta = 0, xnorm = 0;
  int32_t iter = 1;
  for (;;) {
    iflag = 2;
    res.factorised = false;
    jacobian(x, fjac, iflag, res);
    if (iflag < 0) return finish();
    if (nprint > 0) {
      iflag = 0;
      if ((iter - 1) % nprint == 0) print(x, fvec, iflag);
      if (iflag < 0) return finish();
    }
    Zero_Negligible_Columns(m, n, fjac);
    QR_Factor<T>(m, n, fjac, true, ipvt, wa1, wa2);
    res.factorised = true;
    if (iter == 1) {
      if (mode != 2)
        for (int32_t j = 0; j < n; ++j) diag[j] = wa2[j] == T(0) ? T(1) : wa2[j];
      for (int32_t j = 0; j < n; ++j) wa3[j] = diag[j] * x[j];
      xnorm = Enorm(n, wa3.data());
      delta = factor * xnorm;
      if (delta == T(0)) delta = factor;
    }
    for (int32_t i = 0; i < m; ++i) wa4[i] = fvec[i];
    for (int32_t j = 0; j < n; ++j) {
      if (fjac(j, j) != T(0)) {
        T sum = 0;
        for (int32_t i = j; i < m; ++i) sum += fjac(i, j) * wa4[i];
        const T temp = -sum / fjac(j, j);
        for (int32_t i = j; i < m; ++i) wa4[i] += fjac(i, j) * temp;
      }
      fjac(j, j) = wa1[j];
      qtf[j] = wa4[j];
    }
    T gnorm = 0;
    if (fnorm != T(0)) {
      for (int32_t j = 0; j < n; ++j) {
        const int32_t l = ipvt[j] - 1;
        if (wa2[l] != T(0)) {
          T sum = 0;
          for (int32_t i = 0; i <= j; ++i) sum += fjac(i, j) * (qtf[i] / fnorm);
          gnorm = std::max(gnorm, std::fabs(sum / wa2[l]));
        }
      }
    }
    if (gnorm <= gtol) res.info = 4;
    if (res.info != 0) return finish();
    if (mode != 2)
      for (int32_t j = 0; j < n; ++j) diag[j] = std::max(diag[j], wa2[j]);
    T ratio = 0;
    do {
      LM_Par<T>(n, fjac, ipvt, diag, qtf, delta, par, wa1, wa2);
      for (int32_t j = 0; j < n; ++j) {
        wa1[j] = -wa1[j];
        wa2[j] = x[j] + wa1[j];
        wa3[j] = diag[j] * wa1[j];
      }
      const T pnorm = Enorm(n, wa3.data());
      if (iter == 1) delta = std::min(delta, pnorm);
      iflag = 1;
      residuals(std::span<const T>(wa2), std::span<T>(wa4), iflag);
      ++res.nfev;
      if (iflag < 0) return finish();
      const T fnorm1 = Enorm(m, wa4.data());
      T actred = -T(1);
      if (p1 * fnorm1 < fnorm) {
        const T q = fnorm1 / fnorm;
        actred = T(1) - q * q;
      }
      for (int32_t j = 0; j < n; ++j) {
        wa3[j] = T(0);
        const T temp = wa1[ipvt[j] - 1];
        for (int32_t i = 0; i <= j; ++i) wa3[i] += fjac(i, j) * temp;
      }
      const T temp1 = Enorm(n, wa3.data()) / fnorm;
      const T temp2 = (std::sqrt(par) * pnorm) / fnorm;
      const T prered = temp1 * temp1 + temp2 * temp2 / p5;
      const T dirder = -(temp1 * temp1 + temp2 * temp2);
      ratio = T(0);
      if (prered != T(0)) ratio = actred / prered;
      if (ratio <= p25) {
        T temp = actred >= T(0) ? p5 : p5 * dirder / (dirder + p5 * actred);
        if (p1 * fnorm1 >= fnorm || temp < p1) temp = p1;
        delta = temp * std::min(delta, pnorm / p1);
        par = par / temp;
      } else if (par == T(0) || ratio >= p75) {
        delta = pnorm / p5;
        par = p5 * par;
      }
      if (ratio >= p0001) {
        for (int32_t j = 0; j < n; ++j) {
          x[j] = wa2[j];
          wa2[j] = diag[j] * x[j];
        }
        for (int32_t i = 0; i < m; ++i) fvec[i] = wa4[i];
        xnorm = Enorm(n, wa2.data());
        fnorm = fnorm1;
        ++iter;
      }
      if (std::fabs(actred) <= ftol && prered <= ftol && p5 * ratio <= T(1)) res.info = 1;
      if (delta <= xtol * xnorm) res.info = 2;
      if (std::fabs(actred) <= ftol && prered <= ftol && p5 * ratio <= T(1) && res.info == 2) res.info = 3;
      if (res.info != 0) return finish();
      if (res.nfev >= maxfev) res.info = 5;
      if (std::fabs(actred) <= epsmch && prered <= epsmch && p5 * ratio <= T(1)) res.info = 6;
      if (delta <= epsmch * xnorm) res.info = 7;
      if (gnorm <= epsmch) res.info = 8;
      if (res.info != 0) return finish();
    } while (ratio < p0001);
  }
}

// lmder: model(m, n, x, fvec, fjac, iflag) computes residuals (iflag 1),
// the Jacobian (iflag 2) or prints (iflag 0). On return fjac's upper n x n
// triangle holds R of the last Jacobian's pivoted QR, ipvt its pivots.
template <class T, class Model>
Core_Result LM_Der_Core(Model&& model, int32_t m, int32_t n, std::span<T> x, std::span<T> fvec,
                        Matrix<T>& fjac, T ftol, T xtol, T gtol, int32_t maxfev, int32_t mode, T factor,
                        int32_t nprint, std::span<int32_t> ipvt, std::span<T> diag = {}) {
  std::vector<T> own;
  if (diag.size() < static_cast<std::size_t>(std::max(n, 0))) {
    own.assign(static_cast<std::size_t>(std::max(n, 0)), T(1));
    diag = own;
  }
  Core_Result res;
  auto call = [&](std::span<const T> xp, std::span<T> fv, int32_t& iflag) {
    model(m, n, xp, fv, fjac, iflag);
  };
  LM_Iterate<T>(
      m, n, x, fvec, fjac, ftol, xtol, gtol, maxfev, diag, mode, factor, nprint, ipvt, res,
      [&](std::span<T> xp, Matrix<T>& fj, int32_t& iflag, Core_Result& r) {
        model(m, n, std::span<const T>(xp.data(), xp.size()), fvec, fj, iflag);
        ++r.njev;
      },
      call, [&](std::span<T> xp, std::span<T> fv, int32_t& iflag) { call(xp, fv, iflag); });
  return res;
}

// lmdif: model(m, n, x, fvec, iflag) computes residuals (iflag 1, and 2
// for the columns of the forward-difference Jacobian) or prints (iflag 0).
// nfev counts every residual call, the n of each Jacobian included.
template <class T, class Model>
Core_Result LM_Dif_Core(Model&& model, int32_t m, int32_t n, std::span<T> x, std::span<T> fvec, T ftol,
                        T xtol, T gtol, int32_t maxfev, T epsfcn, int32_t mode, T factor, int32_t nprint,
                        Matrix<T>& fjac, std::span<int32_t> ipvt) {
  std::vector<T> diag(static_cast<std::size_t>(std::max(n, 0)), T(1));
  if (mode == 2) mode = 1;  // no caller-given scale factors in this interface
  Core_Result res;
  auto call = [&](std::span<const T> xp, std::span<T> fv, int32_t& iflag) { model(m, n, xp, fv, iflag); };
  LM_Iterate<T>(
      m, n, x, fvec, fjac, ftol, xtol, gtol, maxfev, diag, mode, factor, nprint, ipvt, res,
      [&](std::span<T> xp, Matrix<T>& fj, int32_t& iflag, Core_Result& r) {
        Forward_Difference_Jacobian_T<T>(model, m, n, xp, std::span<const T>(fvec.data(), fvec.size()), fj,
                                         iflag, epsfcn);
        r.nfev += n;
      },
      call, [&](std::span<T> xp, std::span<T> fv, int32_t& iflag) { call(xp, fv, iflag); });
  return res;
}

}  // namespace vdl::least_squares
