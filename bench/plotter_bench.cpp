// Reading a profile file of 10^6 points and drawing it off-screen (the 2D
// plot with its PRF layer in an 800 x 500 window of the headless kit),
// beside matplotlib's Agg reading the same file with numpy and drawing the
// same curves to a PNG, timed in the same run through
// tools/plotter/time_plot.py. The counter "vs_matplotlib" is ours divided
// by the peer's (below 1: faster); 0 without the peer. The same for the
// drawing of many loaded profiles. Then the whole processes a user runs:
// the command-line export of a column-layout file of 10^6 points to a PNG
// (examples/plotter's export_picture) beside matplotlib's whole process
// writing its PNG and gnuplot's pngcairo, and spectrel-2006 started on the
// file until it has drawn it (on the X display of DISPLAY: run under
// xvfb-run) beside matplotlib; run in turn, the ratio of the medians.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/kit/headless.hpp"
#include "platform/kit/windows.hpp"
#include "plotter/engine/config.hpp"
#include "plotter/engine/plot.hpp"
#include "plotter/engine/state.hpp"
#include "plotter/files/prf_reader.hpp"
#include "plotter/profiles/profiles.hpp"
#include "python_peer.hpp"
#include "whole_process.hpp"

namespace {

namespace fs = std::filesystem;

bench::Python_Peer Peer;
bool Peer_Started = false;
const fs::path Scratch = fs::temp_directory_path() / ("plotter_bench_" + std::to_string(getpid()));

// A pattern of n points from 5 to 155 degrees with peaks, in the standard
// layout, and its reflections.
std::string Write_Profile(int n) {
  fs::create_directories(Scratch);
  const std::string path = (Scratch / "big.prf").string();
  std::ofstream out(path);
  const int nrefl = 1000;
  const double step = 150.0 / (n - 1);
  char line[128];
  out << "Benchmark pattern\n3111   1.0000   0.0000\n";
  std::snprintf(line, sizeof line, "%8.3f%8.3f%8.5f%8d%8d\n", 155.0, 5.0, step, 8, 0);
  out << line;
  std::snprintf(line, sizeof line, "%3d%7d%10.5f%10.5f%10.5f%10.5f%10.5f\n", 1, n, 1.5406, 1.5444, 0.0, 0.0,
                0.0);
  out << line;
  std::snprintf(line, sizeof line, "%5d%5d\n", nrefl, 0);
  out << line;
  auto value = [&](int i, double scale) {
    const double x = 5 + i * step;
    double y = 100;
    for (int k = 0; k < 40; ++k) {
      const double c = 10 + 3.5 * k;
      y += 1000.0 / (1 + k % 5) * std::exp(-(x - c) * (x - c) / 0.02);
    }
    return y * scale;
  };
  for (double scale : {1.0, 0.97}) {
    for (int i = 0; i < n; ++i) {
      std::snprintf(line, sizeof line, "%7.1f ", value(i, scale));
      out << line;
      if (i % 8 == 7 || i == n - 1) out << '\n';
    }
  }
  for (int j = 0; j < nrefl; ++j) {
    std::snprintf(line, sizeof line, "%10d", plotter::files::Reflection_Code_Of(1, j % 7, j % 5, j % 3));
    out << line;
    if (j % 8 == 7 || j == nrefl - 1) out << '\n';
  }
  for (int j = 0; j < nrefl; ++j) {
    std::snprintf(line, sizeof line, "%8.3f", 6 + 0.148 * j);
    out << line;
    if (j % 10 == 9 || j == nrefl - 1) out << '\n';
  }
  out << "       0\n";
  return path;
}

// The headless window of the plot with the plotter's settings, and the
// seconds of the matplotlib peer's answer to request (0 without it).
double Open_Window_And_Time_Peer_Request(const std::string& request) {
  kit::headless::Reset();
  kit::WindowOpen("bench", 800, 500);
  plotter::engine::Init_Configure();
  plotter::engine::Set_Default_Preferences();
  bench::Python_Peer* p = bench::Peer_Once(Peer, Peer_Started, "tools/plotter/time_plot.py", "matplotlib");
  return p ? std::atof(bench::Ask(*p, request).c_str()) : 0.0;
}

// The same with the peer drawing the file prf to a PNG.
double Open_Window_And_Time_Peer(const std::string& prf) {
  return Open_Window_And_Time_Peer_Request("plot " + prf + " " + (Scratch / "peer.png").string());
}

// Reads the file afresh into the first profile of an empty list and draws it.
bool Read_And_Plot(const std::string& prf, std::string& message) {
  plotter::profiles::Plot_Profile_List& list = plotter::profiles::List();
  plotter::engine::Delete_All_Profiles();
  plotter::engine::Reset_Menu_State();
  if (!plotter::files::Read_Prf_File(prf, list.profiles[1], list.files[1], message)) return false;
  list.nperfiles = 1;
  plotter::engine::Plot_ReMake();
  return true;
}

void Read_And_Draw(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::string prf = Write_Profile(n);
  const double peer = Open_Window_And_Time_Peer(prf);
  double seconds = 0;
  std::string message;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    if (!Read_And_Plot(prf, message)) {
      state.SkipWithError(message.c_str());
      break;
    }
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  const double ours = state.iterations() > 0 ? seconds / static_cast<double>(state.iterations()) : 0.0;
  state.counters["points"] = n;
  state.counters["matplotlib_ms"] = peer * 1e3;
  state.counters["vs_matplotlib"] = peer > 0.0 ? ours / peer : 0.0;
}

BENCHMARK(Read_And_Draw)->Name("BM_Read_And_Draw_Prf")->Arg(1000000)->Unit(benchmark::kMillisecond);

// The best of three runs of gnuplot's pngcairo terminal drawing the same
// curves from a file of columns (x, observed, calculated, difference), the
// program started from an argument vector; 0 without gnuplot.
double Gnuplot_Seconds(const std::string& columns, const std::string& png) {
  const std::string script =
      "set terminal pngcairo size 800,500; set output '" + png + "'; unset key; plot '" + columns +
      "' using 1:2 with linespoints pt 7 ps 0.3 lc rgb 'red', '' using 1:3 with lines lc "
      "rgb 'black', '' using 1:4 with lines lc rgb 'blue'";
  double best = 0.0;
  for (int run = 0; run < 3; ++run) {
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::string> words = {"gnuplot", "-e", script};
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, "gnuplot", nullptr, nullptr, argv.data(), environ) != 0) return 0.0;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return 0.0;
    const double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    best = run == 0 ? t : std::min(best, t);
  }
  return best;
}

