// The micro-absorption, propagation-vector, further-parameter,
// integrated-intensity and background pages, and the choice of the atoms
// and background pages.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/pages/ids.hpp"
#include "editor/pages/pages.hpp"
#include "editor/pages/testing/page_fixture.hpp"
#include "platform/kit/model.hpp"
#include "platform/kit/scripted.hpp"
#include "qd/run_state/param_slots.hpp"
#include "qd/run_state/run_state.hpp"

namespace {

namespace pg = editor::pages;
namespace sc = kit::scripted;
using Small_Pages = editor::testing::Page_Test;

// MORE is treated as a set of bits: the page owns the 1 and has to leave the 2 alone. The first
// visit presses OK with nothing ticked and 2 stays 2; the second ticks the box and 2 becomes 3.
TEST_F(Small_Pages, MicroAbsorptionKeepsTheOtherFlagOfMore) {
  Open();
  qd::Pattern(1).MORE = 2;
  sc::Start({sc::Press(pg::Id_OK)});
  pg::Edit_Microabsorption(1);
  EXPECT_EQ(qd::Pattern(1).MORE, 2);
  // Ticked with an empty grid: refused, nothing stored; then filled.
  sc::Start({sc::Tick(pg::Id_Micro_Active), sc::Type_Cell(pg::Grid_Micro, 1, 1, "0.5"), sc::Press(pg::Id_OK),
             sc::Type_Cell(pg::Grid_Micro, 3, 1, "0.2"), sc::Type_Cell(pg::Grid_Micro, 5, 1, "1.5"),
             sc::Tick_Cell(pg::Grid_Micro, 2, 1), sc::Press(pg::Id_OK)});
  // One call runs both presses of OK. The first is refused and leaves the page open, so the
  // remaining acts land on the same page and the second press stores.
  pg::Edit_Microabsorption(1);
  EXPECT_EQ(Boxes(), std::vector<std::string>{"Some fields are undefined"});
  EXPECT_EQ(qd::Pattern(1).MORE, 3);
  EXPECT_FLOAT_EQ(qd::Pattern_Value(qd::Pat_P0, 1), 0.5f);
  // Columns go in pairs, the value in the odd one and its tick in the even one. Ticking column 2
  // therefore gives the code of P0, whose value was typed in column 1; Tau's value comes from
  // column 5.
  EXPECT_FLOAT_EQ(qd::Pattern_Code(qd::Pat_P0, 1), 1.0f);
  EXPECT_FLOAT_EQ(qd::Pattern_Value(qd::Pat_Tau, 1), 1.5f);
}

// With Nvk_Sign 'Y' the stored count includes the negative of each vector, so 4 appears on the
// page as 2 and OK has to double it again.
TEST_F(Small_Pages, PropagationVectorsShowHalfOfAnAugmentedList) {
  Open();
  qd::Phase_Control& ph = qd::Phase(1);
  ph.Nvk = 4;
  ph.Nvk_Sign = 'Y';
  // The array counts from 0, so this is the second vector, the last one that the page shows for a
  // stored count of 4.
  ph.Prop_Vectors[1] = {0.5f, 0.0f, 0.25f};
  sc::Start({sc::Press(pg::Id_OK)});
  pg::Edit_Propagation_Vectors(1);
  EXPECT_EQ(ph.Nvk, 4);
  EXPECT_EQ(ph.Nvk_Sign, 'Y');
  // A third vector left empty is refused and changes nothing; filled, it
  // is stored, and an unticked box gives the plain list.
  sc::Start({sc::Type(pg::Id_Vector_Count, "3"), sc::Press(pg::Id_OK),
             sc::Type_Cell(pg::Grid_Vectors, 1, 3, "0"), sc::Type_Cell(pg::Grid_Vectors, 3, 3, "0.5"),
             sc::Type_Cell(pg::Grid_Vectors, 5, 3, "0"), sc::Tick(pg::Id_Minus_K, false),
             sc::Press(pg::Id_OK)});
  pg::Edit_Propagation_Vectors(1);
  EXPECT_EQ(Boxes(), std::vector<std::string>{"Some fields are undefined"});
  // With the box unticked the typed 3 is stored as it is, not doubled to 6.
  EXPECT_EQ(ph.Nvk, 3);
  EXPECT_EQ(ph.Nvk_Sign, 'N');
  // The second vector was not touched by the script, so its third component must outlive the
  // change of count and of sign.
  EXPECT_FLOAT_EQ(ph.Prop_Vectors[1][2], 0.25f);
  EXPECT_FLOAT_EQ(ph.Prop_Vectors[2][1], 0.5f);
}

// PbSO4's phase taken as a rigid-body phase, whose further parameters the
// file holds.
TEST_F(Small_Pages, FurtherParametersGrowWithTheirCount) {
  Open();
  qd::Phase(1).Jbt = qd::Abs_Jbt_Rigid_Body;
  pg::Edit_Rigid_Body_Params(1, 1);  // the script is empty: the page opens and closes
  // The count is raised but no row is filled, so OK is refused. The page is then still open, and
  // Cancel is needed to end the call.
  sc::Start({sc::Type(pg::Id_Further_Count, "10"), sc::Press(pg::Id_OK), sc::Press(pg::Id_Cancel)});
  pg::Edit_Rigid_Body_Params(1, 1);
  EXPECT_EQ(Boxes(), std::vector<std::string>{"Some fields are undefined"});
  // The typed count must not reach the phase when its rows are refused, otherwise Furth would
  // promise ten parameters that have no values.
  EXPECT_EQ(qd::Phase(1).Furth, 0);
  std::vector<sc::Act> acts = {sc::Type(pg::Id_Further_Count, "10")};
  // Each row takes a label in column 1 and a value in column 2; column 3 is the tick. Value and
  // label both carry the row number, so a row stored in the wrong slot shows up in the checks
  // below.
  for (int k = 1; k <= 10; ++k) {
    acts.push_back(sc::Type_Cell(pg::Grid_Further, 1, k, "T" + std::to_string(k)));
    acts.push_back(sc::Type_Cell(pg::Grid_Further, 2, k, std::to_string(k)));
  }
  acts.push_back(sc::Tick_Cell(pg::Grid_Further, 3, 2));
  acts.push_back(sc::Press(pg::Id_OK));
  sc::Start(acts);
  pg::Edit_Rigid_Body_Params(1, 1);
  EXPECT_EQ(qd::Phase(1).Furth, 10);
  // Further parameter k lives in slot 97 + k, while the label array counts from 0: the label of
  // parameter 10, slot 107, is at index 106.
  EXPECT_EQ(qd::Phase(1).Further_Labels[97 + 10 - 1], "T10");
  EXPECT_FLOAT_EQ(qd::Phase_Value(1, 97 + 2, 1), 2.0f);
  // Only row 2 was ticked, so parameter 2, slot 99, gets the code 1.
  EXPECT_FLOAT_EQ(qd::Phase_Code(1, 97 + 2, 1), 1.0f);
}

// A crystal phase's file holds no further parameters: a new count and
// its values are refused with the reason, nothing stored; OK with nothing
// typed closes.
TEST_F(Small_Pages, FurtherParametersOfAPhaseThatCannotHoldThemAreRefused) {
  Open();
  sc::Start({sc::Type(pg::Id_Further_Count, "1"), sc::Type_Cell(pg::Grid_Further, 1, 1, "T11"),
             sc::Type_Cell(pg::Grid_Further, 2, 1, "0.01"), sc::Press(pg::Id_OK), sc::Press(pg::Id_Cancel)});
  pg::Edit_Rigid_Body_Params(1, 1);
  EXPECT_EQ(Boxes(),
            std::vector<std::string>{
                "Further parameters are saved for rigid-body phases (Jbt 4) only: phase 1 has Jbt 0"});
  EXPECT_EQ(qd::Phase(1).Furth, 0);
  sc::Start({sc::Press(pg::Id_OK)});
  // With no edit there is nothing to refuse, so OK alone must end this call; the script holds no
  // Cancel to fall back on.
  pg::Edit_Rigid_Body_Params(1, 1);
  EXPECT_EQ(Boxes().size(), 1u);  // the one above
}

TEST_F(Small_Pages, IntegratedIntensitiesRefuseAnEmptyCellAndStoreNothing) {
  Open();
  // Kept from before the edit, to be compared once the page has refused it.
  const float a = qd::Phase_Pat(1, 1).Cell_Constants[0];
  sc::Start({sc::Type_Cell(pg::Grid_Int_Cell, 1, 1, "9"), sc::Type_Cell(pg::Grid_Int_Cell, 6, 1, ""),
             sc::Press(pg::Id_OK), sc::Press(pg::Id_Cancel)});
  pg::Edit_Integrated_Intensities(1, 1);
  EXPECT_EQ(Boxes(), std::vector<std::string>{"Some fields are undefined"});
  // The 9 typed for this constant was valid by itself. It must still be dropped, because one empty
  // cell refuses the whole page.
  EXPECT_FLOAT_EQ(qd::Phase_Pat(1, 1).Cell_Constants[0], a);
  // Scale factor n has its tick in column 2n, so column 12 belongs to factor 6.
  sc::Start({sc::Tick_Cell(pg::Grid_Int_Scale, 12, 1), sc::Press(pg::Id_OK)});
  pg::Edit_Integrated_Intensities(1, 1);
  EXPECT_EQ(Boxes().size(), 1u) << Boxes().back();  // a negative value (V here) reads back
  // Scale factor 6 is the slot the profile page shows as Pref1.
  EXPECT_FLOAT_EQ(qd::Phase_Code(1, qd::Ph_Pref1, 1), 1.0f);
}

TEST_F(Small_Pages, BackgroundCoefficientsAreThePatternSlots) {
  Open();
  // The second argument is the column and the third the row: row 2 is the second coefficient,
  // stored in slot Pat_Bck1 + 1.
  sc::Start({sc::Type_Cell(pg::Grid_Background_Coefficients, 1, 2, "3.5"), sc::Press(pg::Id_OK)});
  pg::Edit_Background(1);
  // The neighbouring coefficient, which was not typed in, keeps its value.
  EXPECT_FLOAT_EQ(qd::Pattern_Value(qd::Pat_Bck1, 1), 200.0f);
  EXPECT_FLOAT_EQ(qd::Pattern_Value(qd::Pat_Bck1 + 1, 1), 3.5f);
  // Typing a value changes the value only; the code 31 beside it survives OK.
  EXPECT_FLOAT_EQ(qd::Pattern_Code(qd::Pat_Bck1 + 1, 1), 31.0f);
  // Three background points make the same Edit_Background call open the points page in place of
  // the coefficients.
  qd::Pcr_Pat(1).NBCKGD = 3;
  // Gives the positions 10, 20 and 30; the script below moves the last to 35, which keeps them
  // ascending.
  for (int k = 0; k < 3; ++k)
    qd::Pattern(1).Bck_Pos[static_cast<std::size_t>(k)] = 10.0f * static_cast<float>(k + 1);
  sc::Start({sc::Type_Cell(pg::Grid_Background_Points, 1, 3, "35"), sc::Press(pg::Id_OK)});
  pg::Edit_Background(1);
  EXPECT_FLOAT_EQ(qd::Pattern(1).Bck_Pos[2], 35.0f);
}

TEST_F(Small_Pages, TheKindChoosesThePage) {
  Open();
  struct Atoms_Case {
    int jbt;
    pg::Page_Choice page;
  } atoms[] = {{0, pg::Page_Choice::Nuclear},
               {-2, pg::Page_Choice::Nuclear},
               {3, pg::Page_Choice::None},
               {-10, pg::Page_Choice::Crystal_Magnetic},
               {1, pg::Page_Choice::Magnetic},
               {-1, pg::Page_Choice::Magnetic},
               {-6, pg::Page_Choice::Symmetry_Modes},
               {15, pg::Page_Choice::Modulated},
               {4, pg::Page_Choice::Rigid_Blocks},
               {-5, pg::Page_Choice::User_Magnetic},
               {16, pg::Page_Choice::None}};
  for (const Atoms_Case& c : atoms) {
    // The choice is made from the phase as it stands at the call, so changing Jbt in place is
    // enough and no page has to be opened.
    qd::Phase(1).Jbt = c.jbt;
    EXPECT_EQ(pg::Atoms_Page_Of(1), c.page) << c.jbt;
  }
  // Both the size and the sign of nba matter: 2 gives the points page and -2 none, while -5 gives
  // the polynomial and -6 the points.
  struct Background_Case {
    int nba;
    pg::Page_Choice page;
  } backgrounds[] = {{2, pg::Page_Choice::Background_Points},
                     {-6, pg::Page_Choice::Background_Points},
                     {-2, pg::Page_Choice::None},
                     {-1, pg::Page_Choice::Background_Polynomial},
                     {-5, pg::Page_Choice::Background_Polynomial},
                     {1, pg::Page_Choice::Background_Polynomial}};
  for (const Background_Case& c : backgrounds) {
    // The run state holds the number in two parts, so -6 is set as NBCKGD 6 with Nba_Sign -1.
    qd::Pcr_Pat(1).NBCKGD = std::abs(c.nba);
    qd::Pcr_Pat(1).Nba_Sign = c.nba < 0 ? -1 : 1;
    EXPECT_EQ(pg::Background_Page_Of(1), c.page) << c.nba;
  }
}

}  // namespace
