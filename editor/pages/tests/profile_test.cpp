// The profile parameters page on the PbSO4 document.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/pages/frame.hpp"
#include "editor/pages/ids.hpp"
#include "editor/pages/internal.hpp"
#include "editor/pages/pages.hpp"
#include "editor/pages/testing/page_fixture.hpp"
#include "platform/kit/model.hpp"
#include "platform/kit/scripted.hpp"
#include "qd/run_state/param_slots.hpp"
#include "qd/run_state/run_state.hpp"

namespace {

namespace pg = editor::pages;
namespace sc = kit::scripted;
using Profile_Page = editor::testing::Page_Test;

// Value and code columns alternate, so a grid of 8 columns gives four titles and one of 18 gives
// nine.
std::vector<std::string> Value_Titles(const kit::model::Grid& g) {
  std::vector<std::string> t;
  for (std::size_t c = 0; c < g.columns.size(); c += 2) t.push_back(g.columns[c].header);
  return t;
}

// Looks at row 1 alone and returns column numbers from 1, as Cell_Enabled takes them.
std::vector<int> Disabled_Columns(const kit::model::Grid& g) {
  std::vector<int> d;
  for (int c = 1; c <= static_cast<int>(g.columns.size()); ++c)
    if (!g.Cell_Enabled(c, 1)) d.push_back(c);
  return d;
}

TEST_F(Profile_Page, LayoutFollowsTheUnitAndTheProfileFunction) {
  Open();
  struct Case {
    int unit, npr;
    std::size_t fwhm_columns;
    std::vector<std::string> shape;
    // A blank title switches off its value and its code together: with the fourth title empty,
    // columns 7 and 8 are disabled.
    std::vector<int> shape_disabled;
    const char* fourth_asym;
  } cases[] = {
      {0, 0, 8, {"", "", "", ""}, {1, 2, 3, 4, 5, 6, 7, 8}, "Asym4"},
      {0, 5, 8, {"Eta_0", "X", "", ""}, {5, 6, 7, 8}, "Asym4"},
      {0, 7, 8, {"X", "Y", "SZ", ""}, {7, 8}, "Asym4"},
      {0, 11, 18, {"Eta_0l", "X_l", "Eta_0r", "X_r "}, {}, "Asym4"},
      {1, 9, 18, {"Extinc", "Abs1", "Abs2", ""}, {7, 8}, "Beta1"},
      {1, 13, 18, {"Extinc", "Abs1", "Abs2", ""}, {7, 8}, "kappa"},
      // Energy patterns take the time-of-flight layout, whose cells exist.
      {2, 7, 18, {"Extinc", "Abs1", "Abs2", ""}, {7, 8}, "Beta1"},
  };
  // Unit and profile function are set before opening, since the layout is checked as the page
  // first shows it. The OK at the end of each pass finishes the page before the next case opens it
  // again.
  for (const Case& c : cases) {
    qd::Pcr_Pat(1).IXUNIT = c.unit;
    qd::Phase_Pat(1, 1).Npr = c.npr;
    pg::detail::Open_Profile_Params(1, 1);
    const kit::model::Grid& fwhm = Grid_Of(pg::Page_Fwhm, pg::Grid_Fwhm);
    const kit::model::Grid& shape = Grid_Of(pg::Page_Fwhm, pg::Grid_Shape);
    EXPECT_EQ(fwhm.columns.size(), c.fwhm_columns) << c.unit << " " << c.npr;
    EXPECT_EQ(Value_Titles(shape), c.shape) << c.unit << " " << c.npr;
    EXPECT_EQ(Disabled_Columns(shape), c.shape_disabled) << c.unit << " " << c.npr;
    EXPECT_EQ(Value_Titles(Grid_Of(pg::Page_Asym, pg::Grid_Asym))[3], c.fourth_asym);
    if (c.unit != 0) {
      EXPECT_EQ(Value_Titles(fwhm)[0], "Sig_2");
      EXPECT_EQ(kit::model::Find_Dialog(pg::Page_Asym)->title, "Exponential Decay Parameters");
    }
    // An unchanged page passes OK.
    ASSERT_FALSE(pg::detail::Profile_Params_Message(kit::Message{kit::Push_Button, pg::Id_OK}))
        << c.unit << " " << c.npr << ": " << (Boxes().empty() ? "" : Boxes().back());
  }
  // The boxes are checked once after the loop, so a message from any of the seven cases would show
  // up here.
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(Profile_Page, OpensWithTheStoredValuesAndStoresOnOk) {
  Open();
  pg::detail::Open_Profile_Params(1, 1);
  const kit::model::Dialog* d = kit::model::Find_Dialog(pg::Dlg_Profile);
  EXPECT_EQ(d->title, "Profile Parameters: Phase  1   Pattern 1 ");
  const kit::model::Grid& cell = Grid_Of(pg::Dlg_Profile, pg::Grid_Cell);
  EXPECT_EQ(cell.At(1, 1).text, "   8.482000");
  EXPECT_EQ(cell.At(1, 1).foreground, pg::Blue);
  // The tabs are dialogs of their own, so the main dialog is selected first to make the unload
  // apply to the whole page.
  kit::WDialogSelect(pg::Dlg_Profile);
  kit::WDialogUnload();

  // Nobody types in the scale cell, so OK must give back the value it had before the page was
  // shown.
  const float scale = qd::Phase_Value(1, qd::Ph_Scale, 1);
  // The asymmetry grid is on the second tab, which is chosen before its cell is ticked. Column 2
  // is the code of the first value, and a tick on an unrefined one stores 1.
  sc::Start({sc::Type_Cell(pg::Grid_Cell, 1, 1, "8.5"), sc::Choose(pg::Tab_Profile, 2),
             sc::Tick_Cell(pg::Grid_Asym, 2, 1, true), sc::Press(pg::Id_OK)});
  pg::Edit_Profile_Params(1, 1);
  EXPECT_TRUE(Boxes().empty());
  EXPECT_FLOAT_EQ(qd::Phase_Pat(1, 1).Cell_Constants[0], 8.5f);
  EXPECT_FLOAT_EQ(qd::Phase_Code(1, qd::Ph_Asy1, 1), 1.0f);
  EXPECT_FLOAT_EQ(qd::Phase_Value(1, qd::Ph_Scale, 1), scale);
}

// Each group has its message; a failed OK stores nothing, the earlier
// groups included.
TEST_F(Profile_Page, AnEmptyCellShowsItsGroupsMessageAndStoresNothing) {
  // The document is opened once for all cases. That works only because a refused OK leaves it
  // unchanged for the next one.
  Open();
  struct Case {
    std::vector<sc::Act> acts;
    const char* message;
  } cases[] = {
      {{sc::Type_Cell(pg::Grid_Factors, 3, 1, "")}, "Undefine Scale or Overall Displacement parameters"},
      {{sc::Type_Cell(pg::Grid_Cell, 11, 1, "x")}, "Undefine Cell parameters"},
      {{sc::Type_Cell(pg::Grid_Fwhm, 5, 1, "")}, "Some fields are undefined (1)"},
      {{sc::Choose(pg::Tab_Profile, 2), sc::Type_Cell(pg::Grid_Asym, 1, 1, "")},
       "Some fields are undefined (2)"},
      {{sc::Choose(pg::Tab_Profile, 3), sc::Type_Cell(pg::Grid_Axes, 2, 1, "")},
       "Some fields are undefined (3)"},
  };
  for (Case& c : cases) {
    // Clears what the case before left behind, so that the box list compared below holds this
    // case's message alone.
    kit::headless::Reset();
    // A valid new scale is typed in every case. If groups were stored one by one as they passed,
    // the 0.5 would already be in the document when a later group, such as the axes on tab 3,
    // failed.
    std::vector<sc::Act> acts = {sc::Type_Cell(pg::Grid_Factors, 1, 1, "0.5")};
    acts.insert(acts.end(), c.acts.begin(), c.acts.end());
    acts.push_back(sc::Press(pg::Id_OK));
    // The refused OK leaves the page open, so Cancel is what ends it.
    acts.push_back(sc::Press(pg::Id_Cancel));
    sc::Start(acts);
    pg::Edit_Profile_Params(1, 1);
    EXPECT_EQ(Boxes(), std::vector<std::string>{c.message});
    EXPECT_NE(qd::Phase_Value(1, qd::Ph_Scale, 1), 0.5f) << c.message;
  }
}

// With three axes, rows 1 to 3 are in use, but the last of them lacks column 7; row 4 is off.
// Raising the number to four moves this edge down by one row.
TEST_F(Profile_Page, MultiAxialOrientationEnablesTheRowsOfItsAxes) {
  Open();
  qd::Pcr_Pat(1).NORI = 2;
  qd::Phase_Pat(1, 1).naxes = 3;
  pg::detail::Open_Profile_Params(1, 1);
  const kit::model::Grid& axes = Grid_Of(pg::Page_Pref, pg::Grid_Axes);
  EXPECT_TRUE(axes.Cell_Enabled(6, 3));
  EXPECT_FALSE(axes.Cell_Enabled(7, 3));
  EXPECT_TRUE(axes.Cell_Enabled(7, 2));
  EXPECT_FALSE(axes.Cell_Enabled(1, 4));
  kit::WDialogSelect(pg::Page_Pref);
  // Putting the number in the field doesn't by itself tell the page, so the test passes on the
  // field's change message. Page_Pref is selected first because the field belongs to that tab.
  kit::WDialogPutInteger(pg::Id_Axes, 4);
  pg::detail::Profile_Params_Message(
      kit::Message{kit::Field_Changed, pg::Id_Axes, pg::Id_Axes, 0, 0, pg::Page_Pref});
  // Row 3 is no longer the last and gains column 7, while row 4 opens up to column 6 and row 5
  // stays off. The grid reference from before the change is still used, so the page must alter the
  // grid in place.
  EXPECT_TRUE(axes.Cell_Enabled(7, 3));
  EXPECT_FALSE(axes.Cell_Enabled(7, 4));
  EXPECT_TRUE(axes.Cell_Enabled(6, 4));
  EXPECT_FALSE(axes.Cell_Enabled(1, 5));
  kit::WDialogSelect(pg::Dlg_Profile);
  kit::WDialogUnload();
}

}  // namespace
