// The magnetic atoms page on MnO's magnetic phase: moments coloured by
// their shared codes, an edited moment stored, and the layouts by Jbt and
// Isy.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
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

class Magnetic_Page : public editor::testing::Page_Test {
 protected:
  // The example is copied into the test's own folder and opened there, so saving never touches the
  // original. The tests address the magnetic phase as number 2, which the Jbt check confirms.
  void Open_MnO() {
    for (const char* f : {"mno.pcr", "mno.dat"}) fs::copy_file(root_ / "examples/mno_magnetic" / f, dir_ / f);
    Open("mno.pcr");
    ASSERT_EQ(qd::Phase(2).Jbt, 1);
  }
};

// Three rounds on one document: the page opened and only looked at, then edited and stored, then
// refused. The last round therefore starts from the 2.5 stored by the second.
TEST_F(Magnetic_Page, MomentsShowTheirSharedCodesAndAnEditIsStored) {
  Open_MnO();
  const int mn1 = qd::First_Atom(2);
  pg::detail::Open_Atoms_Magnetic(2);
  kit::model::Grid& atoms = Grid_Of(pg::Dlg_Atoms_Magnetic, pg::Grid_Mag_Atoms);
  kit::model::Grid& moments = Grid_Of(pg::Dlg_Atoms_Magnetic, pg::Grid_Mag_Moments);
  ASSERT_EQ(atoms.rows, 8);
  // At takes the column first and then the row, both from 1, while columns[] counts from 0:
  // columns[0] is the head of column 1.
  EXPECT_EQ(atoms.At(1, 1).text, "Mn1");
  EXPECT_EQ(atoms.At(3, 1).text, "1");
  EXPECT_EQ(atoms.At(5, 1).foreground, pg::Black);  // x fixed
  // Codes 51, 51, -52 of Mn1 and -51, -51, 52 of Mn2: one shared number each.
  EXPECT_EQ(moments.At(1, 1).foreground, pg::Red);
  // Column 5 is the third value column, after 1 and 3. Its code is negative, but the sign doesn't
  // matter for the colour: the number behind it is shared, so it is red.
  EXPECT_EQ(moments.At(5, 1).foreground, pg::Red);
  EXPECT_EQ(moments.At(1, 1).text, "   1.87794");
  EXPECT_EQ(moments.columns[0].header, "Rx");
  kit::WDialogUnload();

  // Only the value cell is typed and its tick in column 2 is left alone, so the code must still be
  // 51 after OK.
  sc::Start({sc::Type_Cell(pg::Grid_Mag_Moments, 1, 1, "2.5"), sc::Type_Cell(pg::Grid_Mag_Atoms, 4, 2, "1"),
             sc::Press(pg::Id_OK)});
  pg::Edit_Atoms_Magnetic_Basis(2);
  EXPECT_EQ(Boxes(), std::vector<std::string>{});
  EXPECT_FLOAT_EQ(qd::Atom(mn1).Value[5], 2.5f);
  EXPECT_FLOAT_EQ(qd::Atom(mn1).Code[5], 51.0f);
  // Row r of the page is atom mn1 + r - 1, so row 2 is stored in mn1 + 1.
  EXPECT_EQ(qd::Atom(mn1 + 1).Vek, 1);
  EXPECT_EQ(qd::Atom(mn1 + 1).Atom_Label, "Mn2");
  // A value left as the page showed it keeps the digits it had past the
  // five shown.
  EXPECT_FLOAT_EQ(qd::Atom(mn1 + 1).Value[5], -1.877942f);
  // An empty cell: the message, and nothing stored.
  sc::Start({sc::Type_Cell(pg::Grid_Mag_Atoms, 5, 3, ""), sc::Type_Cell(pg::Grid_Mag_Moments, 1, 1, "3"),
             sc::Press(pg::Id_OK), sc::Answer_Box(kit::Button::OK), sc::Press(pg::Id_Cancel)});
  // The empty cell is in the atoms grid and the typed 3 in the moments grid. The moment staying at
  // 2.5 shows that a fault in one grid keeps the other from being stored too.
  pg::Edit_Atoms_Magnetic_Basis(2);
  EXPECT_EQ(Boxes(), std::vector<std::string>{"Some Cells are undefined"});
  EXPECT_FLOAT_EQ(qd::Atom(mn1).Value[5], 2.5f);
}

