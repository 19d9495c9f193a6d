#pragma once
// Runs a writer on a scratch unit and returns the lines it wrote.
#include <unistd.h>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/records/records.hpp"

namespace fixture {

inline std::vector<std::string> Capture(const std::function<void(int)>& write) {
  const int unit = 71;
  const std::string file = ::testing::TempDir() + std::to_string(::getpid()) + "_listing_capture.txt";
  records::Open_Options o;
  o.status = records::Open_Status::Replace;
  o.action = records::Open_Action::Write;
  records::Open(unit, file, o);
  write(unit);
  records::Close(unit);
  std::vector<std::string> lines;
  std::ifstream in(file);
  for (std::string s; std::getline(in, s);) lines.push_back(s);
  std::remove(file.c_str());
  return lines;
}

}  // namespace fixture
