// The hkl shift page on PbSO4: its use ticked, the rules and the general
// formulation by Laue class, saved and read again.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/document/document.hpp"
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
namespace doc = editor::document;
using Hkl_Shift_Page = editor::testing::Page_Test;

constexpr int Place = 63;  // place i of the shift block is slot 63 + i

// The acts are queued first and played into the page once Edit_HKL_Shifts runs. One run covers
// both outcomes: the first OK is refused because the shift cells are still empty, and the second
// stores.
TEST_F(Hkl_Shift_Page, TickedUseNeedsTheShiftsAndACubicClassStoresThreePlaces) {
  Open();
  ASSERT_EQ(qd::Phase(1).Sol, 0);
  std::vector<sc::Act> acts = {sc::Type_Cell(pg::Grid_Shifts, 1, 1, "0.1"),  // refused: disabled
                               sc::Tick(pg::Id_Shifts_In_Use), sc::Press(pg::Id_OK),
                               sc::Answer_Box(kit::Button::OK)};
  // Values sit in the odd columns with their code ticks to the right, so k = 0, 1, 2 fills columns
  // 1, 3 and 5. These are the cells the refused OK asked for.
  for (int k = 0; k < 3; ++k) acts.push_back(sc::Type_Cell(pg::Grid_Shifts, 2 * k + 1, 1, "0.0"));
  acts.push_back(sc::Choose(pg::Tab_Shifts, 3));
  // Option 15 of the class menu is stored as ModS 114, which check() expects below.
  acts.push_back(sc::Choose(pg::Id_Shift_Class, 15));
  const char* values[3] = {"1.5", "-2.5", "3.5"};
  // Columns 1, 3 and 5 don't go to neighbouring places: for this class 1.5 lands in place 1, -2.5
  // in place 7 and 3.5 in place 8, that is slots 64, 70 and 71.
  for (int j = 0; j < 3; ++j) acts.push_back(sc::Type_Cell(pg::Grid_Shift_General, 2 * j + 1, 1, values[j]));
  // Column 4 is the tick beside the second value, so place 7 gets a code while place 1 keeps code
  // 0.
  acts.push_back(sc::Tick_Cell(pg::Grid_Shift_General, 4, 1));
  acts.push_back(sc::Type_Cell(pg::Grid_Shift_General, 7, 1, "9"));  // refused: the blank fourth pair
  acts.push_back(sc::Press(pg::Id_OK));
  sc::Start(acts);
  pg::Edit_HKL_Shifts(1, 1);
  // Exactly one box means the second OK passed without a message.
  EXPECT_EQ(Boxes(), std::vector<std::string>{"Some cells are undefined"});
  // The phase is looked up inside the lambda, so each call reads the document open at that moment.
  // It runs after the edit, after the reload and after an OK with nothing typed.
  auto check = [] {
    const qd::Phase_Control& ph = qd::Phase(1);
    EXPECT_EQ(ph.Sol, 1);
    EXPECT_EQ(ph.ModS, 114);
    EXPECT_FLOAT_EQ(qd::Phase_Value(1, Place + 1, 1), 1.5f);
    EXPECT_FLOAT_EQ(qd::Phase_Value(1, Place + 7, 1), -2.5f);
    EXPECT_FLOAT_EQ(qd::Phase_Value(1, Place + 8, 1), 3.5f);
    EXPECT_EQ(qd::Phase_Code(1, Place + 1, 1), 0.0f);
    EXPECT_NE(qd::Phase_Code(1, Place + 7, 1), 0.0f);
  };
  check();
  std::string error;
  ASSERT_TRUE(doc::Save_Document((dir_ / "shifted.pcr").string(), error)) << error;
  // Opening the saved file makes the next check depend on what was written, not on what the edit
  // left in memory.
  Open("shifted.pcr");
  check();
  // Shown again on m3m's page with its three heads; OK keeps it all.
  sc::Start({sc::Press(pg::Id_OK)});
  pg::Edit_HKL_Shifts(1, 1);
  check();
}

