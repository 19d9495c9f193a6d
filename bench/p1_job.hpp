#pragma once
// The jobs of the cycle benchmarks on the PbSO4 example: its control file on
// a pattern of another step, and P 1 cells of n atoms (Pb, S and O at fixed
// pseudo-random places) on a pattern the program simulates from the model.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "job_setup.hpp"
#include "python_peer.hpp"
#include "qd/cycles/cycles.hpp"
#include "qd/run_state/run_state.hpp"
#include "qd2k_job.hpp"

namespace bench {

namespace fs = std::filesystem;

// The pyobjcryst peer of the cycle benchmarks
// (tools/cycles/pyobjcryst_cycle.py), started on first use; nullptr
// without it or with QS_BENCH_NO_PEER set (ours alone).
inline Python_Peer* Pyobjcryst_Peer(Python_Peer& peer, bool& started) {
  if (std::getenv("QS_BENCH_NO_PEER")) return nullptr;
  return Peer_Once(peer, started, "tools/cycles/pyobjcryst_cycle.py", "pyobjcryst");
}

// The seconds of the peer's cycle for request ("cycle DATA [CONTROL]"),
// asked once a request (the large cells take minutes); 0 without the peer.
inline double Peer_Cycle(Python_Peer* peer, const std::string& request) {
  static std::map<std::string, double> seconds;
  if (const auto known = seconds.find(request); known != seconds.end()) return known->second;
  double s = 0.0;
  if (peer == nullptr) return s;
  std::istringstream(Ask(*peer, request)) >> s;
  seconds[request] = s;
  return s;
}

inline std::string Example(const std::string& name) {
  return std::string(QS_SOURCE_DIR) + "/examples/pbso4/" + name;
}

// The counts of the example's free-format file.
inline std::vector<double> Example_Counts() {
  std::ifstream data(Example("neutron.dat"));
  std::string head;
  std::getline(data, head);
  std::vector<double> counts;
  for (double v; data >> v;) counts.push_back(v);
  return counts;
}

// A free-format pattern from 10 degrees at step with the counts.
inline void Write_Pattern(const fs::path& path, double step, const std::vector<double>& counts) {
  std::ofstream out(path);
  char head[96];
  std::snprintf(head, sizeof head, "%.4f %.4f %.4f", 10.0, step,
                10.0 + step * static_cast<double>(counts.size() - 1));
  out << head << " benchmark pattern\n";
  for (std::size_t i = 0; i < counts.size(); ++i) {
    char v[32];
    std::snprintf(v, sizeof v, " %10.2f", counts[i]);
    out << v << ((i % 10 == 9) ? "\n" : "");
  }
  out << "\n";
}

// The example's control file on the pattern file data at step.
inline std::string PbSO4_Control(const std::string& data, double step) {
  std::string text = File_Text(Example("pbso4.pcr"));
  char range[96];
  const int32_t n = static_cast<int32_t>(std::lround(145.95 / step)) + 1;
  std::snprintf(range, sizeof range, "    10.0000   %.6f   %.4f", step, 10.0 + step * (n - 1));
  Replace_First(text, "    10.0000   0.050000   155.9500", range);
  Replace_First(text, "neutron.dat", data);
  return text;
}

// A P 1 control file of n atoms in a cell of about 18 cubic angstroms per
// atom times volume_scale, on the pattern file data: the example's
// pattern, profile and background with the model replaced. Of the atoms'
// parameters, the first atom_parameters are refined (all when negative).
inline std::string P1_Control(int32_t n, double volume_scale, const std::string& data,
                              int32_t atom_parameters = -1) {
  std::string text = File_Text(Example("pbso4.pcr"));
  const double edge = std::cbrt(18.0 * n * volume_scale);
  const double a = edge * 1.07, b = edge * 0.98, c = edge * 0.954;
  // Parameters: 1 the zero, 2-7 the background, then the atoms (B of the
  // first, x y z B of the others), then scale, Shape1, U, V, W, a, b, c.
  int32_t next = 8;
  int32_t refined = 0;
  auto code = [&]() {
    const bool fixed = atom_parameters >= 0 && refined >= atom_parameters;
    refined += fixed ? 0 : 1;
    char v[24];
    std::snprintf(v, sizeof v, "%9.2f", fixed ? 0.0 : static_cast<double>(next++) * 10.0 + 1.0);
    return std::string(v);
  };
  std::ostringstream atoms;
  uint64_t seed = 12345;
  auto uniform = [&]() {
    seed = seed * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<double>(seed >> 11) / 9007199254740992.0;
  };
  const char* elements[5] = {"PB", "S", "O", "O", "O"};
  for (int32_t k = 0; k < n; ++k) {
    const char* el = elements[k % 5];
    // (One draw after the other: the order of arguments is unspecified.)
    const double x = uniform(), y = uniform(), z = uniform(), biso = 0.5 + uniform();
    char line[160];
    std::snprintf(line, sizeof line, "%-6s %-6s %8.5f %8.5f %8.5f %8.5f   1.00000   0   0   0    0\n",
                  (std::string(el) + std::to_string(k + 1)).c_str(), el, x, y, z, biso);
    atoms << line;
    if (k == 0)
      atoms << "                  0.00      0.00      0.00 " << code() << "      0.00\n";
    else {
      const std::string cx = code(), cy = code(), cz = code(), cb = code();
      atoms << "             " << cx << " " << cy << " " << cz << " " << cb << "      0.00\n";
    }
  }
  const int32_t scale = next;
  const std::size_t from = text.find("Pb     PB"), to = text.find("!-------> Profile Parameters");
  text.replace(from, to - from, atoms.str());
  Replace_First(text, "   5   0   0   0   0   0   0          0.0000   0   0",
                std::to_string(n) + "   0   0   0   0   0   0          0.0000   0   0");
  Replace_First(text, "P n m a                  <--Space group symbol",
                "P 1                      <--Space group symbol");
  char line[200];
  std::snprintf(line, sizeof line, "   %d.00000   %d.000", scale * 10 + 1, (scale + 1) * 10 + 1);
  Replace_First(text, "   241.00000   251.000", line);
  std::snprintf(line, sizeof line, "    %d.000    %d.000    %d.000", (scale + 2) * 10 + 1,
                (scale + 3) * 10 + 1, (scale + 4) * 10 + 1);
  Replace_First(text, "    261.000    271.000    281.000", line);
  std::snprintf(line, sizeof line,
                "   %.6f   %.6f   %.6f  90.000000  90.000000  90.000000\n  %d.00000  %d.00000  %d.00000", a,
                b, c, (scale + 5) * 10 + 1, (scale + 6) * 10 + 1, (scale + 7) * 10 + 1);
  Replace_First(
      text,
      "   8.482000   5.398000   6.959000  90.000000  90.000000  90.000000\n  291.00000  301.00000  311.00000",
      line);
  Replace_First(text, "      31    !Number of refined parameters",
                "    " + std::to_string(scale + 7) + "    !Number of refined parameters");
  Replace_First(text, "neutron.dat", data);
  return text;
}

// Room in the run's arrays for the largest jobs, in folder dir.
inline void Write_Dimensions(const fs::path& dir) {
  std::ofstream(dir / "quandrel.dim")
      << "MaxPOINT = 70000 !\nMaxREFLX = 60000 !\nMaxPARAM = 2000 !\nMaxOVERL = 4000 !\n";
}

// The job code of control in folder dir (made the working directory), with
// the dimensions of the largest jobs, read and set up.
inline bool Set_Up(const fs::path& dir, const std::string& code, const std::string& control) {
  fs::create_directories(dir);
  fs::current_path(dir);
  Write_Dimensions(dir);
  std::ofstream(dir / (code + ".pcr")) << control;
  return Set_Up_Job(code);
}

// The profile of the model of control (calculated, with its background) at
// the example's points, written as data in folder dir; false when the job
// fails.
inline bool Simulate(const fs::path& dir, const std::string& code, std::string control,
                     const std::string& data) {
  fs::create_directories(dir);
  Write_Pattern(dir / data, 0.05, std::vector<double>(2920, 200.0));
  Replace_First(control, "\n   1   5   0   0", "\n   3   5   0   0");
  // A pattern calculation ends its set-up early, and the cycles compute it.
  (void)Set_Up(dir, code, control);
  int32_t skip = 0;
  qd::cycles::Run_Refinement_Cycles(skip, qd::Pcr.NREFPAR);
  if (qd::Dim.NPTS[0] != 2920) return false;
  std::vector<double> counts(2920);
  for (int32_t i = 1; i <= 2920; ++i)
    counts[static_cast<std::size_t>(i - 1)] = std::max(
        1.0, static_cast<double>(qd::Arr.YC(i, 1) + qd::Arr.BK(i, 1)));
  Write_Pattern(dir / data, 0.05, counts);
  return true;
}

}  // namespace bench
