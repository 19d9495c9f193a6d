#pragma once
// Test helpers of the symbol tests: the cctbx operator sets of the 612
// settings (tests/data/setting_groups.txt, written by
// tools/symmetry_symbols/make_fixtures.py), the spellings of cctbx's
// settings, and the expansion of a reduced operator set into the codes of
// its whole group.
#include <algorithm>
#include <cmath>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "vdl/space_group_tables/generators.hpp"
#include "vdl/symmetry/lattice.hpp"
#include "vdl/symmetry/op_texts.hpp"
#include "vdl/symmetry/operators.hpp"

namespace vdl::symmetry::test {

// The built-in generator texts of table number n, one text per generator.
inline std::vector<std::string> Table_Generators(int n) {
  std::string text;
  vdl::space_group_tables::Get_IT_Generators(std::to_string(n), text, 130);
  std::vector<std::string> pieces;
  std::size_t start = 0;
  for (std::size_t k; (k = text.find(';', start)) != std::string::npos; start = k + 1)
    pieces.push_back(text.substr(start, k - start));
  pieces.push_back(text.substr(start));
  return pieces;
}

struct Setting_Fixture {
  int Row = 0;
  std::string Hall;
  bool Generators_Land_Here = false;  // the table generators of its number give this row's group
  std::set<std::string> Ops;
};

inline const std::vector<Setting_Fixture>& Setting_Fixtures() {
  static const std::vector<Setting_Fixture> rows = [] {
    std::vector<Setting_Fixture> out;
    std::ifstream in(std::string(QS_TEST_DATA) + "/setting_groups.txt");
    std::string line;
    while (std::getline(in, line)) {
      if (line.rfind('#', 0) == 0) continue;  // the line naming the generator
      std::istringstream words(line);
      Setting_Fixture f;
      std::string mark, op;
      words >> f.Row >> f.Hall >> mark;
      for (char& c : f.Hall)
        if (c == '_') c = ' ';
      f.Generators_Land_Here = mark == "G";
      while (words >> op) f.Ops.insert(op);
      out.push_back(f);
    }
    return out;
  }();
  return rows;
}

// The spellings of a setting cctbx lists that cctbx and gemmi both read as
// its operators (tests/data/setting_spellings.txt, written by
// tools/symmetry_symbols/make_setting_spellings.py).
struct Setting_Spellings {
  std::vector<std::string> Spellings;
  std::set<std::string> Ops;
};

inline std::vector<Setting_Spellings> Spellings_Of_Settings() {
  std::vector<Setting_Spellings> out;
  std::ifstream in(std::string(QS_TEST_DATA) + "/setting_spellings.txt");
  for (std::string line; std::getline(in, line);) {
    if (line.rfind('#', 0) == 0) continue;
    std::istringstream words(line);
    Setting_Spellings s;
    std::string spellings, op;
    words >> spellings;
    for (char& c : spellings)
      if (c == '_') c = ' ';
    for (std::size_t from = 0; from <= spellings.size();) {
      const std::size_t bar = std::min(spellings.find('|', from), spellings.size());
      s.Spellings.push_back(spellings.substr(from, bar - from));
      from = bar + 1;
    }
    while (words >> op) s.Ops.insert(op);
    out.push_back(std::move(s));
  }
  return out;
}

// The 12-character code of an operator, its translation taken modulo 1.
inline std::string Op_Code(const Rot3& r, const Vec3R& t) {
  std::string s;
  for (const auto& row : r)
    for (int v : row) s += v < 0 ? '-' : (v == 0 ? '0' : '1');
  for (float x : t) {
    long n = std::lround(static_cast<double>(x) * 12.0) % 12;
    if (n < 0) n += 12;
    s += "0123456789ab"[n];
  }
  return s;
}

// Every operator of the group of a reduced set: the inversion block for
// codes 0 and 2, then the centring translations of the current lattice.
inline std::set<std::string> Expand(int n, const std::vector<Rot3>& rot, const std::vector<Vec3R>& tr,
                                    int centro_code, const Vec3R& centre) {
  std::vector<std::pair<Rot3, Vec3R>> ops;
  for (int k = 0; k < n; ++k) ops.emplace_back(rot[k], tr[k]);
  if (centro_code != 1)
    for (int k = 0; k < n; ++k) {
      Rot3 m = rot[k];
      for (auto& row : m)
        for (auto& v : row) v = -v;
      Vec3R t;
      for (int i = 0; i < 3; ++i) t[i] = (centro_code == 0 ? 2.0f * centre[i] : 0.0f) - tr[k][i];
      ops.emplace_back(m, t);
    }
  std::set<std::string> codes;
  for (int c = 0; c < std::max(1, Current_Num_Centring); ++c)
    for (const auto& [r, t] : ops) {
      Vec3R u = t;
      for (int i = 0; i < 3; ++i) u[i] += Current_Centring_Vectors[c][i];
      codes.insert(Op_Code(r, u));
    }
  return codes;
}

// Texts of operators 1..n.
inline std::vector<std::string> Op_Texts(int n, const std::vector<Rot3>& rot, const std::vector<Vec3R>& tr) {
  std::vector<std::string> t;
  for (int k = 0; k < n; ++k) t.push_back(Get_Op_Text(rot[k], tr[k]));
  return t;
}

inline std::set<std::string> Codes_Of(const Space_Group& g) {
  std::set<std::string> s;
  for (const auto& op : g.Operators) s.insert(Op_Code(op.Rotation, op.Translation));
  return s;
}

}  // namespace vdl::symmetry::test
