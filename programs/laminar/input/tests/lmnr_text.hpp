/*
 * Supplies a complete input text and the means to vary and read it. A test replaces pieces with
 * With, nesting calls for several changes, and hands the result to Read, which splits it into
 * lines for the reader.
 */
#pragma once
// The input file the reader tests start from, and its variants.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "laminar/input/input.hpp"

namespace lmnr_text {

namespace li = laminar::input;

inline const std::string Base = R"(TITLE
! comment
 first title line
 Two layers
INSTRUMENTAL  AND  SIZE  BROADENING
radiation  neutron
WAVELENGTH  1.54  0  0
GAUSSIAN  0.01 -0.02 0.03 500 TRIM
 0 0 0 0 0
STRUCTURAL
CELL  2.46 2.46 6.70 120
 0 0 0 0
SYMM -3M 2
NLAYERS 2
LWIDTH infinite
QST_CMD  Box Seq 1 2
LAYER 1
LSYM CENTROSYMMETRIC
ATOM C 1 1/3 2/3 0.25 0.5 1/2
 0 0 0 0 0
LAYER 2 = 1
STACKING
RECURSIVE
! a comment is skipped once
500
 0.0
TRANSITIONS
LT 1/3 0 0 1
 0 0 0 0
LT 2/3 1/3 2/3 1
 0 0 0 0
FW 0.1 0.2 0.3 0 0 0
 0 0 0 0 0 0
LT 0.5 2/3 1/3 1
 0 0 0 0
LT 0.49995 0 0 1
 0 0 0 0
CALCULATION
SIMULATION
POWDER 5 120 0.02 BCKG_LEVEL 20 SCALEF 1.5
)";

inline std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

// The base text with one piece replaced.
inline std::string With(const std::string& from, const std::string& to, const std::string& base = Base) {
  std::string t = base;
  // Only the first match is replaced, so the piece needs enough context to be unique. If it is
  // absent, the test fails and the text comes back unchanged.
  const std::size_t at = t.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) t.replace(at, from.size(), to);
  return t;
}

inline bool Read(const std::string& text) {
  // The error state is global and is cleared so that an earlier message cannot satisfy a later
  // check.
  li::Err_Lmnr = false;
  li::Err_Lmnr_Mess.clear();
  return li::Read_Lmnr_Lines(Lines(text));
}

}  // namespace lmnr_text