TEST_F(Hkl_Shift_Page, RulesNeedTwoRowsAndAClearedUseKeepsTheModel) {
  Open();
  qd::Phase_Control& ph = qd::Phase(1);
  // With rules in use ModS is minus their number: -3 with three conditions here, -4 once a fourth
  // is stored.
  ph.Sol = 1;
  ph.ModS = -3;
  ph.N_Shift_Conditions = 3;
  // Rule i + 1 gets the value 0.1 * (i + 1) in place i + 1, so the second rule's 0.2 is in slot
  // 65. It is checked again after the fourth rule is added.
  for (int i = 0; i < 3; ++i) {
    ph.Shift_Conditions[static_cast<std::size_t>(i)] = {1, 0, 0, 2, i};
    qd::Phase_Value(1, Place + 1 + i, 1) = 0.1f * static_cast<float>(i + 1);
  }
  // Row 2 emptied: one rule counted, refused, nothing stored.
  sc::Start({sc::Type_Cell(pg::Grid_Shift_Rules, 3, 2, ""), sc::Press(pg::Id_OK),
             sc::Answer_Box(kit::Button::OK), sc::Press(pg::Id_Cancel)});
  pg::Edit_HKL_Shifts(1, 1);
  // Row 3 is still complete, yet only row 1 counts: the rules must follow each other from the
  // first row without a gap.
  EXPECT_EQ(Boxes(), std::vector<std::string>{"Insufficient number of relations"});
  EXPECT_EQ(ph.ModS, -3);
  EXPECT_EQ(ph.N_Shift_Conditions, 3);
  // A fourth rule typed; then the use cleared keeps everything else.
  std::vector<sc::Act> acts;
  // Columns 1 to 5 take the integers of a rule and column 6 its value. Row 4 becomes 2 0 0 0 0
  // with 0.75, found below as Shift_Conditions[3] and in slot 67.
  for (int k = 1; k <= 5; ++k) acts.push_back(sc::Type_Cell(pg::Grid_Shift_Rules, k, 4, k == 1 ? "2" : "0"));
  acts.push_back(sc::Type_Cell(pg::Grid_Shift_Rules, 6, 4, "0.75"));
  acts.push_back(sc::Press(pg::Id_OK));
  sc::Start(acts);
  pg::Edit_HKL_Shifts(1, 1);
  EXPECT_EQ(ph.ModS, -4);
  EXPECT_EQ(ph.Shift_Conditions[3][0], 2);
  EXPECT_FLOAT_EQ(qd::Phase_Value(1, Place + 4, 1), 0.75f);
  EXPECT_FLOAT_EQ(qd::Phase_Value(1, Place + 2, 1), 0.2f);
  // Clearing the use sets only Sol to 0. ModS stays -4, so the rules are still there if the use is
  // ticked again.
  sc::Start({sc::Tick(pg::Id_Shifts_In_Use, false), sc::Press(pg::Id_OK)});
  pg::Edit_HKL_Shifts(1, 1);
  EXPECT_EQ(ph.Sol, 0);
  EXPECT_EQ(ph.ModS, -4);
}

// A phase of integrated intensities takes no shifts: ticked, they are
// refused with the reason and nothing is stored.
TEST_F(Hkl_Shift_Page, APhaseOfIntegratedIntensitiesTakesNoShifts) {
  Open();
  qd::Phase_Pat(1, 1).Irf = 4;
  std::vector<sc::Act> acts = {sc::Tick(pg::Id_Shifts_In_Use)};
  // The shifts and the axis 0 0 1 are filled in completely, so that no undefined cell can be the
  // cause of the refusal and the phase's Irf is the only one left.
  for (int k = 0; k < 3; ++k) acts.push_back(sc::Type_Cell(pg::Grid_Shifts, 2 * k + 1, 1, "0.01"));
  for (int k = 1; k <= 3; ++k) acts.push_back(sc::Type_Cell(pg::Grid_Shift_Axis, k, 1, k == 3 ? "1" : "0"));
  acts.push_back(sc::Press(pg::Id_OK));
  acts.push_back(sc::Answer_Box(kit::Button::OK));
  acts.push_back(sc::Press(pg::Id_Cancel));
  sc::Start(acts);
  pg::Edit_HKL_Shifts(1, 1);
  EXPECT_EQ(Boxes(), std::vector<std::string>{
                         "Phase 1 gives integrated intensities: its reflections take no hkl shifts"});
  EXPECT_EQ(qd::Phase(1).Sol, 0);
  EXPECT_FLOAT_EQ(qd::Phase_Value(1, qd::Ph_Shift1, 1), 0.0f);
}

// No document is opened: the labels depend only on the class number given. The general page has to
// be the selected dialog before Set_Shift_Labels is called.
TEST_F(Hkl_Shift_Page, ClassesHeadTheGeneralGrid) {
  kit::WDialogLoad(pg::Dlg_Hkl_Shifts);
  kit::WDialogSelect(pg::Page_Shift_General);
  auto heads = [] {
    const kit::model::Grid& g =
        kit::model::Find_Dialog(pg::Page_Shift_General)->Find(pg::Grid_Shift_General)->grid;
    std::vector<std::string> h;
    // Every second column is a value column; the code columns between them are skipped.
    for (std::size_t c = 0; c < g.columns.size(); c += 2) h.push_back(g.columns[c].header);
    return h;
  };
  pg::Set_Shift_Labels(101);
  const std::vector<std::string> triclinic = heads();
  ASSERT_EQ(triclinic.size(), 21u);
  EXPECT_EQ(triclinic[15], "D4_310");
  EXPECT_EQ(triclinic[16], "D4_301");
  pg::Set_Shift_Labels(104);
  EXPECT_EQ(heads(), (std::vector<std::string>{"D2_200", "D2_002", "D4_400", "D4_004", "D4_220", "D4_202"}));
  // A number without a class still leaves six value columns, as many as 104 gave just before. Only
  // the count is checked here.
  pg::Set_Shift_Labels(7);  // no class
  EXPECT_EQ(heads().size(), 6u);
  // The general page is still selected, so the whole dialog is selected again before it is
  // unloaded.
  kit::WDialogSelect(pg::Dlg_Hkl_Shifts);
  kit::WDialogUnload();
}

}  // namespace
