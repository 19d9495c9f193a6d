#pragma once
// The wurtzite ZnS layers of the tests, and the reading of any model from
// its lines into the kernel (python3-pyobjcryst's ZnS_wurtzite.cif:
// a = 3.811, c = 6.234 angstrom, S at z = 0.385): one Zn-S double layer of
// half the cell's height, stacked with in-plane shifts +-(1/3, 2/3). Layer
// type 1 is reached by a + shift, type 2 by a - shift; wurtzite alternates
// them, a sphalerite-like fault repeats one with probability p.
#include <cstdio>
#include <string>
#include <vector>

#include "laminar/input/input.hpp"
#include "laminar/kernel/kernel.hpp"
#include "laminar/run/run.hpp"

namespace zns {

struct Options {
  std::string radiation = "X-RAY";
  double fault = 0.0;
  std::string broadening = "PSEUDO-VOIGT  0.01 -0.005 0.005 0.01 100000 100000";
  std::string calculation = "SIMULATION\nPOWDER  20 100 0.01";
  double biso = 0.0;
};

// The lines of a text, each ended by a line end.
inline std::vector<std::string> Split_Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = text.find('\n', at);
    lines.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return lines;
}

// Reads a model from its input lines and sets the kernel up for it; false
// on any failure.
inline bool Prepare_Lines(const std::vector<std::string>& lines, const std::string& name) {
  laminar::kernel::Reset_Model();
  laminar::kernel::sfc_name = std::string(QS_SOURCE_DIR) + "/data/data.sfc";
  if (!laminar::input::Read_Lmnr_Lines(lines)) return false;
  bool prepared = false;
  return laminar::run::Set_Up_Kernel(name, -1, prepared) && prepared;
}

inline std::vector<std::string> Lines(const Options& o) {
  char atoms[200];
  std::snprintf(atoms, sizeof atoms, "ATOM Zn 1 0 0 0 %g 1\n 0 0 0 0 0\nATOM S 2 0 0 0.77 %g 1\n 0 0 0 0 0\n",
                o.biso, o.biso);
  char lt[400];
  const double p = o.fault, q = 1.0 - o.fault;
  std::snprintf(lt, sizeof lt,
                "LT %.17g 1/3 2/3 1\n 0 0 0 0\nLT %.17g 2/3 1/3 1\n 0 0 0 0\n"
                "LT %.17g 1/3 2/3 1\n 0 0 0 0\nLT %.17g 2/3 1/3 1\n 0 0 0 0\n",
                p, q, q, p);
  const std::string text = "TITLE\n wurtzite ZnS\nINSTRUMENTAL\nRADIATION " + o.radiation +
                           "\nWAVELENGTH 1.5406\n" + o.broadening +
                           "\n 0 0 0 0 0 0\nSTRUCTURAL\nCELL 3.811 3.811 3.117 120\n 0 0 0 0\nSYMM 6/MMM\n"
                           "NLAYERS 2\nLWIDTH INFINITE\nLAYER 1\nLSYM NONE\n" +
                           atoms + "LAYER 2 = 1\nSTACKING\nRECURSIVE\nINFINITE\nTRANSITIONS\n" + lt +
                           "CALCULATION\n" + o.calculation + "\n";
  return Split_Lines(text);
}

// Reads the model and sets the kernel up for it; false on any failure.
inline bool Prepare(const Options& o) { return Prepare_Lines(Lines(o), "zns.lmnr"); }

}  // namespace zns
