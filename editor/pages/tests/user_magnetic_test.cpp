// The atoms page of user magnetic models, on MnO's magnetic phase given
// Jbt 5: the moment parameters in their own grid, an edit stored, an empty
// cell keeping the page open, and the count lowered and raised.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "editor/pages/frame.hpp"
#include "editor/pages/ids.hpp"
#include "editor/pages/internal.hpp"
#include "editor/pages/pages.hpp"
#include "editor/pages/testing/page_fixture.hpp"
#include "platform/kit/model.hpp"
#include "platform/kit/scripted.hpp"
#include "qd/run_state/run_state.hpp"

namespace {

namespace pg = editor::pages;
namespace sc = kit::scripted;
namespace fs = std::filesystem;

class User_Magnetic_Page : public editor::testing::Page_Test {
 protected:
  void Open_MnO() {
    for (const char* f : {"mno.pcr", "mno.dat"}) fs::copy_file(root_ / "examples/mno_magnetic" / f, dir_ / f);
    Open("mno.pcr");
    qd::Phase(2).Jbt = 5;
  }
  static kit::model::Grid& Grid(int grid) { return Grid_Of(pg::Dlg_Atoms_User_Magnetic, grid); }
};

TEST_F(User_Magnetic_Page, MomentParametersAreEditedBesideThePositions) {
  Open_MnO();
  const int mn1 = qd::First_Atom(2);
  pg::detail::Open_Atoms_User_Magnetic(2);
  ASSERT_EQ(Grid(pg::Grid_User_Atoms).rows, 8);
  ASSERT_EQ(Grid(pg::Grid_User_Moments).rows, 8);
  EXPECT_EQ(Grid(pg::Grid_User_Atoms).At(1, 2).text, "Mn2");
  EXPECT_EQ(Grid(pg::Grid_User_Moments).At(1, 1).text, "   1.87794");  // slot 6
  EXPECT_EQ(Grid(pg::Grid_User_Moments).At(1, 1).foreground, pg::Red);
  EXPECT_EQ(Grid(pg::Grid_User_Moments).row_labels[7], "Atom #  8");
  kit::WDialogUnload();

  // An empty "Cone (Theta)": the message once, the page open, nothing
  // stored; typed in, OK stores it with the rest.
  sc::Start({sc::Type_Cell(pg::Grid_User_Moments, 9, 2, ""),
             sc::Type_Cell(pg::Grid_User_Moments, 3, 1, "0.5"), sc::Press(pg::Id_OK),
             sc::Answer_Box(kit::Button::OK), sc::Type_Cell(pg::Grid_User_Moments, 9, 2, "30"),
             sc::Press(pg::Id_Refine_Biso), sc::Press(pg::Id_OK)});
  pg::Edit_Atoms_Jbt5(2);
  EXPECT_EQ(Boxes(), std::vector<std::string>{"Some Cells are undefined"});
  EXPECT_FLOAT_EQ(qd::Atom(mn1 + 1).Value[9], 30.0f);
  EXPECT_FLOAT_EQ(qd::Atom(mn1).Value[6], 0.5f);
  EXPECT_FLOAT_EQ(qd::Atom(mn1).Code[3], 1.0f);  // B refined
  EXPECT_FLOAT_EQ(qd::Atom(mn1).Code[5], 51.0f);

  // Lowered to 3, OK keeps the first three atoms; from 0 to 1 the grids
  // come back with one empty row.
  sc::Start({sc::Type(pg::Id_Atom_Count, "3"), sc::Press(pg::Id_OK)});
  pg::Edit_Atoms_Jbt5(2);
  EXPECT_EQ(qd::Phase(2).Nat, 3);
  qd::Phase(2).Nat = 0;
  pg::detail::Open_Atoms_User_Magnetic(2);
  EXPECT_EQ(kit::WInfoField(pg::Grid_User_Moments), kit::Field_Disabled);
  sc::Start({sc::Type(pg::Id_Atom_Count, "1")});
  pg::detail::Atoms_User_Magnetic_Message(kit::WMessage());
  EXPECT_EQ(kit::WInfoField(pg::Grid_User_Moments), kit::Field_Enabled);
  EXPECT_EQ(Grid(pg::Grid_User_Moments).rows, 1);
  EXPECT_EQ(Grid(pg::Grid_User_Moments).At(1, 1).text, "");
  kit::WDialogUnload();
}

}  // namespace