// One moment edited on the page and saved: the file changes in that atom's
// line alone.
TEST_F(Magnetic_Page, AnEditedMomentChangesItsOwnLineOnSave) {
  Open_MnO();
  sc::Start({sc::Type_Cell(pg::Grid_Mag_Moments, 1, 1, "2.5"), sc::Press(pg::Id_OK)});
  pg::Edit_Atoms_Magnetic_Basis(2);
  std::string error;
  ASSERT_TRUE(editor::document::Save_Document((dir_ / "saved.pcr").string(), error)) << error;
  const auto lines = [](const fs::path& file) {
    std::ifstream in(file);
    std::vector<std::string> out;
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
  };
  // The document is saved under a new name, which leaves mno.pcr as the text to compare with.
  const std::vector<std::string> before = lines(dir_ / "mno.pcr"), after = lines(dir_ / "saved.pcr");
  // The loop below uses one index for both lists, so their lengths must agree before it starts.
  ASSERT_EQ(before.size(), after.size());
  std::vector<std::string> changed;
  for (std::size_t i = 0; i < before.size(); ++i)
    if (before[i] != after[i]) changed.push_back(after[i]);
  ASSERT_EQ(changed.size(), 1u) << ::testing::PrintToString(changed);
  // rfind with position 0 tests only the start of the line. The blank after Mn1 keeps out a longer
  // label such as Mn10.
  EXPECT_EQ(changed[0].rfind("Mn1 ", 0), 0u) << changed[0];
  EXPECT_NE(changed[0].find("2.5"), std::string::npos) << changed[0];
}

TEST_F(Magnetic_Page, LayoutsByJbtAndIsy) {
  Open_MnO();
  struct Case {
    int jbt, isy;
    const char* moment_head;  // first value column of grid 1358
    // Heads of the first four value columns, 1, 3, 5 and 7; a blank means the fourth pair is not
    // used.
    const char* other_heads[4];
    bool moments_enabled;
    bool seventh_enabled;  // column 7 of grid 1272
  };
  // Only Isy -2 turns the moments grid off and gives the other grid its fourth value column; the
  // sign of Jbt just changes the head of the moments.
  const Case cases[] = {{1, -1, "Rx", {"B11", "B22", "B33", " "}, true, false},
                        {-1, 0, "Re[M]", {"B11", "B22", "B33", " "}, true, false},
                        {1, -2, "Rx", {"C1", "C2", "C3", "C4"}, false, true}};
  // Jbt and Isy are set before the page is opened, and the page is unloaded at the end of each
  // pass, so every case is laid out from the start.
  for (const Case& c : cases) {
    qd::Phase(2).Jbt = c.jbt;
    qd::Phase(2).Isy = c.isy;
    pg::detail::Open_Atoms_Magnetic(2);
    kit::model::Dialog* d = kit::model::Find_Dialog(pg::Dlg_Atoms_Magnetic);
    const kit::model::Grid& other = Grid_Of(pg::Dlg_Atoms_Magnetic, pg::Grid_Mag_Other);
    EXPECT_EQ(Grid_Of(pg::Dlg_Atoms_Magnetic, pg::Grid_Mag_Moments).columns[0].header, c.moment_head)
        << c.isy;
    for (int k = 0; k < 4; ++k)
      EXPECT_EQ(other.columns[static_cast<std::size_t>(2 * k)].header, c.other_heads[k]);
    EXPECT_EQ(kit::WInfoField(pg::Grid_Mag_Moments) == kit::Field_Enabled, c.moments_enabled) << c.isy;
    // column_states counts from 0, so index 6 is column 7, the one under the fourth head.
    EXPECT_EQ(other.column_states[6] == 1, c.seventh_enabled) << c.isy;
    if (c.isy == -2) {
      EXPECT_EQ(d->Find(pg::Label_Mag_Other)->text, "Basis Functions Coefficients");
      EXPECT_EQ(other.columns[18].header, "MPhase");
    }
    kit::WDialogUnload();
  }
}

}  // namespace
