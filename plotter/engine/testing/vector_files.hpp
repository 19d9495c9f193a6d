#pragma once
// Readers of the vector files the plot engine exports, for tests that check
// where a picture's vertical lines stand: DXF LINE entities and the LINE
// elements of a clear-text CGM.
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace plotter::engine::cases {

// The columns (scaled to 800 wide) of the vertical LINE entities of a
// colour in a DXF file of a picture width pixels wide, read from its pairs
// of group codes and values.
inline std::set<int> Dxf_Columns(const std::string& path, int width, int rgb) {
  std::ifstream in(path);
  std::vector<std::pair<int, std::string>> groups;
  for (std::string code, value; std::getline(in, code) && std::getline(in, value);)
    groups.emplace_back(std::stoi(code), value);
  const int true_colour = (rgb & 255) * 65536 + ((rgb >> 8) & 255) * 256 + ((rgb >> 16) & 255);
  std::set<int> columns;
  for (std::size_t i = 0; i < groups.size(); ++i) {
    if (groups[i].first != 0 || groups[i].second != "LINE") continue;
    std::map<int, double> v;
    for (std::size_t k = i + 1; k < groups.size() && groups[k].first != 0; ++k)
      if (groups[k].first >= 10 && groups[k].first != 62) v[groups[k].first] = std::stod(groups[k].second);
    if (static_cast<int>(v[420]) == true_colour && std::fabs(v[10] - v[11]) < 0.01)
      columns.insert(static_cast<int>(v[10]) * 800 / width);
  }
  return columns;
}

// The columns (scaled to 800 wide) of the vertical LINE elements drawn in a
// colour in a clear-text CGM of a picture width pixels wide.
inline std::set<int> Cgm_Columns(const std::string& path, int width, const std::string& colour) {
  std::ifstream in(path);
  std::set<int> columns;
  std::string current;
  for (std::string element; std::getline(in, element, ';');) {
    while (!element.empty() && (element.front() == '\n' || element.front() == ' ')) element.erase(0, 1);
    if (element.rfind("LINECOLR ", 0) == 0) current = element.substr(9);
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    if (element.rfind("LINE (", 0) == 0 && current == colour &&
        std::sscanf(element.c_str(), "LINE (%lf,%lf) (%lf,%lf)", &x1, &y1, &x2, &y2) == 4 &&
        std::fabs(x1 - x2) < 0.01)
      columns.insert(static_cast<int>(x1) * 800 / width);
  }
  return columns;
}

}  // namespace plotter::engine::cases
