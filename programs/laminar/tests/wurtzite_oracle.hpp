#pragma once
// The reflections and peaks of unfaulted wurtzite ZnS (or another crystal
// of the same fixture script) from python3-cctbx
// (tools/laminar/make_powder_fixtures.py), and the comparison of a kernel
// spectrum's peak areas with them.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "laminar/powder/powder.hpp"

namespace zns {

struct Oracle {
  std::vector<std::array<double, 2>> peaks;  // 2 theta, intensity
  std::vector<double> even_l;                // 2 theta of the reflections with even l
  std::vector<double> all;                   // 2 theta of every reflection
};

inline std::map<std::string, Oracle> Read_Oracle(const std::string& file = "wurtzite_powder.txt") {
  std::ifstream in(std::string(QS_TEST_DATA) + "/" + file);
  std::map<std::string, Oracle> out;
  std::string line, radiation;
  while (std::getline(in, line)) {
    std::istringstream s(line);
    std::string tag;
    s >> tag;
    if (tag == "radiation") s >> radiation;
    if (tag == "peak") {
      double t = 0, v = 0;
      s >> t >> v;
      out[radiation].peaks.push_back({t, v});
    }
    if (tag == "refl") {
      int h, k, l, m;
      double t, f2;
      s >> h >> k >> l >> m >> t >> f2;
      if (l % 2 == 0) out[radiation].even_l.push_back(t);
      out[radiation].all.push_back(t);
    }
  }
  return out;
}

// The unbroadened spectrum of points 20 + 0.01 i degrees (i < n): every
// point belongs to its nearest peak; for the peaks above 2% of the
// strongest (and below 99 degrees) the ratio of area to the oracle's
// intensity over the mean of those ratios.
inline std::vector<double> Peak_Area_Ratios(const Oracle& o, int32_t n) {
  const auto two_theta = [](int32_t i) { return 20.0 + 0.01 * i; };
  std::vector<double> area(o.peaks.size(), 0.0);
  for (int32_t i = 0; i < n; ++i) {
    std::size_t best = 0;
    for (std::size_t j = 1; j < o.peaks.size(); ++j)
      if (std::fabs(two_theta(i) - o.peaks[j][0]) < std::fabs(two_theta(i) - o.peaks[best][0])) best = j;
    area[best] += laminar::powder::spectrum[i];
  }
  double strongest = 0.0;
  for (const auto& p : o.peaks) strongest = std::max(strongest, p[1]);
  std::vector<double> ratios;
  for (std::size_t j = 0; j < o.peaks.size(); ++j)
    if (o.peaks[j][1] >= 0.02 * strongest && o.peaks[j][0] < 99.0) ratios.push_back(area[j] / o.peaks[j][1]);
  double mean = 0.0;
  for (double r : ratios) mean += r / static_cast<double>(ratios.size());
  for (double& r : ratios) r /= mean;
  return ratios;
}

}  // namespace zns
