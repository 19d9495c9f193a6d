#pragma once
// Space-group operators as integer records, for the tests that compare the
// symmetry lines of a written file with python3-cctbx's general positions:
// an operator is its rotation (row by row) and its translation in twelfths
// within [0, 12).
#include <array>
#include <cmath>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fixture {

using Op = std::array<int, 12>;

inline Op Make_Op(const std::array<int, 9>& r, const std::array<double, 3>& t) {
  Op op{};
  for (std::size_t i = 0; i < 9; ++i) op[i] = r[i];
  for (std::size_t i = 0; i < 3; ++i) {
    const int twelfths = static_cast<int>(std::lround(t[i] * 12.0));
    op[9 + i] = ((twelfths % 12) + 12) % 12;
  }
  return op;
}

// a b: the rotation product and the translation a.t_b + t_a.
inline Op Product(const Op& a, const Op& b) {
  Op c{};
  for (std::size_t i = 0; i < 3; ++i) {
    for (std::size_t j = 0; j < 3; ++j)
      for (std::size_t k = 0; k < 3; ++k) c[3 * i + j] += a[3 * i + k] * b[3 * k + j];
    int t = a[9 + i];
    for (std::size_t k = 0; k < 3; ++k) t += a[3 * i + k] * b[9 + k];
    c[9 + i] = ((t % 12) + 12) % 12;
  }
  return c;
}

// The group the operators generate, translations modulo the lattice (at
// most limit operators: a wrong generator must not run away).
inline std::set<Op> Closure(const std::vector<Op>& generators, std::size_t limit = 400) {
  Op unit{1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
  std::set<Op> all{unit};
  std::vector<Op> fresh{unit};
  while (!fresh.empty() && all.size() <= limit) {
    std::vector<Op> next;
    for (const Op& f : fresh)
      for (const Op& g : generators) {
        const Op p = Product(f, g);
        if (all.insert(p).second) next.push_back(p);
      }
    fresh = next;
  }
  return all;
}

// The groups of a fixture: "group <symbol>|<order>" and the order's
// operator records after it.
struct Group_Ops {
  std::string symbol;
  std::set<Op> ops;
};

inline std::vector<Group_Ops> Read_Groups(const std::string& path) {
  std::ifstream in(path);
  std::vector<Group_Ops> out;
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("group ", 0) != 0) continue;
    Group_Ops g;
    g.symbol = line.substr(6, line.find('|') - 6);
    const int order = std::stoi(line.substr(line.find('|') + 1));
    for (int k = 0; k < order && std::getline(in, line); ++k) {
      std::istringstream v(line);
      Op op{};
      for (int& x : op) v >> x;
      g.ops.insert(op);
    }
    out.push_back(g);
  }
  return out;
}

}  // namespace fixture
