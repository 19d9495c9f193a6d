// LU inversion, the symmetric eigen-solver and the SVD of the numerics
// module beside LAPACK's sgetrf+sgetri, ssyev and dgesvd / sgesvd on the same
// random matrices, at n = 10, 50 and 200. The inversion prints its ratio to
// LAPACK; for the others compare the pairs of lines.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <vector>

#include "numerics/eigen.hpp"
#include "numerics/lu.hpp"
#include "numerics/svd.hpp"

extern "C" {
void sgetrf_(const int* m, const int* n, float* a, const int* lda, int* ipiv, int* info);
void sgetri_(const int* n, float* a, const int* lda, const int* ipiv, float* work, const int* lwork, int* info);
void ssyev_(const char* jobz, const char* uplo, const int* n, float* a, const int* lda, float* w, float* work,
            const int* lwork, int* info);
void dgesvd_(const char* jobu, const char* jobvt, const int* m, const int* n, double* a, const int* lda, double* s,
             double* u, const int* ldu, double* vt, const int* ldvt, double* work, const int* lwork, int* info);
void sgesvd_(const char* jobu, const char* jobvt, const int* m, const int* n, float* a, const int* lda, float* s,
             float* u, const int* ldu, float* vt, const int* ldvt, float* work, const int* lwork, int* info);
}

namespace {

using namespace vdl::numerics;

template <class T>
Array2<T> Random_Matrix(int n, bool symmetric) {
  std::mt19937 gen(12345u + static_cast<unsigned>(n));
  std::uniform_real_distribution<double> dist(-1.0, 1.0);
  Array2<T> a(n, n);
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) a(i, j) = static_cast<T>(dist(gen) + (i == j ? 0.5 * n : 0.0));
  if (symmetric)
    for (int j = 0; j < n; ++j)
      for (int i = 0; i < j; ++i) a(i, j) = a(j, i);
  return a;
}

// Invert_Matrix_LU and sgetrf+sgetri timed in alternating batches of the
// same matrix, so that both see the same machine load; the time reported is
// that of one batch of ours, the counters give each per call and
// "vs_lapack" is ours / LAPACK.
void BM_Invert_Matrix_LU(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const Array2_R a = Random_Matrix<float>(n, false);
  Array2_R b;
  bool singular = false;
  std::vector<int> ipiv(static_cast<std::size_t>(n));
  int lwork = 64 * n, info = 0;
  std::vector<float> work(static_cast<std::size_t>(lwork));
  Array2_R c = a;
  const int batch = std::max(1, 20000 / (n * n));
  double ours = 0.0, peer = 0.0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    for (int r = 0; r < batch; ++r) {
      Invert_Matrix_LU(a, b, singular);
      benchmark::DoNotOptimize(b.data.data());
    }
    const auto t1 = std::chrono::steady_clock::now();
    for (int r = 0; r < batch; ++r) {
      c.data = a.data;
      sgetrf_(&n, &n, c.data.data(), &n, ipiv.data(), &info);
      sgetri_(&n, c.data.data(), &n, ipiv.data(), work.data(), &lwork, &info);
      benchmark::DoNotOptimize(c.data.data());
    }
    const auto t2 = std::chrono::steady_clock::now();
    const double o = std::chrono::duration<double>(t1 - t0).count();
    ours += o;
    peer += std::chrono::duration<double>(t2 - t1).count();
    state.SetIterationTime(o);
  }
  const double calls = static_cast<double>(state.iterations()) * batch;
  state.counters["ours_us"] = calls > 0.0 ? 1e6 * ours / calls : 0.0;
  state.counters["lapack_us"] = calls > 0.0 ? 1e6 * peer / calls : 0.0;
  state.counters["vs_lapack"] = peer > 0.0 ? ours / peer : 0.0;
}

void BM_Diagonalize_SYMM(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const Array2_R a = Random_Matrix<float>(n, true);
  std::vector<float> w(static_cast<std::size_t>(n));
  Array2_R v(n, n);
  for (auto _ : state) {
    Diagonalize_SYMM(a, n, w, &v);
    benchmark::DoNotOptimize(v.data.data());
  }
}

void BM_Lapack_ssyev(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const Array2_R a = Random_Matrix<float>(n, true);
  std::vector<float> w(static_cast<std::size_t>(n));
  int lwork = 64 * n, info = 0;
  std::vector<float> work(static_cast<std::size_t>(lwork));
  for (auto _ : state) {
    Array2_R b = a;
    ssyev_("V", "L", &n, b.data.data(), &n, w.data(), work.data(), &lwork, &info);
    benchmark::DoNotOptimize(b.data.data());
  }
}

void BM_SVDcmp_dp(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const Array2_D a = Random_Matrix<double>(n, false);
  std::vector<double> w(static_cast<std::size_t>(n));
  Array2_D v(n, n);
  for (auto _ : state) {
    Array2_D u = a;
    SVDcmp_dp(u, w, v);
    benchmark::DoNotOptimize(u.data.data());
  }
}

void BM_Lapack_dgesvd(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const Array2_D a = Random_Matrix<double>(n, false);
  std::vector<double> s(static_cast<std::size_t>(n));
  Array2_D u(n, n), vt(n, n);
  int lwork = 64 * n, info = 0;
  std::vector<double> work(static_cast<std::size_t>(lwork));
  for (auto _ : state) {
    Array2_D b = a;
    dgesvd_("O", "A", &n, &n, b.data.data(), &n, s.data(), u.data.data(), &n, vt.data.data(), &n, work.data(),
            &lwork, &info);
    benchmark::DoNotOptimize(b.data.data());
  }
}

void BM_SVDcmp_sp(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const Array2_R a = Random_Matrix<float>(n, false);
  std::vector<float> w(static_cast<std::size_t>(n));
  Array2_R v(n, n);
  for (auto _ : state) {
    Array2_R u = a;
    SVDcmp_sp(u, w, v);
    benchmark::DoNotOptimize(u.data.data());
  }
}

void BM_Lapack_sgesvd(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const Array2_R a = Random_Matrix<float>(n, false);
  std::vector<float> s(static_cast<std::size_t>(n));
  Array2_R u(n, n), vt(n, n);
  int lwork = 64 * n, info = 0;
  std::vector<float> work(static_cast<std::size_t>(lwork));
  for (auto _ : state) {
    Array2_R b = a;
    sgesvd_("O", "A", &n, &n, b.data.data(), &n, s.data(), u.data.data(), &n, vt.data.data(), &n, work.data(),
            &lwork, &info);
    benchmark::DoNotOptimize(b.data.data());
  }
}

}  // namespace

BENCHMARK(BM_Invert_Matrix_LU)->Arg(10)->Arg(50)->Arg(200)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Diagonalize_SYMM)->Arg(10)->Arg(50)->Arg(200)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Lapack_ssyev)->Arg(10)->Arg(50)->Arg(200)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SVDcmp_dp)->Arg(10)->Arg(50)->Arg(200)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Lapack_dgesvd)->Arg(10)->Arg(50)->Arg(200)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SVDcmp_sp)->Arg(10)->Arg(50)->Arg(200)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Lapack_sgesvd)->Arg(10)->Arg(50)->Arg(200)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
