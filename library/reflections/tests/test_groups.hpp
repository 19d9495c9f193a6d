#pragma once
// Groups for the reflection tests: filled by hand from reduced operator
// texts, or built by the space-group builder from a complete operator list.
#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "vdl/cell/metrics.hpp"
#include "vdl/symmetry/builder.hpp"
#include "vdl/symmetry/op_texts.hpp"

namespace test_groups {

using vdl::symmetry::Space_Group;
using vdl::symmetry::Sym_Op;
using vdl::symmetry::Vec3R;

inline Sym_Op Op(const std::string& text) {
  Sym_Op op;
  vdl::symmetry::Read_Op_String(text, 1, op.Rotation, &op.Translation, true);
  return op;
}

// The group of the reduced operators (identity first), their inversion
// images at the origin for code 2, then the products with each further
// centring vector.
inline Space_Group Hand_Group(const std::vector<std::string>& reduced, int code,
                              const std::vector<Vec3R>& centring = {}, int number = 0,
                              const std::string& laue = "", const std::string& setting = "") {
  Space_Group g;
  g.Group_Number = number;
  g.Laue_Class = laue;
  g.Setting_Choice = setting;
  g.Centrosymmetry_Code = code;
  for (const auto& t : reduced) g.Operators.push_back(Op(t));
  g.Num_Reduced_Ops = static_cast<int32_t>(reduced.size());
  if (code == 2) {
    for (int32_t i = 0; i < g.Num_Reduced_Ops; ++i) {
      Sym_Op inv = g.Operators[static_cast<std::size_t>(i)];
      for (auto& row : inv.Rotation)
        for (auto& x : row) x = -x;
      for (auto& x : inv.Translation) x = -x;
      g.Operators.push_back(inv);
    }
  }
  g.Centring_Vectors.push_back(Vec3R{});
  const std::size_t base = g.Operators.size();
  for (const Vec3R& c : centring) {
    g.Centring_Vectors.push_back(c);
    for (std::size_t i = 0; i < base; ++i) {
      Sym_Op op = g.Operators[i];
      for (int j = 0; j < 3; ++j) op.Translation[j] += c[j];
      g.Operators.push_back(op);
    }
  }
  g.Num_Centring_Vectors = static_cast<int32_t>(g.Centring_Vectors.size());
  g.General_Multiplicity = static_cast<int32_t>(g.Operators.size());
  return g;
}

// The 24 proper rotations of m-3m (signed permutations of determinant +1)
// as texts, the identity first.
inline std::vector<std::string> Cubic_Rotations() {
  const char* xyz[3] = {"x", "y", "z"};
  const int perms[6][3] = {{0, 1, 2}, {1, 2, 0}, {2, 0, 1}, {1, 0, 2}, {0, 2, 1}, {2, 1, 0}};
  std::vector<std::string> out;
  for (int p = 0; p < 6; ++p)
    for (int signs = 0; signs < 8; ++signs) {
      const int parity = p < 3 ? 1 : -1;
      int det = parity;
      for (int b = 0; b < 3; ++b)
        if (signs & (1 << b)) det = -det;
      if (det != 1) continue;
      std::string t;
      for (int r = 0; r < 3; ++r) {
        if (r) t += ",";
        if (signs & (1 << r)) t += "-";
        t += xyz[perms[p][r]];
      }
      out.push_back(t);
    }
  return out;
}

// The group of a complete operator list, by the builder's mode FIX.
inline Space_Group Fixed_Group(const std::vector<std::string>& ops) {
  Space_Group g;
  vdl::symmetry::Set_SpaceGroup("", g, std::span<const std::string>(ops), static_cast<int32_t>(ops.size()),
                                "FIX");
  return g;
}

inline std::vector<std::string> Split(const std::string& text, char sep) {
  std::vector<std::string> out;
  std::string item;
  std::istringstream in(text);
  while (std::getline(in, item, sep)) out.push_back(item);
  return out;
}

inline vdl::cell::Cell_Type Cell(float a, float b, float c, float al = 90, float be = 90, float ga = 90) {
  vdl::cell::Cell_Type cell;
  vdl::cell::Set_Crystal_Cell({a, b, c}, {al, be, ga}, cell);
  return cell;
}

}  // namespace test_groups
