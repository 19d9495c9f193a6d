#pragma once
// Readers of the cctbx fixtures written by tools/reflections/make_fixtures.py.
#include <array>
#include <fstream>
#include <string>
#include <vector>

#include "test_groups.hpp"

namespace fixture {

// One Hall setting: its number, symbol, operators and the packed absences
// and multiplicities over the half box |h|,|k|,|l| <= 8.
struct Setting {
  int number = 0;
  std::string hall;
  std::vector<std::string> ops;
  std::string codes;
};

inline std::vector<Setting> Hall_Settings() {
  std::vector<Setting> out;
  std::ifstream in(std::string(QS_TEST_DATA) + "/hall_reflections.txt");
  std::string head, codes;
  if (in.peek() == '#') std::getline(in, head);  // the line naming the generator
  while (std::getline(in, head) && std::getline(in, codes)) {
    const auto parts = test_groups::Split(head.substr(2), '|');
    out.push_back({std::stoi(parts[0]), parts[1], test_groups::Split(parts[2], ';'), codes});
  }
  return out;
}

// The half box in the order of the codes.
inline std::vector<std::array<int32_t, 3>> Half_Box() {
  std::vector<std::array<int32_t, 3>> out;
  for (int h = -8; h <= 8; ++h)
    for (int k = -8; k <= 8; ++k)
      for (int l = -8; l <= 8; ++l)
        if (l > 0 || (l == 0 && k > 0) || (l == 0 && k == 0 && h > 0)) out.push_back({h, k, l});
  return out;
}

struct Listed {
  std::array<int32_t, 3> key;
  int mult;
  double s;
};

// One reference list of miller.build_set: group number, the Friedel flag,
// cell, operators and the reflections keyed by the largest orbit member.
struct Reference_List {
  int number = 0;
  bool friedel = true;
  std::array<float, 6> cell{};
  std::vector<std::string> ops;
  std::vector<Listed> rows;
};

inline std::vector<Reference_List> Generated_Lists() {
  std::vector<Reference_List> out;
  std::ifstream in(std::string(QS_TEST_DATA) + "/generated_lists.txt");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind('#', 0) == 0) continue;  // the line naming the generator
    const auto parts = test_groups::Split(line, '|');
    std::istringstream head(parts[0].substr(2));
    Reference_List r;
    int friedel = 0, count = 0;
    head >> r.number >> friedel;
    for (float& v : r.cell) head >> v;
    head >> count;
    r.friedel = friedel == 1;
    r.ops = test_groups::Split(parts[1], ';');
    for (int i = 0; i < count && std::getline(in, line); ++i) {
      std::istringstream row(line);
      Listed x{};
      row >> x.key[0] >> x.key[1] >> x.key[2] >> x.mult >> x.s;
      r.rows.push_back(x);
    }
    out.push_back(std::move(r));
  }
  return out;
}

}  // namespace fixture
