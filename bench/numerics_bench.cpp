// LU inversion, the symmetric eigen-solver and the SVD of the numerics
// module beside LAPACK's sgetrf+sgetri, ssyev and dgesvd / sgesvd on the same
// random matrices, at n = 10, 50 and 200, each pair timed side by side with
// its ratio printed as a counter.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <vector>

#include "vdl/numerics/eigen.hpp"
#include "vdl/numerics/lu.hpp"
#include "vdl/numerics/svd.hpp"

extern "C" {
// LAPACK's Fortran routines take every argument by address and hold matrices by columns, with lda
// the step from one column to the next. The benchmarks pass the storage of an n by n Array2
// directly, with n as lda.
void sgetrf_(const int* m, const int* n, float* a, const int* lda, int* ipiv, int* info);
void sgetri_(const int* n, float* a, const int* lda, const int* ipiv, float* work, const int* lwork,
             int* info);
void ssyev_(const char* jobz, const char* uplo, const int* n, float* a, const int* lda, float* w, float* work,
            const int* lwork, int* info);
void dgesvd_(const char* jobu, const char* jobvt, const int* m, const int* n, double* a, const int* lda,
             double* s, double* u, const int* ldu, double* vt, const int* ldvt, double* work,
             const int* lwork, int* info);
void sgesvd_(const char* jobu, const char* jobvt, const int* m, const int* n, float* a, const int* lda,
             float* s, float* u, const int* ldu, float* vt, const int* ldvt, float* work, const int* lwork,
             int* info);
}

namespace {

using namespace vdl::numerics;

// The seed depends on n alone, so a repeated call for the same size and type gives the same matrix
// and repeated runs stay comparable. The draws are made in double and then cast, so the float and
// double matrices of one size differ only by rounding.
template <class T>
Array2<T> Random_Matrix(int n, bool symmetric) {
  std::mt19937 gen(12345u + static_cast<unsigned>(n));
  std::uniform_real_distribution<double> dist(-1.0, 1.0);
  Array2<T> a(n, n);
  // Off-diagonal elements lie between -1 and 1, while the diagonal is shifted by n / 2: at n = 200
  // it lies between 99 and 101. This makes a nearly singular matrix very unlikely.
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) a(i, j) = static_cast<T>(dist(gen) + (i == j ? 0.5 * n : 0.0));
  // The lower triangle is copied onto the upper, a(0, 1) taking the value of a(1, 0); the diagonal
  // is left as drawn.
  if (symmetric)
    for (int j = 0; j < n; ++j)
      for (int i = 0; i < j; ++i) a(i, j) = a(j, i);
  return a;
}

// Ours and LAPACK timed in alternating batches on the same matrix, so that
// both see the same machine load: the time reported is that of one batch
// of ours, the counters give each per call and "vs_lapack" is ours /
// LAPACK.
template <typename Ours, typename Peer>
void Side_By_Side(benchmark::State& state, int n, Ours&& ours, Peer&& peer) {
  // Small matrices are repeated so that a batch is long beside the clock's resolution: 200 calls
  // at n = 10 and 8 at n = 50. At n = 200 the integer division gives 0, which max raises to 1.
  const int batch = std::max(1, 20000 / (n * n));
  double t_ours = 0.0, t_peer = 0.0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    for (int r = 0; r < batch; ++r) ours();
    const auto t1 = std::chrono::steady_clock::now();
    for (int r = 0; r < batch; ++r) peer();
    const auto t2 = std::chrono::steady_clock::now();
    const double o = std::chrono::duration<double>(t1 - t0).count();
    t_ours += o;
    t_peer += std::chrono::duration<double>(t2 - t1).count();
    // Only our half of the iteration is handed to the library, which uses it because the
    // benchmarks are registered with UseManualTime.
    state.SetIterationTime(o);
  }
  const double calls = static_cast<double>(state.iterations()) * batch;
  state.counters["ours_us"] = calls > 0.0 ? 1e6 * t_ours / calls : 0.0;
  state.counters["lapack_us"] = calls > 0.0 ? 1e6 * t_peer / calls : 0.0;
  state.counters["vs_lapack"] = t_peer > 0.0 ? t_ours / t_peer : 0.0;
}

