// The windowed program's live plot of 70,000 points into a 1000 x 600
// bitmap (ranges, plot area, observed markers, calculated and difference
// lines, reflection ticks, axes and titles) beside gnuplot's pngcairo
// terminal drawing the same three curves at the same size, timed in the
// same run (the program started once per drawing, as the plot is drawn
// once per cycle). The counter "vs_gnuplot" is ours divided by the peer's
// (below 1: faster); 0 when gnuplot is not installed.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/graphics/graphics.hpp"
#include "qd/run_state/arrays.hpp"
#include "qd/run_state/run_state.hpp"
#include "wqd2k/gui/front_end.hpp"
#include "wqd2k/gui/live_plot.hpp"

namespace {

namespace fs = std::filesystem;

constexpr int Points = 70000;
constexpr int Reflections = 2000;

// A synthetic powder pattern: Gaussian peaks on a sloping background,
// the calculated curve a little off the observed one.
void Fill_Pattern() {
  qd::Fresh_Run_State();
  qd::Dim.NPATT = 1;
  qd::Dim.MaxPOINT = Points;
  qd::Dim.MaxREFLX = Reflections;
  qd::Dim.MaxPARAM = 10;
  qd::Dim.MaxOVERL = 10;
  qd::Allocate_Refinement_Arrays();
  qd::Dim.NPTS[0] = Points;
  for (int32_t i = 1; i <= Points; ++i) {
    const double x = 5.0 + 150.0 * (i - 1) / (Points - 1);
    double peaks = 0;
    for (int k = 1; k <= 60; ++k) {
      const double d = (x - 2.5 * k) / 0.15;
      peaks += (3000.0 / k) * std::exp(-0.5 * d * d);
    }
    qd::Arr.TXV(i, 1) = static_cast<float>(x);
    qd::Arr.Y(i, 1) = static_cast<float>(200.0 - 0.5 * x + peaks + 8.0 * std::sin(37.0 * x));
    qd::Arr.YC(i, 1) = static_cast<float>(peaks * 0.98);
    qd::Arr.BK(i, 1) = static_cast<float>(200.0 - 0.5 * x);
  }
  qd::Pattern(1).Plot_Range = {0.0f, 200.0f};
  qd::Phase_Pat(1, 1).Nrefl_Phase = Reflections;
  for (int32_t r = 1; r <= Reflections; ++r) {
    qd::Arr.IREFS(r, 1) = 1 << 27;
    qd::Arr.REFS(r, 2, 1) = static_cast<float>(5.0 + 150.0 * r / Reflections);
    qd::Arr.REFS(r, 4, 1) = 2.0f;
  }
}

// The same curves as gnuplot reads them.
fs::path Write_Peer_Files() {
  const fs::path dir = fs::temp_directory_path() / ("live_plot_bench_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  {
    std::ofstream data(dir / "curves.dat");
    for (int32_t i = 1; i <= Points; ++i) {
      const float y = qd::Arr.Y(i, 1), yc = qd::Arr.YC(i, 1) + qd::Arr.BK(i, 1);
      data << qd::Arr.TXV(i, 1) << ' ' << y << ' ' << yc << ' ' << y - yc - 300.0f << '\n';
    }
  }
  std::ofstream(dir / "plot.gp") << "set terminal pngcairo size 1000,600\n"
                                    "set output '"
                                 << (dir / "plot.png").string()
                                 << "'\n"
                                    "set title 'Cycle:  1     Chi2:  1.00'\n"
                                    "set xlabel '2Theta'\nset ylabel 'Intensity (arb. units)'\n"
                                    "plot '"
                                 << (dir / "curves.dat").string()
                                 << "' using 1:2 with points pt 7 ps 0.3 lc rgb 'red' notitle, "
                                    "'' using 1:3 with lines lc rgb 'black' notitle, "
                                    "'' using 1:4 with lines lc rgb 'blue' notitle\n";
  return dir;
}

// One gnuplot drawing of the files; false when gnuplot could not run.
bool Run_Gnuplot(const fs::path& dir) {
  std::string script = (dir / "plot.gp").string();
  char name[] = "gnuplot";
  char* argv[] = {name, script.data(), nullptr};
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, "gnuplot", &files, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&files);
  if (rc != 0) return false;
  int st = 0;
  if (waitpid(pid, &st, 0) != pid) return false;
  return WIFEXITED(st) && WEXITSTATUS(st) == 0;
}

void Live_Plot_70000(benchmark::State& state) {
  Fill_Pattern();
  wqd2k::gui::Plot_Pane = 1;
  graphics::Window_Surface(wqd2k::gui::Plot_Pane, 1000, 600);
  const fs::path dir = Write_Peer_Files();
  double peer = 0;
  if (Run_Gnuplot(dir)) {
    const int runs = 5;
    const auto start = std::chrono::steady_clock::now();
    for (int k = 0; k < runs; ++k) Run_Gnuplot(dir);
    peer = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / runs;
  }
  double seconds = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    wqd2k::gui::Init_Live_Plot_Gui();
    wqd2k::gui::Set_Plot_Area_Gui();
    wqd2k::gui::Draw_Live_Plot_Gui(false);
    benchmark::DoNotOptimize(wqd2k::gui::Live_Plot_State.bitmap);
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  const double ours = state.iterations() > 0 ? seconds / static_cast<double>(state.iterations()) : 0.0;
  state.counters["gnuplot_ms"] = peer * 1e3;
  state.counters["vs_gnuplot"] = peer > 0.0 ? ours / peer : 0.0;
  fs::remove_all(dir);
  qd::Deallocate_Refinement_Arrays();
  graphics::Reset_All();
}

BENCHMARK(Live_Plot_70000)->Name("BM_Live_Plot_70000_Points")->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