// Reading the same file and exporting the plot as an 800 x 500 PNG, beside
// matplotlib's Agg (the peer above, which writes its PNG) and gnuplot.
void Read_And_Export(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::string prf = Write_Profile(n);
  const double peer = Open_Window_And_Time_Peer(prf);
  double gnuplot = 0.0;
  plotter::profiles::Plot_Profile_List& list = plotter::profiles::List();
  std::string message;
  if (plotter::files::Read_Prf_File(prf, list.profiles[1], list.files[1], message)) {
    const auto& pr = list.profiles[1];
    const std::string columns = (Scratch / "columns.dat").string();
    if (std::FILE* out = std::fopen(columns.c_str(), "w")) {
      for (std::size_t i = 0; i < pr.x.size(); ++i)
        std::fprintf(out, "%.5f %.1f %.1f %.1f\n", pr.x[i], pr.y[i], pr.y_calc[i], pr.y[i] - pr.y_calc[i]);
      std::fclose(out);
      gnuplot = Gnuplot_Seconds(columns, (Scratch / "gnuplot.png").string());
    }
  }
  double seconds = 0;
  const std::string png = (Scratch / "ours.png").string();
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    if (!Read_And_Plot(prf, message)) {
      state.SkipWithError(message.c_str());
      break;
    }
    if (!plotter::engine::Export_Plot_To(plotter::engine::Export_Format::Bitmap, png)) {
      state.SkipWithError("the PNG cannot be written");
      break;
    }
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  const double ours = state.iterations() > 0 ? seconds / static_cast<double>(state.iterations()) : 0.0;
  state.counters["points"] = n;
  state.counters["matplotlib_ms"] = peer * 1e3;
  state.counters["vs_matplotlib"] = peer > 0.0 ? ours / peer : 0.0;
  state.counters["gnuplot_ms"] = gnuplot * 1e3;
  state.counters["vs_gnuplot"] = gnuplot > 0.0 ? ours / gnuplot : 0.0;
}

BENCHMARK(Read_And_Export)->Name("BM_Read_And_Export_Png")->Arg(1000000)->Unit(benchmark::kMillisecond);

// Profiles of n points from 5 to 155 degrees, each its own curve: a
// background rising with the profile's number under 40 peaks of the
// profile's own heights (the same formula as the peer's).
float Many_Value(int profile, double x) {
  double y = 100.0 + 20.0 * profile;
  for (int k = 0; k < 40; ++k) {
    const double c = 10 + 3.5 * k;
    y += 1000.0 / (1 + (k + profile) % 5) * std::exp(-(x - c) * (x - c) / 0.02);
  }
  return static_cast<float>(y);
}

