// LM_Der and LM_Dif on NIST StRD Thurber from start 1, beside scipy's
// least_squares (method 'lm') and leastsq timed in the same run through a
// committed script, and beside cminpack's lmder and lmdif (the compiled
// MINPACK, in double). Counters: microseconds of one fit and ours/peer.
#include <benchmark/benchmark.h>
#include <cminpack.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "python_peer.hpp"
#include "vdl/least_squares/lsq.hpp"

namespace lsq = vdl::least_squares;

namespace {

// The peer receives this same path in its request, so both sides fit the same observations.
const std::string Data_File = std::string(QS_SOURCE_DIR) + "/library/least_squares/tests/data/thurber.txt";

// Observation i is the pair x[i], y[i], so the two vectors grow together. start must hold the
// seven parameters b1 to b7, because both fits take seven values from it without looking at its
// size.
struct Thurber {
  std::vector<double> start, x, y;
};

// The file is parsed on the first call and kept in a function-local static, so later fits and
// every callback evaluation read memory only.
const Thurber& Problem() {
  static Thurber t = [] {
    Thurber p;
    std::ifstream in(Data_File);
    for (std::string ln; std::getline(in, ln);) {
      // The prefix is nine characters long, hence substr(9) leaves just the numbers. This test has
      // to come before the next one, which drops every other line beginning with '#'.
      if (ln.rfind("# start1:", 0) == 0) {
        std::istringstream s(ln.substr(9));
        for (double v; s >> v;) p.start.push_back(v);
      } else if (!ln.empty() && ln[0] != '#') {
        std::istringstream s(ln);
        double yi = 0, xi = 0;
        // The file gives the response first and the predictor second.
        s >> yi >> xi;
        p.y.push_back(yi);
        p.x.push_back(xi);
      }
    }
    return p;
  }();
  return t;
}

// Residuals y - f and, with jac (column-major, ld rows), their derivatives.
template <class T>
void Thurber_Model(const std::vector<T>& xs, const std::vector<T>& ys, const T* b, T* fvec, T* jac, int ld) {
  for (std::size_t i = 0; i < xs.size(); ++i) {
    const T xi = xs[i], x2 = xi * xi, x3 = x2 * xi;
    // The model is a cubic over a cubic whose constant term is fixed at 1, which leaves seven
    // parameters: b[0] to b[3] above, b[4] to b[6] below.
    const T num = b[0] + b[1] * xi + b[2] * x2 + b[3] * x3;
    const T den = T(1) + b[4] * xi + b[5] * x2 + b[6] * x3;
    const T f = num / den;
    if (fvec) fvec[i] = ys[i] - f;
    if (jac) {
      // These are derivatives of y - f, not of f, so the numerator terms are negative and the
      // denominator terms positive. With x = 1, num = 6 and den = 2, f is 3, the first four
      // columns are -0.5 and the last three 1.5.
      const T col[7] = {-T(1) / den,  -xi / den,    -x2 / den,   -x3 / den,
                        f * xi / den, f * x2 / den, f * x3 / den};
      // With ld = 10, row 2 of column 3 lands at index 32.
      for (int j = 0; j < 7; ++j) jac[i + static_cast<std::size_t>(j * ld)] = col[j];
    }
  }
}

// Used by our fits and by cminpack. The scipy request spells the same value as the text 1e-5, so
// the two must be changed together.
constexpr float Tol = 1.0e-5f;

bench::Python_Peer Peer;
bool Peer_Started = false;

// Returns the peer's seconds for one kind of fit, or 0 when there is no peer or its answer does
// not parse; Run turns that 0 into a ratio of 0.
double Peer_Seconds(const char* kind) {
  if (!Peer_Started) {
    // Set before the attempt, so a failed start is reported once and not tried again by later
    // calls.
    Peer_Started = true;
    if (!bench::Start_Peer(Peer, "tools/least_squares/lm_bench_peer.py") || Peer.first_line != "ready") {
      std::fprintf(stderr, "scipy peer not available: no ratios to it\n");
      bench::Stop_Peer(Peer);
    }
  }
  if (Peer.pid <= 0) return 0.0;
  double s = 0.0;
  std::istringstream(bench::Ask(Peer, std::string(kind) + " " + Data_File + " 1e-5")) >> s;
  return s;
}

// One fit of ours on the problem in single precision.
void Our_Fit(bool derivatives) {
  const Thurber& p = Problem();
  // The conversion to float is done once and reused by later fits.
  static const std::vector<float> xs(p.x.begin(), p.x.end()), ys(p.y.begin(), p.y.end());
  // A fresh state for each call makes every fit begin at the start values, not at the previous
  // solution.
  lsq::LSQ_State state;
  state.param_count = 7;
  for (std::size_t i = 0; i < 7; ++i) {
    state.values[i] = static_cast<float>(p.start[i]);
    state.codes[i] = 1;
    state.names[i] = "b" + std::to_string(i + 1);
  }
  lsq::LSQ_Conditions cond;
  cond.free_params = 7;
  cond.tolerance = Tol;
  cond.max_calls = 2000;
  float chi2 = 0.0f;
  std::string message;
  const int32_t m = static_cast<int32_t>(xs.size());
  if (derivatives) {
    lsq::LM_Der(
        [&](int32_t, int32_t, std::span<const float> b, std::span<float> fvec, lsq::Matrix<float>& fjac,
            int32_t& iflag) {
          // A call asks for either residuals (1) or derivatives (2); the null pointer makes the
          // model skip the other.
          if (iflag == 1) Thurber_Model<float>(xs, ys, b.data(), fvec.data(), nullptr, 0);
          if (iflag == 2) {
            // The model writes a flat column-major block, which is then copied element by element
            // through fjac(r, c). This allocation and copy count in our time.
            std::vector<float> j(static_cast<std::size_t>(m) * 7);
            Thurber_Model<float>(xs, ys, b.data(), nullptr, j.data(), m);
            for (int32_t c = 0; c < 7; ++c)
              for (int32_t r = 0; r < m; ++r) fjac(r, c) = j[static_cast<std::size_t>(r + c * m)];
          }
        },
        m, cond, state, chi2, true, message);
  } else {
    lsq::LM_Dif([&](int32_t, int32_t, std::span<const float> b, std::span<float> fvec,
                    int32_t&) { Thurber_Model<float>(xs, ys, b.data(), fvec.data(), nullptr, 0); },
                m, cond, state, chi2, message);
  }
  benchmark::DoNotOptimize(chi2);
}

// Follows the same iflag convention as our callback, but cminpack's array is already column-major,
// so the model writes straight into it. Returning 0 lets the fit continue.
int Der_Callback(void*, int, int, const double* b, double* fvec, double* fjac, int ldfjac, int iflag) {
  const Thurber& p = Problem();
  Thurber_Model<double>(p.x, p.y, b, iflag == 1 ? fvec : nullptr, iflag == 2 ? fjac : nullptr, ldfjac);
  return 0;
}

int Dif_Callback(void*, int, int, const double* b, double* fvec, int) {
  const Thurber& p = Problem();
  Thurber_Model<double>(p.x, p.y, b, fvec, nullptr, 0);
  return 0;
}

// One cminpack fit in double with the same settings as ours.
void Cminpack_Fit(bool derivatives) {
  const Thurber& p = Problem();
  const int m = static_cast<int>(p.x.size()), n = 7;
  // x is a copy because the solver overwrites it with the solution, while the shared problem must
  // keep its start values.
  std::vector<double> x = p.start, fvec(static_cast<std::size_t>(m)), fjac(static_cast<std::size_t>(m * n)),
                      diag(n), qtf(n), wa1(n), wa2(n), wa3(n), wa4(static_cast<std::size_t>(m));
  std::vector<int> ipvt(n);
  int nfev = 0, njev = 0, info = 0;
  if (derivatives)
    info = lmder(Der_Callback, nullptr, m, n, x.data(), fvec.data(), fjac.data(), m, Tol, Tol, 0.0, 2000,
                 diag.data(), 1, 100.0, 0, &nfev, &njev, ipvt.data(), qtf.data(), wa1.data(), wa2.data(),
                 wa3.data(), wa4.data());
  else
    info = lmdif(Dif_Callback, nullptr, m, n, x.data(), fvec.data(), Tol, Tol, 0.0, 2000, 0.0, diag.data(), 1,
                 100.0, 0, &nfev, fjac.data(), m, ipvt.data(), qtf.data(), wa1.data(), wa2.data(), wa3.data(),
                 wa4.data());
  benchmark::DoNotOptimize(info);
  benchmark::DoNotOptimize(x.data());
}

// Repeats the fit until 0.2 s have passed and returns the mean. elapsed starts at 0, so at least
// one fit runs and count is never 0: a 50 microsecond fit runs about 4,000 times, a 0.3 s fit
// once.
double Seconds_Of(void (*fit)(bool), bool derivatives) {
  int count = 0;
  const auto start = std::chrono::steady_clock::now();
  double elapsed = 0.0;
  while (elapsed < 0.2) {
    fit(derivatives);
    ++count;
    elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  return elapsed / count;
}

// The peers are measured before the benchmark loop, so their time stays out of the reported one.
// The library may call this function several times while choosing its iteration count, and each
// call measures them again.
void Run(benchmark::State& state, bool derivatives) {
  const double ls = Peer_Seconds(derivatives ? "least_squares_der" : "least_squares_dif");
  const double leastsq = Peer_Seconds(derivatives ? "leastsq_der" : "leastsq_dif");
  const double cminpack = Seconds_Of(Cminpack_Fit, derivatives);
  double seconds = 0.0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    Our_Fit(derivatives);
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  const double ours = state.iterations() > 0 ? seconds / static_cast<double>(state.iterations()) : 0.0;
  state.counters["ours_us"] = ours * 1e6;
  state.counters["least_squares_us"] = ls * 1e6;
  state.counters["leastsq_us"] = leastsq * 1e6;
  state.counters["cminpack_us"] = cminpack * 1e6;
  // With ours at 40 and the peer at 200 microseconds this gives 0.2. A peer time of 0 gives 0,
  // which means no comparison.
  state.counters["vs_least_squares"] = ls > 0.0 ? ours / ls : 0.0;
  state.counters["vs_leastsq"] = leastsq > 0.0 ? ours / leastsq : 0.0;
  state.counters["vs_cminpack"] = cminpack > 0.0 ? ours / cminpack : 0.0;
}

void BM_LM_Der_Thurber(benchmark::State& state) { Run(state, true); }
void BM_LM_Dif_Thurber(benchmark::State& state) { Run(state, false); }
BENCHMARK(BM_LM_Der_Thurber)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LM_Dif_Thurber)->Unit(benchmark::kMicrosecond);

}  // namespace

// Both benchmarks share one peer process, started on first use, so it is stopped only after they
// have all run.
int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  bench::Stop_Peer(Peer);
  return 0;
}
