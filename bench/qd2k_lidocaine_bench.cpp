// qd2k on a real structure's long pattern beside pyobjcryst: the X-ray
// calculation of lidocainementhol.cif (P 21 21 21, 70 atoms, 0.49 angstrom,
// 2 to 60 degrees by 0.002: 29,001 points, 12,627 reflections), set up
// through importa from the CIF of python3-pyobjcryst's test data, as whole
// qd2k processes on one
// thread and on eight, beside the peer's whole process computing the same
// pattern (tools/qd2k/time_lidocaine_pattern.py --whole), run in turn five
// times each: "one_thread_s", "eight_threads_s" and "pyobjcryst_s" are their
// medians, "speedup" the first over the second, "vs_pyobjcryst" and
// "vs_pyobjcryst_one" the eight and the one over the peer. QUANDREL names
// the data folder as for any run.
// The refinement cycle of the same job: tools/qd2k/lidocaine_fit_job.py
// makes an observed pattern of the calculation (Poisson noise) and the refinements
// of 1 and 2 cycles of scale, zero, cell lengths and U, V, W from a moved
// start; a cycle is the median of the whole 2-cycle processes less that of
// the 1-cycle ones, on one thread and on eight (five runs each, in turn),
// beside pyobjcryst's LSQ refining the same parameters on the same data
// (time_lidocaine_pattern.py --fit), its 2-cycle process less its 1-cycle
// one, run once each (a cycle of it takes some minutes): "cycle_one_s",
// "cycle_eight_s", "pyobjcryst_cycle_s", "speedup" and "vs_pyobjcryst".
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "whole_process.hpp"

namespace {

namespace fs = std::filesystem;

// The CIF of python3-pyobjcryst's test data; empty when it is not installed.
fs::path Lidocaine_Cif() {
  const fs::path root = "/usr/lib/python3/dist-packages/pyobjcryst";
  std::error_code ec;
  for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec))
    if (it->path().filename() == "lidocainementhol.cif") return it->path();
  return {};
}

// Replaces the one place of from in the text by to; false when from stands
// nowhere or more than once.
bool Replace_Once(std::string& text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  if (at == std::string::npos || text.find(from, at + 1) != std::string::npos) return false;
  text.replace(at, from.size(), to);
  return true;
}

// Runs the program from its argument vector in the folder; false when it
// fails.
bool Run_In(const fs::path& dir, const std::vector<std::string>& words) {
  const fs::path here = fs::current_path();
  fs::current_path(dir);
  const bool ran = bench::Process_Seconds(words) >= 0.0;
  fs::current_path(here);
  return ran;
}