void Load_Many_Profiles(int count, int n) {
  plotter::engine::Delete_All_Profiles();
  plotter::engine::Reset_Menu_State();
  plotter::profiles::Plot_Profile_List& list = plotter::profiles::List();
  const double step = 150.0 / (n - 1);
  for (int i = 1; i <= count; ++i) {
    plotter::profiles::Plot_Profile& p = list.profiles[static_cast<std::size_t>(i)];
    plotter::profiles::Plot_Profile_File& f = list.files[static_cast<std::size_t>(i)];
    p.n_points = n;
    p.x.resize(static_cast<std::size_t>(n));
    p.y.resize(static_cast<std::size_t>(n));
    for (int j = 0; j < n; ++j) {
      const double x = 5 + j * step;
      p.x[static_cast<std::size_t>(j)] = static_cast<float>(x);
      p.y[static_cast<std::size_t>(j)] = Many_Value(i, x);
    }
    p.x_min = p.x.front(), p.x_max = p.x.back();
    p.y_min = *std::min_element(p.y.begin(), p.y.end());
    p.y_max = *std::max_element(p.y.begin(), p.y.end());
    f.kind = "DATA";
    f.file_name = "curve" + std::to_string(i) + ".xy";
  }
  list.nperfiles = count;
}

// Drawing 16 loaded profiles of 200,000 points each (the curves, their
// markers and lines, with the axes and legend) off-screen in the 800 x 500
// window, beside matplotlib's Agg drawing the same 16 curves with markers
// and lines on its canvas (no file written).
void Draw_Many(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0)), n = static_cast<int>(state.range(1));
  fs::create_directories(Scratch);
  const double peer = Open_Window_And_Time_Peer_Request("many " + std::to_string(count) + " " +
                                                        std::to_string(n));
  Load_Many_Profiles(count, n);
  double seconds = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    plotter::engine::Plot_ReMake();
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  const double ours = state.iterations() > 0 ? seconds / static_cast<double>(state.iterations()) : 0.0;
  state.counters["profiles"] = count;
  state.counters["points"] = n;
  state.counters["matplotlib_ms"] = peer * 1e3;
  state.counters["vs_matplotlib"] = peer > 0.0 ? ours / peer : 0.0;
}

BENCHMARK(Draw_Many)->Name("BM_Draw_Many_Profiles")->Args({16, 200000})->Unit(benchmark::kMillisecond);

// The same pattern in the column layout (all points, then all reflections)
// of the refinement program: n points of position, observed, calculated,
// difference and background, separated by tabs.
void Write_Columns_Profile(int n, const std::string& path) {
  std::FILE* out = std::fopen(path.c_str(), "w");
  if (!out) return;
  const int nrefl = 1000;
  const double step = 150.0 / (n - 1);
  std::fprintf(out, " Benchmark pattern in columns  TEMP:      0.00\n");
  std::fprintf(out, "%3d%7d%12.5f%12.5f%12.5f%12.5f%12.5f%5d\n", 1, n, 1.5406, 1.5444, 0.0, 0.0, 0.0, 0);
  std::fprintf(out, "%6d%6d%6d\n", nrefl, 0, 0);
  std::fprintf(out, " 2Theta\tYobs\tYcal\tYobs-Ycal\tBackg\tPosr\t(hkl)\tK\n");
  for (int i = 0; i < n; ++i) {
    const double x = 5 + i * step;
    double y = 100;
    for (int k = 0; k < 40; ++k) {
      const double c = 10 + 3.5 * k;
      y += 1000.0 / (1 + k % 5) * std::exp(-(x - c) * (x - c) / 0.02);
    }
    std::fprintf(out, "%12.4f\t%8.2f\t%8.2f\t%8.2f\t%8.2f\n", x, y, 0.97 * y, 0.03 * y - 200, 100 + 0.1 * x);
  }
  for (int j = 0; j < nrefl; ++j)
    std::fprintf(out, "%12.4f\t        \t        \t        \t        \t%8d\t(%3d%3d%3d)\t%3d%3d\n",
                 6 + 0.148 * j, 0, j % 7, j % 5, j % 3, 0, 1);
  std::fclose(out);
}

