// Reading 200,000-point pattern files (XYSIGMA columns and an XRDML scan)
// beside xylib reading the same files in the same run; "vs_xylib" is
// ours / xylib. Both the library's reader and the refinement program's
// profile-data reader are timed.
#include <benchmark/benchmark.h>
#include <unistd.h>
#include <xylib/xylib.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <random>
#include <string>

#include "platform/records/records.hpp"
#include "qd/console/output.hpp"
#include "qd/profile_data/profile_data.hpp"
#include "qd/run_state/arrays.hpp"
#include "qd/run_state/run_state.hpp"
#include "vdl/messages/sink.hpp"
#include "vdl/patterns/pattern.hpp"

namespace {

constexpr int Points = 200000;

std::string Scratch(const char* name) {
  return "/tmp/qs-bench-patterns-" + std::to_string(::getpid()) + "-" + name;
}

// An XRDML scan of n points: its intensities on one line.
void Write_XRDML(const std::string& name, int n) {
  std::mt19937 gen(35);
  std::uniform_int_distribution<int> noise(0, 200);
  std::ofstream xr(name);
  xr << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<xrdMeasurements>\n <xrdMeasurement>\n"
        "   <kAlpha1 unit=\"Angstrom\">1.5405980</kAlpha1>\n   <kAlpha2 unit=\"Angstrom\">1.5444260</kAlpha2>\n"
        "   <kBeta unit=\"Angstrom\">1.3922500</kBeta>\n   <ratioKAlpha2KAlpha1>0.5000</ratioKAlpha2KAlpha1>\n"
        "  <scan>\n   <dataPoints>\n    <positions axis=\"2Theta\" unit=\"deg\">\n"
        "     <startPosition>5.0000</startPosition>\n     <endPosition>"
     << 5.0 + 0.0005 * (n - 1) << "</endPosition>\n    </positions>\n    <intensities unit=\"counts\">";
  for (int i = 0; i < n; ++i) xr << (i ? " " : "") << 1000 + noise(gen) + (i % 5000 < 40 ? 20000 : 0);
  xr << "</intensities>\n   </dataPoints>\n  </scan>\n </xrdMeasurement>\n</xrdMeasurements>\n";
}

// The refinement program takes an XRDML line of at most 256,000
// characters: its scan has 40,000 points.
constexpr int Refinement_XRDML_Points = 40000;

// The files, written once: counts of a smooth pattern with noise.
struct Files {
  std::string xysigma = Scratch("xysigma.dat");
  std::string xrdml = Scratch("scan.xrdml");
  std::string xrdml_short = Scratch("short.xrdml");
  Files() {
    std::mt19937 gen(35);
    std::uniform_int_distribution<int> noise(0, 200);
    std::ofstream xy(xysigma);
    xy << "XYDATA\nTITLE benchmark\nCOND: none\nFILE: xysigma.dat\nTEMP   300.000   300.000\n"
          "INTER   1.0000  1.0000  0 0.00000 <- internal multipliers\n";
    char line[64];
    for (int i = 0; i < Points; ++i) {
      const int y = 1000 + noise(gen) + (i % 5000 < 40 ? 20000 : 0);
      std::snprintf(line, sizeof line, "%14.5f%14.5f%14.5f\n", 5.0 + 0.0005 * i, double(y),
                    std::sqrt(double(y)));
      xy << line;
    }
    Write_XRDML(xrdml, Points);
    Write_XRDML(xrdml_short, Refinement_XRDML_Points);
  }
  ~Files() {
    std::remove(xysigma.c_str());
    std::remove(xrdml.c_str());
    std::remove(xrdml_short.c_str());
  }
};

const Files& The_Files() {
  static const Files files;
  return files;
}

// What our reader gave: its time, the points read and whether it read.
struct Our_Read {
  double seconds = 0.0;
  std::size_t points = 0;
  bool ok = false;
};

// Ours and xylib timed in alternation on the same file; the time reported
// is ours.
template <typename Read>
void Side_By_Side(benchmark::State& state, const std::string& file, const char* xylib_format, Read read) {
  double t_ours = 0.0, t_peer = 0.0;
  for (auto _ : state) {
    const Our_Read ours = read();
    std::size_t points = 0;
    const auto t1 = std::chrono::steady_clock::now();
    try {
      std::unique_ptr<xylib::DataSet> d(xylib::load_file(file, xylib_format));
      points = static_cast<std::size_t>(d->get_block(0)->get_point_count());
    } catch (const std::exception& e) {
      state.SkipWithError(e.what());
      return;
    }
    const auto t2 = std::chrono::steady_clock::now();
    if (!ours.ok || ours.points != points) {
      state.SkipWithError("the two readers disagree on the points of the file");
      return;
    }
    t_ours += ours.seconds;
    t_peer += std::chrono::duration<double>(t2 - t1).count();
    state.SetIterationTime(ours.seconds);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["ours_ms"] = n > 0 ? 1e3 * t_ours / n : 0.0;
  state.counters["xylib_ms"] = n > 0 ? 1e3 * t_peer / n : 0.0;
  state.counters["vs_xylib"] = t_peer > 0.0 ? t_ours / t_peer : 0.0;
}

// The library's reader in the given mode.
void Library_Side_By_Side(benchmark::State& state, const std::string& file, const char* mode,
                          const char* xylib_format) {
  Side_By_Side(state, file, xylib_format, [&] {
    const auto t0 = std::chrono::steady_clock::now();
    vdl::patterns::Diffraction_Pattern p;
    vdl::patterns::Read_Diffraction_Pattern(file, p, mode);
    const auto t1 = std::chrono::steady_clock::now();
    return Our_Read{std::chrono::duration<double>(t1 - t0).count(), static_cast<std::size_t>(p.n_points),
                    !vdl::patterns::Err_Pattern};
  });
}

// The refinement program's reader on a fresh run state of one pattern
// whose data file is the scratch file (INSTR 10 for XYSIGMA, 13 for
// PANalytical); the state is made and released outside the time.
void Refinement_Side_By_Side(benchmark::State& state, const std::string& file, int32_t instr,
                             const char* xylib_format) {
  qd::console::Start_Console(vdl::messages::Silent_Sink);
  Side_By_Side(state, file, xylib_format, [&] {
    qd::Fresh_Run_State();
    qd::Dim.MaxPOINT = Points + 10;
    qd::Dim.MaxREFLX = 10;
    qd::Dim.MaxPARAM = 20;
    qd::Dim.MaxOVERL = 10;
    qd::Dim.NPATT = 1;
    qd::Allocate_Refinement_Arrays();
    const std::size_t dot = file.rfind('.');
    qd::Pcr.File_Names[0] = "job";
    qd::Pcr.File_Names[1] = file.substr(0, dot);
    qd::Pcr_Pat(1).JOBTYP = 1;
    qd::Pcr_Pat(1).INSTR = instr;
    qd::Pcr_Pat(1).Data_Ext = file.substr(dot);
    qd::profile_data::Keep_Open = false;
    const auto t0 = std::chrono::steady_clock::now();
    const bool ok = qd::profile_data::Read_Profile_Data(1) == qd::profile_data::Read_Status::Read;
    const auto t1 = std::chrono::steady_clock::now();
    const Our_Read read{std::chrono::duration<double>(t1 - t0).count(),
                        static_cast<std::size_t>(qd::Dim.NPTS[0]), ok};
    records::Close_All();
    qd::Deallocate_Refinement_Arrays();
    return read;
  });
}

void BM_Read_XYSigma(benchmark::State& state) {
  Library_Side_By_Side(state, The_Files().xysigma, "XYSIGMA", "text");
}
void BM_Refinement_XYSigma(benchmark::State& state) {
  Refinement_Side_By_Side(state, The_Files().xysigma, 10, "text");
}
void BM_Refinement_XRDML(benchmark::State& state) {
  Refinement_Side_By_Side(state, The_Files().xrdml_short, 13, "xrdml");
}
void BM_Read_XRDML(benchmark::State& state) {
  Library_Side_By_Side(state, The_Files().xrdml, "PANALYTICAL", "xrdml");
}

}  // namespace

BENCHMARK(BM_Read_XYSigma)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Read_XRDML)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Refinement_XYSigma)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Refinement_XRDML)->UseManualTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