// Invert_Matrix_LU beside sgetrf+sgetri.
void BM_Invert_Matrix_LU(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const Array2_R a = Random_Matrix<float>(n, false);
  Array2_R b, c;
  bool singular = false;
  std::vector<int> ipiv(static_cast<std::size_t>(n));
  // A workspace of 64 n is above the least that sgetri accepts (n) and leaves room for its blocked
  // algorithm.
  int lwork = 64 * n, info = 0;
  std::vector<float> work(static_cast<std::size_t>(lwork));
  Side_By_Side(
      state, n,
      [&] {
        Invert_Matrix_LU(a, b, singular);
        benchmark::DoNotOptimize(b.data.data());
      },
      [&] {
        // sgetrf factorizes in place and sgetri then overwrites the factors with the inverse, so
        // each call needs a fresh copy. The copy counts in LAPACK's time.
        c = a;
        sgetrf_(&n, &n, c.data.data(), &n, ipiv.data(), &info);
        sgetri_(&n, c.data.data(), &n, ipiv.data(), work.data(), &lwork, &info);
        benchmark::DoNotOptimize(c.data.data());
      });
}

// Diagonalize_SYMM beside ssyev (eigenvectors, lower triangle).
void BM_Diagonalize_SYMM(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const Array2_R a = Random_Matrix<float>(n, true);
  std::vector<float> w(static_cast<std::size_t>(n));
  Array2_R v(n, n), c;
  int lwork = 64 * n, info = 0;
  std::vector<float> work(static_cast<std::size_t>(lwork));
  Side_By_Side(
      state, n,
      [&] {
        Diagonalize_SYMM(a, n, w, &v);
        benchmark::DoNotOptimize(v.data.data());
      },
      [&] {
        c = a;
        // The eigenvectors replace the matrix in c, which is why a is copied again before each
        // call.
        ssyev_("V", "L", &n, c.data.data(), &n, w.data(), work.data(), &lwork, &info);
        benchmark::DoNotOptimize(c.data.data());
      });
}

// SVDcmp_dp and SVDcmp_sp beside dgesvd and sgesvd (U over A, all of V^T).
template <class T, typename Lapack>
void Svd_Side_By_Side(benchmark::State& state, void (*svd)(Array2<T>&, std::span<T>, Array2<T>&),
                      Lapack lapack) {
  const int n = static_cast<int>(state.range(0));
  const Array2<T> a = Random_Matrix<T>(n, false);
  std::vector<T> w(static_cast<std::size_t>(n));
  // Here lu is the array passed as LAPACK's U argument, not a factorization; with job "O" the left
  // vectors go into c and lu is not referenced.
  Array2<T> u, v(n, n), lu(n, n), vt(n, n), c;
  int lwork = 64 * n, info = 0;
  std::vector<T> work(static_cast<std::size_t>(lwork));
  Side_By_Side(
      state, n,
      [&] {
        // Both sides work in place and both copy a first, so the ratio includes the same copy on
        // each side.
        u = a;
        svd(u, w, v);
        benchmark::DoNotOptimize(u.data.data());
      },
      [&] {
        c = a;
        lapack("O", "A", &n, &n, c.data.data(), &n, w.data(), lu.data.data(), &n, vt.data.data(), &n,
               work.data(), &lwork, &info);
        benchmark::DoNotOptimize(c.data.data());
      });
}

void BM_SVDcmp_dp(benchmark::State& state) { Svd_Side_By_Side<double>(state, SVDcmp_dp, dgesvd_); }
void BM_SVDcmp_sp(benchmark::State& state) { Svd_Side_By_Side<float>(state, SVDcmp_sp, sgesvd_); }

}  // namespace

// The time column is for a whole batch, 200 inversions at n = 10; the per-call figures are in the
// counters.
BENCHMARK(BM_Invert_Matrix_LU)->Arg(10)->Arg(50)->Arg(200)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Diagonalize_SYMM)->Arg(10)->Arg(50)->Arg(200)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SVDcmp_dp)->Arg(10)->Arg(50)->Arg(200)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SVDcmp_sp)->Arg(10)->Arg(50)->Arg(200)->UseManualTime()->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
