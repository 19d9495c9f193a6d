// Reading 200,000-point pattern files (XYSIGMA columns and an XRDML scan)
// beside xylib reading the same files in the same run; "vs_xylib" is
// ours / xylib.
#include <benchmark/benchmark.h>
#include <unistd.h>
#include <xylib/xylib.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <random>
#include <string>

#include "vdl/patterns/pattern.hpp"

namespace {

constexpr int Points = 200000;

std::string Scratch(const char* name) {
  return "/tmp/qs-bench-patterns-" + std::to_string(::getpid()) + "-" + name;
}

// The files, written once: counts of a smooth pattern with noise.
struct Files {
  std::string xysigma = Scratch("xysigma.dat");
  std::string xrdml = Scratch("scan.xrdml");
  Files() {
    std::mt19937 gen(35);
    std::uniform_int_distribution<int> noise(0, 200);
    std::ofstream xy(xysigma), xr(xrdml);
    xy << "XYDATA\nTITLE benchmark\nCOND: none\nFILE: xysigma.dat\nTEMP   300.000   300.000\n"
          "INTER   1.0000  1.0000  0 0.00000 <- internal multipliers\n";
    xr << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<xrdMeasurements>\n <xrdMeasurement>\n"
          "   <kAlpha1 unit=\"Angstrom\">1.5405980</kAlpha1>\n   <kAlpha2 unit=\"Angstrom\">1.5444260</kAlpha2>\n"
          "   <kBeta unit=\"Angstrom\">1.3922500</kBeta>\n   <ratioKAlpha2KAlpha1>0.5000</ratioKAlpha2KAlpha1>\n"
          "  <scan>\n   <dataPoints>\n    <positions axis=\"2Theta\" unit=\"deg\">\n"
          "     <startPosition>5.0000</startPosition>\n     <endPosition>"
       << 5.0 + 0.0005 * (Points - 1)
       << "</endPosition>\n    </positions>\n    <intensities unit=\"counts\">";
    char line[64];
    for (int i = 0; i < Points; ++i) {
      const int y = 1000 + noise(gen) + (i % 5000 < 40 ? 20000 : 0);
      std::snprintf(line, sizeof line, "%14.5f%14.5f%14.5f\n", 5.0 + 0.0005 * i, double(y),
                    std::sqrt(double(y)));
      xy << line;
      xr << (i ? " " : "") << y;
    }
    xr << "</intensities>\n   </dataPoints>\n  </scan>\n </xrdMeasurement>\n</xrdMeasurements>\n";
  }
  ~Files() {
    std::remove(xysigma.c_str());
    std::remove(xrdml.c_str());
  }
};

const Files& The_Files() {
  static const Files files;
  return files;
}

// Ours and xylib timed in alternation on the same file; the time reported
// is ours.
void Side_By_Side(benchmark::State& state, const std::string& file, const char* mode,
                  const char* xylib_format) {
  double t_ours = 0.0, t_peer = 0.0;
  std::size_t points = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    vdl::patterns::Diffraction_Pattern p;
    vdl::patterns::Read_Diffraction_Pattern(file, p, mode);
    const auto t1 = std::chrono::steady_clock::now();
    try {
      std::unique_ptr<xylib::DataSet> d(xylib::load_file(file, xylib_format));
      points = static_cast<std::size_t>(d->get_block(0)->get_point_count());
    } catch (const std::exception& e) {
      state.SkipWithError(e.what());
      return;
    }
    const auto t2 = std::chrono::steady_clock::now();
    if (vdl::patterns::Err_Pattern || static_cast<std::size_t>(p.n_points) != points) {
      state.SkipWithError("the two readers disagree on the points of the file");
      return;
    }
    const double o = std::chrono::duration<double>(t1 - t0).count();
    t_ours += o;
    t_peer += std::chrono::duration<double>(t2 - t1).count();
    state.SetIterationTime(o);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["ours_ms"] = n > 0 ? 1e3 * t_ours / n : 0.0;
  state.counters["xylib_ms"] = n > 0 ? 1e3 * t_peer / n : 0.0;
  state.counters["vs_xylib"] = t_peer > 0.0 ? t_ours / t_peer : 0.0;
}

void BM_Read_XYSigma(benchmark::State& state) { Side_By_Side(state, The_Files().xysigma, "XYSIGMA", "text"); }
void BM_Read_XRDML(benchmark::State& state) {
  Side_By_Side(state, The_Files().xrdml, "PANALYTICAL", "xrdml");
}

}  // namespace

BENCHMARK(BM_Read_XYSigma)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Read_XRDML)->UseManualTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
