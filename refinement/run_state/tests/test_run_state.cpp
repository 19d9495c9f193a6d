/*
 * Dirties the global run state and checks two things: which element the accessors reach, and what
 * Fresh_Run_State puts back. The tables outlive a test, so each test restores what it wrote, by
 * hand or through Fresh_Run_State. Indexes given to the accessors count from 1, while the storage
 * beneath counts from 0.
 */
#include <gtest/gtest.h>

#include <string_view>

#include "qd/run_state/arrays.hpp"
#include "qd/run_state/arrays_internal.hpp"
#include "qd/run_state/run_messages.hpp"
#include "qd/run_state/run_state.hpp"
#include "vdl/strings/findfmt.hpp"

namespace {

TEST(RunState, AccessorsUseTheControlFileNumbers) {
  qd::Phase_Value(2, 7, 3) = 1.5f;
  // The indexes (2, 7, 3) become 1, 6 and 2 from zero, the first running fastest: 1 + 16 * (6 +
  // 1800 * 2) = 57697.
  EXPECT_EQ(qd::PhP.Value[1 + 16 * (6 + 1800 * 2)], 1.5f);
  qd::Phase_Value(2, 7, 3) = 0.0f;
  qd::Atom_Code(830, 64) = 21.0f;
  // The largest index pair must reach the very last element, which ties the accessor to the
  // table's full size.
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
  // Phases 1 and 2 hold 3 + 5 atoms, so phase 3 starts at atom 9.
  EXPECT_EQ(qd::First_Atom(3), 9);
  qd::Phase(1).Nat = 0;
  qd::Phase(2).Nat = 0;
}

// Gives Print_Message an address other than Print_Message_Run, so that its reset can be seen.
void Silent(std::string_view) {}

// Every kind of object, dirtied, comes back as at program start: records,
// the heap tables (sized as at start), the arrays (released), the inline
// objects, the routines and the FindFMT state.
TEST(RunState, FreshRunStateIsTheStateAtProgramStart) {
  qd::Dim.MaxPOINT = 10;
  qd::Dim.MaxREFLX = 10;
  qd::Dim.MaxPARAM = 10;
  qd::Dim.MaxOVERL = 4;
  qd::Allocate_Refinement_Arrays();
  qd::Pcr.NPHASE = 3;
  qd::Pcr_Pat(2).JOBTYP = 1;
  qd::Msg.Unit = 7;
  qd::Phase(16).Phase_Name = "last";
  // Comes after the write to phase 16, which three records no longer cover.
  qd::Phases.resize(3);
  qd::Phase_Pat(2, 3).Jtyp = 4;
  qd::Phase_Value(16, 1800, 80) = 1.0f;
  qd::Atom(830).Atom_Label = "O9";
  qd::Pattern(80).Thmin = 3.0f;
  qd::Scatt(80, 16).Scat_Val1 = 2.0f;
  qd::Irf(1).Zero_i = 0.5f;
  qd::Atom_Species(830, 2, 80) = 5;
  qd::MagDom(3).N_Dom = 2;
  qd::Vector_Modes.assign(2, {});
  qd::Basr.assign(4, {});
  qd::Kvec_Equiv_Minus[15][383] = 1;
  qd::Stats[79].Chi2 = 9.0f;
  qd::Rexp_Net_B[0] = 2.0f;
  qd::Cycle_Run_Value = 1.0f;
  qd::Site_Occ[829] = 0.5f;
  qd::Seq_File_Count = 4;
  qd::Temp_File_Name = "temps.dat";
  qd::Print_Message = Silent;
  qd::detail::Allocations_Before_Failure = 2;
  vdl::strings::FindFMT_Error = 3;
  vdl::strings::FindFMT_Message.count = 1;

  qd::Fresh_Run_State();

  EXPECT_EQ(qd::Dim.MaxPOINT, qd::Std_MaxPOINT);
  EXPECT_FALSE(qd::Arr.VALX.Allocated());
  EXPECT_FALSE(qd::Arr.WGHT.Allocated());
  // The fixed tables stay counted, so the total returns to their size and not to zero.
  EXPECT_EQ(qd::Arr.Allocated_Bytes, qd::Fixed_Tables_Bytes);
  EXPECT_EQ(qd::Pcr.NPHASE, 1);
  // Some start values are not zero, such as this 2 and the 1.0 of Thmin below, so zeroing alone
  // would fail here.
  EXPECT_EQ(qd::Pcr_Pat(2).JOBTYP, 2);
  EXPECT_EQ(qd::Msg.Unit, 6);
  // Stops the test on a wrong size, as the next check goes on to phase 16.
  ASSERT_EQ(qd::Phases.size(), 16u);
  EXPECT_TRUE(qd::Phase(16).Phase_Name.empty());
  EXPECT_EQ(qd::Phase_Pat(2, 3).Jtyp, 0);
  EXPECT_EQ(qd::Phase_Value(16, 1800, 80), 0.0f);
  EXPECT_TRUE(qd::Atom(830).Atom_Label.empty());
  EXPECT_EQ(qd::Pattern(80).Thmin, 1.0f);
  EXPECT_EQ(qd::Scatt(80, 16).Scat_Val1, 0.0f);
  EXPECT_EQ(qd::Irf(1).Zero_i, 0.0f);
  EXPECT_EQ(qd::Atom_Species(830, 2, 80), 0);
  EXPECT_EQ(qd::MagDom(3).N_Dom, 0);
  EXPECT_TRUE(qd::Vector_Modes.empty());
  EXPECT_TRUE(qd::Basr.empty());
  EXPECT_EQ(qd::Kvec_Equiv_Minus[15][383], 0);
  EXPECT_EQ(qd::Stats[79].Chi2, 0.0f);
  EXPECT_EQ(qd::Rexp_Net_B[0], 0.0f);
  EXPECT_EQ(qd::Cycle_Run_Value, 0.0f);
  EXPECT_EQ(qd::Site_Occ[829], 0.0f);
  EXPECT_EQ(qd::Seq_File_Count, 0);
  EXPECT_TRUE(qd::Temp_File_Name.empty());
  EXPECT_EQ(qd::Print_Message, &qd::Print_Message_Run);
  EXPECT_EQ(qd::detail::Allocations_Before_Failure, -1);
  EXPECT_EQ(vdl::strings::FindFMT_Error, 0);
  EXPECT_EQ(vdl::strings::FindFMT_Message.count, 0);
  // The arrays can be allocated again from the fresh state.
  qd::Allocate_Refinement_Arrays();
  EXPECT_TRUE(qd::Arr.VALX.Allocated());
  qd::Fresh_Run_State();
}

}  // namespace