// gnuplot's pngcairo drawing the curves of a file of columns (position,
// observed, calculated, difference) to png, as one argument vector.
std::vector<std::string> Gnuplot_Words(const std::string& columns, const std::string& png) {
  return {"gnuplot", "-e",
          "set terminal pngcairo size 800,500; set output '" + png + "'; unset key; plot '" + columns +
              "' using 1:2 with linespoints pt 7 ps 0.3 lc rgb 'red', '' using 1:3 with lines lc "
              "rgb 'black', '' using 1:4 with lines lc rgb 'blue'"};
}

// The medians of runs in turn of ours and of each peer (a peer that fails
// or is missing counts 0), in the counters "ours_s", "<peer>_s" and
// "vs_<peer>".
void Whole_Processes(benchmark::State& state, const std::vector<std::string>& ours,
                     const std::vector<std::pair<std::string, std::vector<std::string>>>& peers, int runs) {
  std::vector<double> a;
  std::vector<std::vector<double>> b(peers.size());
  const bool peer_wanted = !std::getenv("QS_BENCH_NO_PEER");
  for (auto _ : state) {
    for (int run = 0; run < runs; ++run) {
      const double t = bench::Process_Seconds(ours);
      if (t < 0.0) {
        state.SkipWithError(("failed: " + ours[0]).c_str());
        return;
      }
      a.push_back(t);
      for (std::size_t k = 0; k < peers.size() && peer_wanted; ++k)
        b[k].push_back(std::max(0.0, bench::Process_Seconds(peers[k].second)));
    }
  }
  const double mine = bench::Median(a);
  state.counters["ours_s"] = mine;
  for (std::size_t k = 0; k < peers.size(); ++k) {
    const double theirs = bench::Median(b[k]);
    state.counters[peers[k].first + "_s"] = theirs;
    state.counters["vs_" + peers[k].first] = theirs > 0.0 ? mine / theirs : 0.0;
  }
}

std::vector<std::string> Matplotlib_Words(const std::string& prf) {
  return {"/usr/bin/python3", std::string(QS_SOURCE_DIR) + "/tools/plotter/time_plot.py", "--whole", prf,
          (Scratch / "peer_whole.png").string()};
}

// The export of a column file of n points, beside matplotlib and gnuplot
// (which reads the columns from a plain file written here).
void Whole_Export(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  fs::create_directories(Scratch);
  const std::string prf = (Scratch / "columns.prf").string(), columns = (Scratch / "columns.dat").string();
  Write_Columns_Profile(n, prf);
  plotter::profiles::Plot_Profile p;
  plotter::profiles::Plot_Profile_File f;
  std::string message;
  if (!plotter::files::Read_Prf_File(prf, p, f, message)) {
    state.SkipWithError(message.c_str());
    return;
  }
  if (std::FILE* out = std::fopen(columns.c_str(), "w")) {
    for (std::size_t i = 0; i < p.x.size(); ++i)
      std::fprintf(out, "%.4f %.2f %.2f %.2f\n", p.x[i], p.y[i], p.y_calc[i], p.y[i] - p.y_calc[i]);
    std::fclose(out);
  }
  Whole_Processes(state, {QS_EXPORT_PATH, prf, (Scratch / "ours_whole.png").string()},
                  {{"matplotlib", Matplotlib_Words(prf)},
                   {"gnuplot", Gnuplot_Words(columns, (Scratch / "gnuplot_whole.png").string())}},
                  3);
}

BENCHMARK(Whole_Export)
    ->Name("BM_Whole_Export_Columns_Png")
    ->Arg(1000000)
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

// spectrel-2006 on a column file of n points, its user's script empty: the
// window opens, draws the profile and closes; a first start, without
// preferences.
void Whole_Window_Start(benchmark::State& state) {
  if (!std::getenv("DISPLAY")) {
    state.SkipWithError("no X display (run under xvfb-run)");
    return;
  }
  const int n = static_cast<int>(state.range(0));
  fs::create_directories(Scratch / "home");
  const std::string prf = (Scratch / ("window" + std::to_string(n) + ".prf")).string();
  const std::string script = (Scratch / "no_acts.txt").string();
  Write_Columns_Profile(n, prf);
  { std::ofstream no_acts(script); }
  Whole_Processes(state,
                  {"env", "HOME=" + (Scratch / "home").string(), QS_SPECTREL_PATH, prf, "-script=" + script},
                  {{"matplotlib", Matplotlib_Words(prf)}}, 5);
}

BENCHMARK(Whole_Window_Start)
    ->Name("BM_Whole_Window_Start_Columns")
    ->Arg(100000)
    ->Arg(1000000)
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) { return bench::Run_With_Peer(argc, argv, Peer, Scratch); }
