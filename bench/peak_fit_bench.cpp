// The plotter's constant-wavelength peak fit of 50 pseudo-Voigt peaks over
// 20,000 points (10 to 130 degrees; fixed Caglioti widths and mixing, the
// positions, intensities and a straight background refined from a start
// 0.01 degrees and 20 per cent off), beside scipy's least_squares on the
// same model and start, timed in the same run through
// tools/plotter/time_peak_fit.py. The counter "vs_scipy" is ours divided
// by the peer's (below 1: faster); 0 without the peer.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/kit/headless.hpp"
#include "platform/kit/resources.hpp"
#include "platform/kit/windows.hpp"
#include "plotter/engine/config.hpp"
#include "plotter/engine/resources.hpp"
#include "plotter/engine/state.hpp"
#include "plotter/peakfit/fit_state.hpp"
#include "plotter/peakfit/peakora.hpp"
#include "plotter/peakfit/setup.hpp"
#include "plotter/profiles/profiles.hpp"
#include "python_peer.hpp"

namespace {

namespace fs = std::filesystem;
namespace en = plotter::engine;

// Shared by the benchmark, which starts the peer on first use, and main, which hands the same
// object to Run_With_Peer.
bench::Python_Peer Peer;
bool Peer_Started = false;
// The process id in the name keeps simultaneous runs out of each other's files.
const fs::path Scratch = fs::temp_directory_path() / ("peak_fit_bench_" + std::to_string(getpid()));

constexpr int Points = 20000, Peaks = 50;
// Dividing by Points - 1 intervals puts the last point at 130 degrees.
constexpr double X0 = 10, Step = 120.0 / (Points - 1);
constexpr double U = 0.02, V = -0.01, W = 0.02, Eta = 0.3, Background = 100;

// The peaks run from 12 to 127.15 degrees (k = 49), all inside the pattern.
double Position(int k) { return 12 + 2.35 * k; }
// Intensities cycle through seven values, from 40 to 220, so neighbouring peaks differ.
double Intensity(int k) { return 40.0 + 30.0 * (k % 7); }

// The pattern: the peaks of unit area times their intensity over a flat
// background.
std::vector<double> Pattern(std::vector<double>& x) {
  std::vector<double> y(Points, Background);
  x.resize(Points);
  for (int i = 0; i < Points; ++i) x[static_cast<std::size_t>(i)] = X0 + Step * i;
  for (int k = 0; k < Peaks; ++k) {
    const double pos = Position(k), t = std::tan(pos / 2 * M_PI / 180);
    // The squared width is a quadratic in tan(theta) that stays positive for these U, V and W, so
    // the root is real. The first peak, at 12 degrees, has h of about 0.138.
    const double h = std::sqrt((U * t + V) * t + W);
    for (int i = 0; i < Points; ++i) {
      const double d = x[static_cast<std::size_t>(i)] - pos;
      // The Lorentzian is cut 40 widths from the centre and the Gaussian, below, beyond 6. Both
      // shapes fall to half their maximum at d = h / 2, so h is the full width of either.
      if (std::abs(2 * d / h) >= 80) continue;
      const double lor = 0.63661975 * h / (h * h + 4 * d * d);
      const double gau = std::abs(d) / h <= 6 ? 0.93943727 / h * std::exp(-std::pow(1.6651093 * d / h, 2))
                                              : 0;
      y[static_cast<std::size_t>(i)] += Intensity(k) * (Eta * lor + (1 - Eta) * gau);
    }
  }
  return y;
}

// The pattern and the start, for the peer.
std::string Write_Pattern(const std::vector<double>& x, const std::vector<double>& y) {
  // Set_Up must use the same start values as this file, or the two fits would solve different
  // problems. For the first peak both begin at 12.01 degrees and intensity 32, with the background
  // at 90.
  fs::create_directories(Scratch);
  const std::string path = (Scratch / "pattern.txt").string();
  std::ofstream out(path);
  char line[128];
  std::snprintf(line, sizeof line, "uvw %.6f %.6f %.6f %.6f\n", U, V, W, Eta);
  out << line;
  std::snprintf(line, sizeof line, "background %.6f %.6f %.3f %.3f\n", x.front(), x.back(), 0.9 * Background,
                0.9 * Background);
  out << line;
  for (int k = 0; k < Peaks; ++k) {
    std::snprintf(line, sizeof line, "peak %.6f %.6f\n", Position(k) + 0.01, 0.8 * Intensity(k));
    out << line;
  }
  out << "points\n";
  for (std::size_t i = 0; i < x.size(); ++i) {
    std::snprintf(line, sizeof line, "%.6f %.6f\n", x[i], y[i]);
    out << line;
  }
  return path;
}

// Profile 1 and the fit's set-up at the start.
void Set_Up(const std::vector<double>& x, const std::vector<double>& y) {
  // Runs before every fit and resets both the profile and the fit state, so that no iteration
  // starts from the result of the one before. The profile and its file name both sit at index 1.
  plotter::profiles::Plot_Profile_List& list = plotter::profiles::List();
  list.nperfiles = 1;
  plotter::profiles::Plot_Profile& p = list.profiles[1];
  p = plotter::profiles::Plot_Profile{};
  p.x.assign(x.begin(), x.end());
  p.y.assign(y.begin(), y.end());
  p.sigma = p.y;  // variances: the counts
  p.alloc_x = p.alloc_y = p.alloc_sigma = true;
  p.n_points = Points;
  p.x_variable = "2theta";
  list.files[1].file_name = "bench.dat";
  en::Profile_Fit_State& f = en::State().fit;
  f = en::Profile_Fit_State{};
  f.lambda = {1.5406f, 1.5406f};
  f.wave_mode = 0;
  plotter::peakfit::Options().lambda_ratio = 1;
  // The limits are read back from the stored profile, so they and the background points below
  // agree exactly with its first and last x.
  f.line1.x = p.x.front(), f.line2.x = p.x.back();
  f.glob = {
      static_cast<float>(U), static_cast<float>(V), static_cast<float>(W), 0, static_cast<float>(Eta), 0};
  en::State().background_points = {en::Point{f.line1.x, static_cast<float>(0.9 * Background)},
                                   en::Point{f.line2.x, static_cast<float>(0.9 * Background)}};
  f.bac_flag[0] = f.bac_flag[1] = 1;
  f.npeaks = Peaks;
  for (int k = 0; k < Peaks; ++k) {
    en::Fit_Peak& pk = f.peaks[static_cast<std::size_t>(k)];
    pk.position = static_cast<float>(Position(k) + 0.01);
    pk.height = static_cast<float>(0.8 * Intensity(k));
    pk.in_use = 1;
    // Two refined values for each of 50 peaks and two background heights make 102 free parameters.
    pk.flags = {1, 1, 0, 0, 0, 0};
  }
  f.cycles = 200;
  // Takes no arguments and works from the shared state, so it comes after every field is filled.
  plotter::peakfit::Build_CW_Parameters();
}

void Fit_50_Peaks(benchmark::State& state) {
  std::vector<double> x;
  const std::vector<double> y = Pattern(x);
  const std::string pattern = Write_Pattern(x, y);
  bench::Python_Peer* p = bench::Peer_Once(Peer, Peer_Started, "tools/plotter/time_peak_fit.py", "scipy");
  // The peer is asked before the loop, outside our timing. Its answer is in seconds, and text that
  // is not a number gives 0, which also sets the ratio to 0.
  const double peer = p ? std::atof(bench::Ask(*p, "fit " + pattern).c_str()) : 0.0;
  kit::headless::Reset();
  kit::Use_Resources(&en::Resources());
  kit::WindowOpen("bench", 800, 500, en::Main_Menu);
  en::Init_Configure();
  const fs::path was = fs::current_path();
  // Write_Pattern has already created this folder; current_path would throw if it did not exist.
  fs::current_path(Scratch);
  // The fit's progress lines go to the null device while it runs.
  std::fflush(stdout);
  // The descriptor saved here is the only way back to the real standard output. The flush before
  // it sends earlier text there and not to the null device.
  const int saved = dup(1), null = open("/dev/null", O_WRONLY);
  dup2(null, 1);
  double seconds = 0;
  bool fitted = true;
  for (auto _ : state) {
    // Inside the loop but outside the seconds sum: the library's own time includes this set-up,
    // while vs_scipy does not.
    Set_Up(x, y);
    const auto start = std::chrono::steady_clock::now();
    // The fit stands before "&& fitted" so that it still runs after a failure, and one failed
    // iteration keeps fitted false to the end.
    fitted = plotter::peakfit::Run_Peakora("bench.dat", plotter::profiles::List().profiles[1]) == 0 && fitted;
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  // Progress text still in the buffer must be flushed before the descriptor is restored, or it
  // would appear among the benchmark's results.
  std::fflush(stdout);
  dup2(saved, 1);
  close(saved);
  close(null);
  fs::current_path(was);
  if (!fitted) state.SkipWithError("the fit did not run");
  // Read before the reset below. The start was 0.01 degrees off, so an error near 0.01 means that
  // the position hardly moved.
  const float first = en::State().fit.peaks[0].position;
  const double ours = state.iterations() > 0 ? seconds / static_cast<double>(state.iterations()) : 0.0;
  state.counters["first_position_error"] = std::abs(first - Position(0));
  state.counters["scipy_ms"] = peer * 1e3;
  state.counters["vs_scipy"] = peer > 0.0 ? ours / peer : 0.0;
  kit::Use_Resources(nullptr);
  kit::headless::Reset();
}

BENCHMARK(Fit_50_Peaks)->Name("BM_Peak_Fit_50_Peaks")->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return bench::Run_With_Peer(argc, argv, Peer, Scratch); }
