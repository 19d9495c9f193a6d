#include <gtest/gtest.h>

#include "qd/run_state/run_state.hpp"

namespace {

TEST(RunState, AccessorsUseTheControlFileNumbers) {
  qd::Phase_Value(2, 7, 3) = 1.5f;
  EXPECT_EQ(qd::PhP.Value[1 + 16 * (6 + 1800 * 2)], 1.5f);
  qd::Phase_Value(2, 7, 3) = 0.0f;
  qd::Atom_Code(830, 64) = 21.0f;
  EXPECT_EQ(qd::Atoms.back().Code.back(), 21.0f);
  qd::Atom_Code(830, 64) = 0.0f;
  qd::Pattern_Param_No(300, 80) = 7;
  EXPECT_EQ(qd::Patterns.back().Param_No.back(), 7);
  qd::Pattern_Param_No(300, 80) = 0;
  EXPECT_EQ(&qd::Phase_Pat(16, 80), &qd::Phase_Patterns.back());
  EXPECT_EQ(&qd::Scatt(80, 16), &qd::Scatt_Species.back());
}

TEST(RunState, FirstAtomFollowsTheAtomsOfEarlierPhases) {
  qd::Phase(1).Nat = 3;
  qd::Phase(2).Nat = 5;
  EXPECT_EQ(qd::First_Atom(1), 1);
  EXPECT_EQ(qd::First_Atom(3), 9);
  qd::Phase(1).Nat = 0;
  qd::Phase(2).Nat = 0;
}

}  // namespace
