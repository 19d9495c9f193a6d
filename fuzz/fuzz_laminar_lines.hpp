#pragma once
// The stacking-fault program's input file from the fuzzer's bytes: split
// into lines and read, the error state cleared first.
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "laminar/input/input.hpp"

namespace fuzz {

inline bool Read_Laminar_Input(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  laminar::input::Err_Lmnr = false;
  laminar::input::Err_Lmnr_Mess.clear();
  return laminar::input::Read_Lmnr_Lines(lines);
}

}  // namespace fuzz