// dir/lido.pcr made by importa from the CIF, then turned into the peer's
// calculation: Job 2 (X-ray), its wavelength without a second one, and its
// range. False when a step fails.
bool Set_Up_Calculation(const fs::path& dir) {
  const fs::path cif = Lidocaine_Cif();
  std::error_code ec;
  fs::remove_all(dir, ec);
  if (cif.empty() || !fs::create_directories(dir, ec) ||
      !fs::copy_file(cif, dir / "lidocainementhol.cif", ec))
    return false;
  std::ofstream(dir / "lido.buf") << "lidocainementhol.cif\n";
  if (!Run_In(dir, {QS_IMPORTA_PATH, "lido.buf"})) return false;
  std::ifstream in(dir / "lido.pcr", std::ios::binary);
  std::string pcr((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (!Replace_Once(pcr, "\n   0   7   1  -5   2   0", "\n   2   7   1  -5   2   0") ||
      !Replace_Once(pcr, "\n 1.540560 1.544390  0.50000", "\n 0.490000 0.490000  0.00000") ||
      !Replace_Once(pcr, "      4.0000   0.020000   120.0000", "      2.0000   0.002000    60.0000"))
    return false;
  std::ofstream out(dir / "lido.pcr", std::ios::binary | std::ios::trunc);
  return static_cast<bool>(out << pcr);
}

// The calculation set up and run, and from its profile the observed
// pattern fit.dat and the refinements fit1.pcr and fit2.pcr of 1 and 2
// cycles (tools/qd2k/lidocaine_fit_job.py).
bool Set_Up_Refinement(const fs::path& dir) {
  return Set_Up_Calculation(dir) && Run_In(dir, {QS_QD2K_PATH, "lido"}) &&
         Run_In(dir, {"/usr/bin/python3", std::string(QS_SOURCE_DIR) + "/tools/qd2k/lidocaine_fit_job.py",
                      "lido.pcr", "lido.prf", "fit"});
}

void Qd2k_Lidocaine_Process(benchmark::State& state) {
  const fs::path dir = fs::temp_directory_path() / ("qd2k_lidocaine_bench_" + std::to_string(::getpid()));
  if (!Set_Up_Calculation(dir)) {
    state.SkipWithError("the job cannot be set up (python3-pyobjcryst installed?)");
    return;
  }
  const std::string peer = std::string(QS_SOURCE_DIR) + "/tools/qd2k/time_lidocaine_pattern.py";
  bench::Time_In_Folder(state, dir, {QS_QD2K_PATH, "lido"},
                        {"/usr/bin/python3", peer, "--whole", "lidocainementhol.cif", "peer.txt"},
                        "pyobjcryst");
}

void Qd2k_Lidocaine_Cycle(benchmark::State& state) {
  const fs::path dir = fs::temp_directory_path() / ("qd2k_lidocaine_cycle_" + std::to_string(::getpid()));
  if (!Set_Up_Refinement(dir)) {
    state.SkipWithError("the job cannot be set up (python3-pyobjcryst installed?)");
    return;
  }
  const fs::path here = fs::current_path();
  fs::current_path(dir);
  const std::string peer = std::string(QS_SOURCE_DIR) + "/tools/qd2k/time_lidocaine_pattern.py";
  const auto peer_run = [&](const char* cycles) {
    return bench::Process_Seconds(
        {"/usr/bin/python3", peer, "--fit", "lidocainementhol.cif", "fit.dat", cycles, "peer.txt"});
  };
  bench::Thread_Medians one, two;
  double peer_cycle = 0.0;
  bool ran = true;
  for (auto _ : state) {
    ran = bench::Time_On_One_And_Eight({QS_QD2K_PATH, "fit1", "fit"}, one) &&
          bench::Time_On_One_And_Eight({QS_QD2K_PATH, "fit2", "fit"}, two) && ran;
    if (!std::getenv("QS_BENCH_NO_PEER")) {
      const double a = peer_run("1"), b = peer_run("2");
      peer_cycle = a > 0.0 && b > 0.0 ? b - a : 0.0;
    }
  }
  fs::current_path(here);
  std::error_code ec;
  fs::remove_all(dir, ec);
  if (!ran) return state.SkipWithError("a run of the program failed");
  const double cycle_one = two.one - one.one, cycle_eight = two.eight - one.eight;
  state.counters["cycle_one_s"] = cycle_one;
  state.counters["cycle_eight_s"] = cycle_eight;
  state.counters["speedup"] = cycle_eight > 0.0 ? cycle_one / cycle_eight : 0.0;
  state.counters["pyobjcryst_cycle_s"] = peer_cycle;
  state.counters["vs_pyobjcryst"] = peer_cycle > 0.0 ? cycle_eight / peer_cycle : 0.0;
}

}  // namespace

BENCHMARK(Qd2k_Lidocaine_Cycle)->Name("BM_Qd2k_Lidocaine_Cycle")->Unit(benchmark::kSecond)->Iterations(1);

BENCHMARK(Qd2k_Lidocaine_Process)
    ->Name("BM_Qd2k_Lidocaine_Calculation")
    ->Unit(benchmark::kSecond)
    ->Iterations(1);

BENCHMARK_MAIN();
