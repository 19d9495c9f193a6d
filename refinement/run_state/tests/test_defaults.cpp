// The reset before a control file: defaults of the control state, what it
// keeps from the opening lines and the previous job, the starting profile
// and the clearing of the run arrays and tables.
#include "qd/run_state/defaults.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>

#include "qd/run_state/arrays.hpp"
#include "qd/run_state/run_state.hpp"

namespace {

uint32_t Bits(float v) { return std::bit_cast<uint32_t>(v); }

// Leaves the state as a previous job of three phases and two patterns
// could leave it.
void Dirty_State() {
  qd::Pcr.NPHASE = 3;
  qd::Pcr.NCY = 20;
  qd::Pcr.Eps = 0.5f;
  qd::Pcr.NXT = 0;
  qd::Pcr.Aut = true;
  qd::Pcr.Codes_Decoded = true;
  qd::Pcr.NREFPAR = 12;
  qd::Pcr.Lin_Restraints.resize(2);
  qd::Pcr.Pcr_Title = "PbSO4 neutron";
  qd::Pcr.File_Names[0] = "pbso4";
  qd::Pcr.File_Names[2] = "second";
  qd::Pcr.T_ini = 3.0f;
  qd::Pcr.NAlgor = 2;
  qd::Pcr_Pat(2).JOBTYP = 1;
  qd::Pcr_Pat(2).IPC = 0;
  qd::Pcr_Pat(2).Pattern_Weight = 0.25f;
  qd::Pcr_Pat(2).Data_Ext = ".xy";
  qd::Pcr_Pat(2).Corr_A[149] = 7.0f;
  qd::Pcr_Pat(2).Irf_File_Names = "d1a.irf";
  qd::Msg.Unit = 7;
  qd::Msg.Open_Error = true;
  qd::Msg.Text = " => Error opening file: x.dat Unit:  4";
  qd::Pattern(1).Lambda1 = 0.9f;
  qd::Pattern(2).Lambda1 = 1.9f;
  qd::Pattern(2).Ratio = {1.0f, 0.5f};
  qd::Pattern(2).Thmax = 160.0f;
  qd::Pattern(2).N_Sets = 4;
  qd::Pattern(2).Int_File_Names = {"a.int"};
  qd::Pattern_Value(14, 2) = 100.0f;
  qd::Pattern_Code(14, 2) = 11.0f;
  qd::Phase(2).Nat = 5;
  qd::Phase(2).Cen = 2;
  qd::Phase(2).Phase_Name = "second phase";
  qd::Phase(2).Max_Dst_Dist = 3.2f;
  qd::Phase(2).Last_Further_Slot = 101;
  qd::Phase(2).Further_Labels[98] = "TLS_T11";
  qd::Phase(2).Sym_Lines = {"SYMM x,y,z"};
  qd::Phase(3).Nvk_Sign = 'Y';
  qd::Phase_Pat(2, 1).Jtyp = 2;
  qd::Phase_Pat(3, 2).HKL_File = "p3.hkl";
  qd::Phase_Value(2, 1, 1) = 5.0f;
  qd::Phase_Code(1, 6, 1) = 21.0f;
  qd::Phase_Param_No(1, 6, 1) = 2;
  qd::Atom(3).Atom_Label = "Pb";
  qd::Atom_Value(3, 1) = 0.18f;
  qd::Atom_Param_No(3, 1) = 4;
  qd::MagDom(1).N_Dom = 2;
  qd::Scatt(1, 2).Scat_Symbol = "Ob";
  qd::Irf(1).Zero_i = 0.1f;
  qd::Stats[0].Rwp = 9.0f;
  qd::Work_Cell = {5.0f, 5.0f, 5.0f, 90.0f, 90.0f, 90.0f};
  qd::Cycle_Run_Value = 4.0f;
}

// The state is process-wide: each test leaves it as at program start.
class Defaults : public ::testing::Test {
 protected:
  void TearDown() override { qd::Fresh_Run_State(); }
};

TEST_F(Defaults, ControlStateAfterAPreviousJob) {
  Dirty_State();
  qd::Init_Pcr_Defaults();
  // Job-level defaults.
  EXPECT_EQ(qd::Pcr.NPHASE, 1);
  EXPECT_EQ(qd::Pcr.NCY, 1);
  EXPECT_EQ(qd::Pcr.Eps, 0.1f);
  EXPECT_EQ(qd::Pcr.NXT, 1);
  EXPECT_EQ(qd::Pcr.R_gl, 1.0f);
  EXPECT_EQ(qd::Pcr.Plot_Pattern, 1);
  EXPECT_FALSE(qd::Pcr.Aut);
  EXPECT_FALSE(qd::Pcr.Codes_Decoded);
  EXPECT_EQ(qd::Pcr.NREFPAR, 0);
  EXPECT_TRUE(qd::Pcr.Lin_Restraints.empty());
  // Read before the reset, or kept from the previous job.
  EXPECT_EQ(qd::Pcr.Pcr_Title, "PbSO4 neutron");
  EXPECT_EQ(qd::Pcr.File_Names[2], "second");
  EXPECT_EQ(qd::Pcr.T_ini, 3.0f);
  EXPECT_EQ(qd::Pcr.NAlgor, 2);
  EXPECT_EQ(qd::Pcr_Pat(2).Pattern_Weight, 0.25f);
  EXPECT_EQ(qd::Pcr_Pat(2).Data_Ext, ".xy");
  EXPECT_EQ(qd::Pattern(2).N_Sets, 4);
  EXPECT_EQ(qd::Msg.Unit, 7);
  // Per-pattern switches and settings.
  EXPECT_EQ(qd::Pcr_Pat(2).JOBTYP, 2);
  EXPECT_EQ(qd::Pcr_Pat(2).NPROF, 7);
  EXPECT_EQ(qd::Pcr_Pat(2).IPC, 1);
  EXPECT_EQ(qd::Pcr_Pat(2).PL_PRF, 1);
  EXPECT_EQ(qd::Pcr_Pat(2).Corr_A[149], 1.0f);
  EXPECT_EQ(qd::Pcr_Pat(2).Corr_Kind, 1);
  EXPECT_TRUE(qd::Pcr_Pat(2).Irf_File_Names.empty());
  EXPECT_EQ(qd::Pattern(1).Lambda1, 1.54056f);
  EXPECT_EQ(qd::Pattern(1).Lambda2, 1.54439f);
  EXPECT_EQ(qd::Pattern(1).Ratio, (std::array<float, 2>{1.0f, 0.5f}));
  EXPECT_EQ(qd::Pattern(2).Lambda1, 0.0f);
  EXPECT_EQ(qd::Pattern(2).Ratio, (std::array<float, 2>{0.0f, 0.0f}));
  EXPECT_EQ(qd::Pattern(2).Thmax, 150.0f);
  EXPECT_EQ(qd::Pattern(2).Iabscor, 2);
  EXPECT_EQ(qd::Pattern(2).Cthm, 0.91f);
  EXPECT_EQ(qd::Pattern(2).Cnorm, 1.0f);
  EXPECT_TRUE(qd::Pattern(2).Int_File_Names.empty());
  // Messages.
  EXPECT_FALSE(qd::Msg.Open_Error);
  EXPECT_TRUE(qd::Msg.Text.empty());
  // Phases and atoms.
  EXPECT_EQ(qd::Phase(2).Nat, 0);
  EXPECT_EQ(qd::Phase(2).Cen, 0);
  EXPECT_TRUE(qd::Phase(2).Phase_Name.empty());
  EXPECT_EQ(qd::Phase(2).Max_Dst_Dist, 2.5f);
  EXPECT_EQ(qd::Phase(2).Max_Amplitude, 2.0f);
  EXPECT_EQ(qd::Phase(2).Last_Further_Slot, 97);
  EXPECT_TRUE(qd::Phase(2).Further_Labels[98].empty());
  EXPECT_TRUE(qd::Phase(2).Sym_Lines.empty());
  EXPECT_EQ(qd::Phase(3).Nvk_Sign, ' ');
  EXPECT_EQ(qd::Phase_Pat(1, 1).Jtyp, 2);
  EXPECT_EQ(qd::Phase_Pat(2, 1).Jtyp, 0);
  EXPECT_EQ(qd::Phase_Pat(1, 2).Jtyp, 0);
  EXPECT_TRUE(qd::Phase_Pat(3, 2).HKL_File.empty());
  EXPECT_TRUE(qd::Atom(3).Atom_Label.empty());
  EXPECT_EQ(qd::MagDom(1).N_Dom, 0);
  EXPECT_TRUE(qd::Scatt(1, 2).Scat_Symbol.empty());
  // Tables of the run.
  EXPECT_EQ(qd::Irf(1).Zero_i, 0.0f);
  EXPECT_EQ(qd::Stats[0].Rwp, 0.0f);
  EXPECT_EQ(qd::Work_Cell[3], 0.0f);
  EXPECT_EQ(qd::Cycle_Run_Value, 0.0f);
}

TEST_F(Defaults, StartingProfileOfTheFirstPhaseOnly) {
  Dirty_State();
  qd::Clear_Parameter_State();
  struct Slot {
    int32_t k;
    uint32_t bits;
  };
  for (Slot s : {Slot{1, 0x3A83126Fu}, Slot{3, 0x3B876E1Eu}, Slot{4, 0xBBF9A06Au}, Slot{5, 0x3BCCF6BEu},
                 Slot{15, 0x3C9B5419u}}) {
    EXPECT_EQ(Bits(qd::Phase_Value(1, s.k, 1)), s.bits) << s.k;
    EXPECT_EQ(qd::Phase_Value(2, s.k, 1), 0.0f) << s.k;
    EXPECT_EQ(qd::Phase_Value(1, s.k, 2), 0.0f) << s.k;
  }
  EXPECT_EQ(qd::Phase_Value(1, 2, 1), 0.0f);
  EXPECT_EQ(qd::Phase_Code(1, 6, 1), 0.0f);
  EXPECT_EQ(qd::Phase_Param_No(1, 6, 1), 0);
  EXPECT_EQ(qd::Pattern_Value(14, 2), 0.0f);
  EXPECT_EQ(qd::Pattern_Code(14, 2), 0.0f);
  EXPECT_EQ(qd::Atom_Value(3, 1), 0.0f);
  EXPECT_EQ(qd::Atom_Param_No(3, 1), 0);
  EXPECT_TRUE(qd::Atom(3).Atom_Label.empty());
  EXPECT_TRUE(qd::Phase(2).Phase_Name.empty());
  EXPECT_TRUE(qd::Phase_Pat(3, 2).HKL_File.empty());
}

TEST_F(Defaults, RunArraysClearedWhereAllocated) {
  qd::Deallocate_Refinement_Arrays();
  qd::Clear_Parameter_State();  // nothing allocated: the arrays are skipped
  qd::Dim.MaxPOINT = 40;
  qd::Dim.MaxREFLX = 30;
  qd::Dim.MaxPARAM = 12;
  qd::Dim.MaxOVERL = 5;
  qd::Dim.NPATT = 2;
  qd::Allocate_Refinement_Arrays();
  qd::Arr.NAMPAR(12) = "Scale_ph1_pat1";
  qd::Arr.extraSXinfo(30, 2) = "x";
  qd::Arr.RJAC(12, 12) = 3.0f;
  qd::Arr.VALX(0) = 1.0f;
  qd::Arr.VL_Ch(1) = true;
  qd::Arr.SPEC_REF(1, 1) = true;
  qd::Arr.Mhv(3, 30) = {1.0f, 2.0f};
  qd::Arr.WGHT(2).Wght_Refine = true;
  qd::Arr.IWW(40, 2) = 9;
  qd::Clear_Parameter_State();
  EXPECT_TRUE(qd::Arr.NAMPAR(12).empty());
  EXPECT_TRUE(qd::Arr.extraSXinfo(30, 2).empty());
  EXPECT_EQ(qd::Arr.RJAC(12, 12), 0.0f);
  EXPECT_EQ(qd::Arr.VALX(0), 0.0f);
  EXPECT_FALSE(qd::Arr.VL_Ch(1));
  EXPECT_EQ(qd::Arr.Mhv(3, 30), std::complex<float>{});
  EXPECT_EQ(qd::Arr.IWW(40, 2), 0);
  EXPECT_TRUE(std::all_of(qd::Arr.Code_ph.begin(), qd::Arr.Code_ph.end(), [](int8_t c) { return c == 0; }));
  EXPECT_EQ(qd::Arr.Code_ph.Size, 30u * 80u);
  EXPECT_TRUE(qd::Arr.SPEC_REF(1, 1));       // not touched
  EXPECT_TRUE(qd::Arr.WGHT(2).Wght_Refine);  // not touched
  qd::Deallocate_Refinement_Arrays();

  // Arrays of points large enough to be mapped zeros clear as the others
  // do, and take values again after it.
  qd::Dim.MaxPOINT = 400000;
  qd::Allocate_Refinement_Arrays();
  ASSERT_GT(qd::Arr.IWW.Data.get_deleter().mapped_bytes, 0u);
  ASSERT_EQ(qd::Arr.RJAC.Data.get_deleter().mapped_bytes, 0u);
  for (const int32_t i : {1, 1023, 1024, 200000, 400000}) EXPECT_EQ(qd::Arr.IWW(i, 2), 0) << i;
  qd::Arr.IWW(1, 1) = 5;
  qd::Arr.IWW(200000, 2) = 7;
  qd::Arr.IWW(400000, 2) = 9;
  qd::Arr.RJAC(12, 12) = 3.0f;
  qd::Clear_Parameter_State();
  for (const int32_t i : {1, 200000, 400000}) EXPECT_EQ(qd::Arr.IWW(i, i == 1 ? 1 : 2), 0) << i;
  EXPECT_EQ(qd::Arr.RJAC(12, 12), 0.0f);
  qd::Arr.IWW(400000, 2) = 4;
  EXPECT_EQ(qd::Arr.IWW(400000, 2), 4);
  EXPECT_EQ(qd::Arr.IWW(399999, 2), 0);
  qd::Deallocate_Refinement_Arrays();
}

}  // namespace
