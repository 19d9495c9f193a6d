// Symbolic parameter names: the builders over a table of cases, the field
// limit, and the naming order of Set_Param_Names.
#include "qd/param_names/param_names.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "qd/run_state/arrays.hpp"
#include "qd/run_state/run_state.hpp"

namespace {

using namespace qd;
using namespace qd::param_names;

// Gives the tests a reset run state with two labelled atoms, Fe1 and O2, so that the expected
// names can be written out in full. The framework runs SetUp before a test body, and the table
// test calls it again for its rows.
class Names_Test : public ::testing::Test {
 protected:
  void SetUp() override {
    Fresh_Run_State();
    Atom(1).Atom_Label = "Fe1";
    Atom(2).Atom_Label = "O2";
  }
};

TEST_F(Names_Test, BuildersByKindAndSlot) {
  // One row: set changes the run state, build calls a builder on the name it is given, and
  // expected is the exact text that must come out, an empty string where the slot has no name in
  // that state.
  struct Case {
    std::function<void()> set;
    std::function<void(std::string&)> build;
    std::string expected;
  };
  // The state can switch the meaning of a slot: atom slot 13 is bet11 by default but C7 at Isy -2.
  // FF names count from slot 19, so slot 40 gives 40 - 18 = FF22. The domain name at phase 10
  // would need 21 characters, so its expected text stops after the domain number and ends in a
  // mark that brings it to exactly 20.
  const std::vector<Case> cases = {
      {[] {}, [](std::string& n) { Name_Atom_Params(1, 1, 1, n); }, "X_Fe1_ph1"},
      {[] {}, [](std::string& n) { Name_Atom_Params(2, 19, 1, n); }, "FF1_O2_ph1"},
      {[] {}, [](std::string& n) { Name_Atom_Params(2, 40, 1, n); }, "FF22_O2_ph1"},
      {[] {}, [](std::string& n) { Name_Atom_Params(1, 28, 10, n); }, "FF10_Fe1_ph10"},
      {[] {}, [](std::string& n) { Name_Atom_Params(1, 13, 1, n); }, "bet11_Fe1_ph1"},
      {[] { Phase(1).Jbt = 1; }, [](std::string& n) { Name_Atom_Params(1, 6, 1, n); }, "Rx_Fe1_ph1"},
      {[] { Phase(1).Jbt = -1; }, [](std::string& n) { Name_Atom_Params(1, 8, 1, n); }, "RThet_Fe1_ph1"},
      {[] { Phase(1).Isy = -2; }, [](std::string& n) { Name_Atom_Params(1, 13, 1, n); }, "C7_Fe1_ph1"},
      {[] { Phase(1).Hel = 2; }, [](std::string& n) { Name_Atom_Params(1, 11, 1, n); }, "PhiIn_Fe1_ph1"},
      {[] {}, [](std::string& n) { Name_Atom_Params(1, 0, 1, n); }, ""},
      {[] {}, [](std::string& n) { Name_Kvector_Params(1, 2, 1, n); }, "Kx_2_ph1"},
      {[] {}, [](std::string& n) { Name_MagDomain_Params(1, 2, 3, n); }, "Pop_Chir_MagD_3_ph1"},
      {[] {}, [](std::string& n) { Name_MagDomain_Params(10, 2, 12, n); }, "Pop_Chir_MagD_12 ..?"},
      {[] {}, [](std::string& n) { Name_Phase_Pattern_Params(1, 1, 1, n); }, "Scale_ph1_pat1"},
      {[] { Phase_Pat(1, 1).Irf = 4; }, [](std::string& n) { Name_Phase_Pattern_Params(1, 1, 1, n); },
       "Scale1_ph1_pat1"},
      {[] { Phase_Pat(1, 1).Irf = 4; }, [](std::string& n) { Name_Phase_Pattern_Params(1, 20, 1, n); },
       "Scale7_ph1_pat1"},
      {[] {
         Phase_Pat(1, 1).Irf = 4;
         Phase(1).N_Domains = 2;
       },
       [](std::string& n) { Name_Phase_Pattern_Params(1, 20, 1, n); }, "Dom_x6_ph1_pat1"},
      {[] {}, [](std::string& n) { Name_Phase_Pattern_Params(1, 20, 1, n); }, "Strain3_ph1_pat1"},
      {[] {
         Pcr_Pat(1).IXUNIT = 1;
         Phase_Pat(1, 1).Irf = 4;
       },
       [](std::string& n) { Name_Phase_Pattern_Params(1, 35, 1, n); }, "Beta0_ph1_pat1"},
      {[] { Phase_Pat(1, 1).Npr = 7; }, [](std::string& n) { Name_Phase_Pattern_Params(1, 17, 1, n); }, ""},
      {[] { Phase(1).ModS = 100; }, [](std::string& n) { Name_Phase_Pattern_Params(1, 70, 1, n); },
       "D4_Shf1_ph1_pat1"},
      {[] {}, [](std::string& n) { Name_Phase_Pattern_Params(1, 70, 1, n); }, "Shf7_ph1_pat1"},
      {[] { Phase(1).ModS = -102; }, [](std::string& n) { Name_Phase_Pattern_Params(1, 64, 1, n); },
       "D2_Shf1_ph1_pat1"},
      {[] {}, [](std::string& n) { Name_Phase_Pattern_Params(1, 85, 1, n); }, "PO_MDol_1_ph1_pat1"},
      {[] {}, [](std::string& n) { Name_Phase_Pattern_Params(1, 94, 1, n); }, "PO_Frac_5_ph1_pat1"},
      {[] {
         // The label array counts from 0 and the slots from 1, so entry 97 is the label of slot
         // 98. Furth 2 takes slots 98 and 99, which puts the first slot of a special reflection at
         // 100.
         Phase(1).Furth = 2;
         Phase(1).Further_Labels[97] = "Gam_x";
         Phase_Pat(1, 1).Nsp_Ref = 1;
       },
       [](std::string& n) { Name_Phase_Pattern_Params(1, 98, 1, n); }, "Gam_x_ph1_pat1"},
      {[] {
         Phase(1).Furth = 2;
         Phase_Pat(1, 1).Nsp_Ref = 1;
       },
       [](std::string& n) { Name_Phase_Pattern_Params(1, 100, 1, n); }, "DHG2_ref1_ph1_pat1"},
      {[] {
         Phase(1).Furth = 2;
         Phase_Pat(1, 1).Nsp_Ref = 1;
       },
       [](std::string& n) { Name_Phase_Pattern_Params(1, 104, 1, n); }, "DYG2_ref1_ph1_pat1"},
      {[] {
         // A special reflection owns five slots, 100 to 104 for ref1, so 105 starts the next
         // group: (105 - 100) / 5 + 1 = 2.
         Phase(1).Furth = 2;
         Phase_Pat(1, 1).Nsp_Ref = 1;
       },
       [](std::string& n) { Name_Phase_Pattern_Params(1, 105, 1, n); }, "DHG2_ref2_ph1_pat1"},
      {[] {}, [](std::string& n) { Name_Phase_Pattern_Params(1, 98, 1, n); }, ""},
      {[] {}, [](std::string& n) { Name_Phase_Pattern_Params(3, 1, 12, n); }, "Scale_ph3_pat12"},
      {[] {}, [](std::string& n) { Name_Phase_Pattern_Params(16, 35, 80, n); }, "Asym2_ph16_pat80"},
      {[] {}, [](std::string& n) { Name_Global_Params(2, 1, n); }, "SyCos_pat1"},
      {[] { Pcr_Pat(1).IXUNIT = 1; }, [](std::string& n) { Name_Global_Params(2, 1, n); }, "Dtt1_pat1"},
      {[] {}, [](std::string& n) { Name_Global_Params(14, 1, n); }, "Bck_0_pat1"},
      {[] {}, [](std::string& n) { Name_Global_Params(25, 1, n); }, "Bck_11_pat1"},
      {[] {}, [](std::string& n) { Name_Global_Params(0, 3, n); }, "GLB_unknown_pat3"},
      {[] { Pcr_Pat(1).IXUNIT = 10; }, [](std::string& n) { Name_Global_Params(12, 1, n); },
       "Laue_Abs_0_pat1"},
      {[] { Pcr_Pat(1).IXUNIT = 10; }, [](std::string& n) { Name_Global_Params(0, 1, n); }, ""},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    // The framework ran SetUp once for the whole test. Without a fresh state here, a Jbt, Isy or
    // Irf set by one row would still hold in the next and change its name.
    SetUp();
    cases[i].set();
    // Starting from a filled name proves that a builder overwrites it: the rows expecting an empty
    // string would fail if the builder just returned.
    std::string name = "old";
    cases[i].build(name);
    EXPECT_EQ(name, cases[i].expected) << "case " << i;
    EXPECT_LE(name.size(), 20u);
  }
  std::string wide;
  // This is the 21-character name that the table expects shortened; a limit of 30 lets it through
  // whole.
  Name_MagDomain_Params(10, 2, 12, wide, 30);
  EXPECT_EQ(wide, "Pop_Chir_MagD_12_ph10");
}

TEST_F(Names_Test, FirstItemNamesASharedNumber) {
  // The arrays take their sizes from Dim when they are allocated, so earlier ones are released
  // before the dimensions change.
  Deallocate_Refinement_Arrays();
  Dim.MaxPOINT = 10;
  Dim.MaxREFLX = 10;
  Dim.MaxPARAM = 20;
  Dim.MaxOVERL = 5;
  Dim.NPATT = 1;
  Allocate_Refinement_Arrays();
  // The marker tells an entry that Set_Param_Names left alone from one it wrote, which the checks
  // on 1 and 13 rely on.
  for (int32_t n = 1; n <= 20; ++n) Arr.NAMPAR(n) = "kept";
  Pcr.NPHASE = 1;
  Phase(1).Nat = 2;
  for (int32_t a = 1; a <= 2; ++a) {
    Atom(a).Code = {};
    Atom(a).Param_No = {};
  }
  for (int32_t k = 1; k <= Phase_Slots; ++k) {
    Phase_Code(1, k, 1) = 0.0f;
    Phase_Param_No(1, k, 1) = 0;
  }
  for (int32_t k = 1; k <= Pattern_Slots; ++k) {
    Pattern_Code(k, 1) = 0.0f;
    Pattern_Param_No(k, 1) = 0;
  }
  // Codes not decoded: |code| / 10 is the number, sign and multiplier aside.
  Atom_Code(1, 1) = 71.0f;      // X of Fe1: parameter 7
  Atom_Code(2, 1) = -71.0f;     // X of O2 shares it
  Atom_Code(2, 2) = 25.0f;      // Y of O2: 2
  Phase_Code(1, 1, 1) = 21.0f;  // the scale shares 2 with an atom: the atom wins
  Phase_Code(1, 3, 1) = 31.0f;  // U
  Pattern_Code(1, 1) = 131.0f;  // beyond N = 12: not named
  Pattern_Code(2, 1) = 5.0f;    // 0: skipped
  // The limit of 12 lies below the 20 names allocated, so parameter 13 has room for a name and is
  // left out by the limit alone.
  Set_Param_Names(12);
  EXPECT_EQ(Arr.NAMPAR(7), "X_Fe1_ph1");
  EXPECT_EQ(Arr.NAMPAR(2), "Y_O2_ph1");
  EXPECT_EQ(Arr.NAMPAR(3), "U-Cagl_ph1_pat1");
  EXPECT_EQ(Arr.NAMPAR(13), "kept");
  EXPECT_EQ(Arr.NAMPAR(1), "kept");
  // Decoded codes: the stored numbers.
  Pcr.Codes_Decoded = true;
  // The codes above stay in place, but with Codes_Decoded set the number comes from Atom_Param_No:
  // slot 4 of Fe1 now claims parameter 1, which no code did.
  Atom_Param_No(1, 4) = 1;
  Set_Param_Names(12);
  EXPECT_EQ(Arr.NAMPAR(1), "Biso_Fe1_ph1");
  Deallocate_Refinement_Arrays();
}

}  // namespace
