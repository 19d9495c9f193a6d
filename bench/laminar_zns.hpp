#pragma once
// The faulted wurtzite ZnS of the stacking-fault benchmarks as an input
// file (the layers of programs/laminar/tests/zns_model.hpp, B = 0.5), and
// the kernel set up for it.
#include <sstream>
#include <string>
#include <vector>

#include "laminar/input/input.hpp"
#include "laminar/kernel/kernel.hpp"
#include "laminar/run/run.hpp"

namespace bench {

// The model with its pseudo-Voigt line, the fault probability p (its code
// on the four transitions when fault_code, which then refines p and 1 - p
// as one parameter) and the lines of the CALCULATION section and after.
inline std::string Zns_Input(const std::string& pseudo_voigt, const std::string& p, const std::string& q,
                             bool fault_code, const std::string& calculation) {
  const std::string plus = fault_code ? " 21 0 0 0\n" : " 0 0 0 0\n";
  const std::string minus = fault_code ? " -21 0 0 0\n" : " 0 0 0 0\n";
  return "TITLE\n faulted wurtzite ZnS\nINSTRUMENTAL\nRADIATION X-RAY\nWAVELENGTH 1.5406\nPSEUDO-VOIGT  " +
         pseudo_voigt +
         "\n 0 0 0 0 0 0\nSTRUCTURAL\nCELL 3.811 3.811 3.117 120\n 0 0 0 0\nSYMM 6/MMM\nNLAYERS 2\n"
         "LWIDTH INFINITE\nLAYER 1\nLSYM NONE\nATOM Zn 1 0 0 0 0.5 1\n 0 0 0 0 0\nATOM S 2 0 0 0.77 0.5 1\n"
         " 0 0 0 0 0\nLAYER 2 = 1\nSTACKING\nRECURSIVE\nINFINITE\nTRANSITIONS\nLT " +
         p + " 1/3 2/3 1\n" + plus + "LT " + q + " 2/3 1/3 1\n" + minus + "LT " + q + " 1/3 2/3 1\n" + minus +
         "LT " + p + " 2/3 1/3 1\n" + plus + "CALCULATION\n" + calculation;
}

// Reads the input and sets the kernel up for it.
inline bool Set_Up_Laminar(const std::string& text, const std::string& source_dir) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  laminar::kernel::Reset_Model();
  laminar::kernel::sfc_name = source_dir + "/data/data.sfc";
  bool prepared = false;
  return laminar::input::Read_Lmnr_Lines(lines) && laminar::run::Set_Up_Kernel("zns.lmnr", -1, prepared);
}

}  // namespace bench
