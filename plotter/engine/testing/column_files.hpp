#pragma once
// Column files made by the tests: a pattern of counts in the tens of
// millions under a comment header, as a diffractometer's export writes it.
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

namespace plotter::engine::cases {

// 400 points from 10 to 109.75 degrees, one peak of 8E+07 counts at 40,
// x, counts and their deviation; the first line is the header given.
inline void Write_Large_Count_File(const std::filesystem::path& path, const std::string& header) {
  std::ofstream out(path);
  out << header << "\n";
  for (int i = 0; i < 400; ++i) {
    const double x = 10 + 0.25 * i, y = 1000 + 8e7 * std::exp(-(x - 40) * (x - 40) / 0.5);
    out << x << " " << y << " " << std::sqrt(y) << "\n";
  }
}

}  // namespace plotter::engine::cases
