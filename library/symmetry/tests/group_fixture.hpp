/*
 * Builds complete group records from a few reduced operators, without going through the builder's
 * symbol reading, and offers three ready-made groups next to a shortcut to the builder itself.
 * Texts are parsed into operators, which are then multiplied out and written back as texts. The
 * centring vectors pass through shared lattice variables, so these have to be filled before they
 * are copied.
 */
#pragma once
// Small hand-made groups for the tests: the reduced operators are expanded
// by the inversion and the centring vectors in the builder's order.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "vdl/symmetry/builder.hpp"
#include "vdl/symmetry/lattice.hpp"
#include "vdl/symmetry/op_texts.hpp"
#include "vdl/symmetry/operators.hpp"

namespace fixture {

namespace sym = vdl::symmetry;

// Adding 10 first brings negative values above zero, as trunc cuts towards zero: -0.25 becomes
// 9.75 and then 0.75. Values below -10 would stay negative.
inline float Mod1(float x) {
  const float y = x + 10.0f;
  return y - std::trunc(y);
}

// code: 1 acentric, 2 inversion at the origin, 0 inversion at centre.
inline sym::Space_Group Make_Group_Ops(const std::string& hm, const std::vector<sym::Sym_Op>& reduced,
                                       int32_t code = 1, char letter = 'P', sym::Vec3R centre = {0, 0, 0}) {
  sym::Space_Group g;
  g.HM_Symbol = hm;
  g.Lattice_Letter = std::string(1, letter);
  g.Centrosymmetry_Code = code;
  g.Inversion_Centre = centre;
  // Fills the Current_ variables that the next lines copy; without this call they would describe
  // the lattice used last.
  sym::Get_Centring_Vectors(std::string(1, letter));
  g.Num_Centring_Vectors = sym::Current_Num_Centring;
  g.Centring_Vectors.assign(sym::Current_Centring_Vectors.begin(),
                            sym::Current_Centring_Vectors.begin() + sym::Current_Num_Centring);
  g.Operators = reduced;
  // Taken before the list grows, because the loop below appends to the list it reads.
  const std::size_t nred = g.Operators.size();
  if (code != 1)
    for (std::size_t k = 0; k < nred; ++k) {
      sym::Sym_Op op;
      for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) op.Rotation[i][j] = -g.Operators[k].Rotation[i][j];
        // Inversion at centre c turns R,t into -R, 2c-t. With c = 1/4 and t = 0 the translation is
        // 1/2.
        op.Translation[i] = Mod1(2.0f * centre[i] - g.Operators[k].Translation[i]);
      }
      g.Operators.push_back(op);
    }
  // Reduced operators and their inverted partners together form the block repeated for each
  // further centring vector. Counting starts at 1 because the block itself stands for the first
  // vector.
  const std::size_t block = g.Operators.size();
  for (int32_t c = 1; c < g.Num_Centring_Vectors; ++c)
    for (std::size_t k = 0; k < block; ++k) {
      sym::Sym_Op op = g.Operators[k];
      for (int i = 0; i < 3; ++i) op.Translation[i] = Mod1(op.Translation[i] + g.Centring_Vectors[c][i]);
      g.Operators.push_back(op);
    }
  g.Num_Reduced_Ops = static_cast<int32_t>(nred);
  g.General_Multiplicity = static_cast<int32_t>(g.Operators.size());
  for (const auto& op : g.Operators)
    g.Operator_Texts.push_back(sym::Get_Op_Text(op.Rotation, op.Translation, 50));
  sym::Init_Err_Symmetry();
  return g;
}

inline sym::Space_Group Make_Group(const std::string& hm, const std::vector<std::string>& reduced,
                                   int32_t code = 1, char letter = 'P', sym::Vec3R centre = {0, 0, 0}) {
  std::vector<sym::Sym_Op> ops;
  for (const auto& t : reduced) {
    sym::Sym_Op op;
    sym::Read_Op_String(t, 1, op.Rotation, &op.Translation);
    ops.push_back(op);
  }
  return Make_Group_Ops(hm, ops, code, letter, centre);
}

// A group built from its symbol by the builder.
inline sym::Space_Group Build(const char* symbol) {
  // A failed build is reported as a test failure, but the group is still returned.
  sym::Space_Group g;
  sym::Set_SpaceGroup(symbol, g);
  EXPECT_GT(g.General_Multiplicity, 0) << symbol << sym::Err_Symmetry_Mess;
  return g;
}

// Two reduced operators, doubled by the inversion and again by the C centring, make 8.
inline sym::Space_Group C2c() { return Make_Group("C 2/c", {"x,y,z", "-x,y,-z+1/2"}, 2, 'C'); }
inline sym::Space_Group P21c() { return Make_Group("P 21/c", {"x,y,z", "-x,y+1/2,-z+1/2"}, 2); }
inline sym::Space_Group I4() { return Make_Group("I 4", {"x,y,z", "-x,-y,z", "-y,x,z", "y,-x,z"}, 1, 'I'); }

}  // namespace fixture
