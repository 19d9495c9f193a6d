// The rigid-block atoms page on the TLS sulphate example: the label walk
// that gives each block its atoms, the atoms rebuilt on OK (free atoms
// first, block atoms labelled by name and number), the Z-matrix layout and
// the names and labels refused.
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

// The tests run the page in two ways: some open it and read its grids, others script the acts of a
// user and then read the atoms of phase 1 from the run state. Grid() gives the first view and
// Labels() the second, so a test can tell what is shown from what OK has stored.
class Rigid_Page : public editor::testing::Page_Test {
 protected:
  // The control file and its data file are copied to the test's own folder, since the tests go on
  // to change what is loaded. copy_file throws when the target exists, so this is called once per
  // folder. The two counts are the ground for the atom offsets used below: Pb at First_Atom(1),
  // S1-S4 at the next four.
  void Open_Tls() {
    for (const char* f : {"tls_so4.pcr", "tls_so4.dat"})
      fs::copy_file(root_ / "examples/rigid_body" / f, dir_ / f);
    Open("tls_so4.pcr");
    ASSERT_EQ(qd::Phase(1).Jbt, 4);
    ASSERT_EQ(qd::Phase(1).Nat, 5);  // Pb, then the block S1-S4
  }
  // Reads the dialog's model, so the page must be open. Cells are then addressed as At(column,
  // row), both from 1.
  static kit::model::Grid& Grid(int grid) { return Grid_Of(pg::Dlg_Atoms_Rigid, grid); }
  static std::vector<std::string> Labels() {
    std::vector<std::string> out;
    for (int i = 0; i < qd::Phase(1).Nat; ++i) out.push_back(qd::Atom(qd::First_Atom(1) + i).Atom_Label);
    return out;
  }
};

TEST_F(Rigid_Page, BlocksHoldTheAtomsTheirLabelWalkGivesThem) {
  Open_Tls();
  pg::detail::Open_Atoms_Rigid(1);
  EXPECT_EQ(Grid(pg::Grid_Free_Atoms).rows, 1);
  EXPECT_EQ(Grid(pg::Grid_Free_Atoms).At(1, 1).text, "Pb");
  kit::model::Grid& blocks = Grid(pg::Grid_Blocks);
  ASSERT_EQ(blocks.rows, 1);
  EXPECT_EQ(blocks.At(1, 1).text, "S");
  EXPECT_EQ(blocks.At(2, 1).text, "4");
  EXPECT_EQ(blocks.At(3, 1).text, "   0.06300");  // the centre's x, refined alone
  EXPECT_EQ(blocks.At(3, 1).foreground, pg::Blue);
  EXPECT_EQ(blocks.row_labels[0], "#1");
  kit::model::Grid& members = Grid(pg::Grid_Block_Atoms);
  ASSERT_EQ(members.rows, 4);
  EXPECT_EQ(members.At(1, 2).text, "O");
  EXPECT_EQ(members.At(2, 2).text, "   1.45329");
  // The page is closed before the labels change, and the grids are looked up again after the next
  // opening; the references above belong to the closed dialog.
  kit::WDialogUnload();

  // C1 C2 C3 OC H10: H10 goes on with block C, OC (which holds the name's
  // letter) is free.
  const char* labels[5] = {"C1", "C2", "C3", "OC", "H10"};
  // Written straight into the run state, with the count of five atoms unchanged. The block then
  // has 4 members although OC stands between C3 and H10.
  for (int i = 0; i < 5; ++i) qd::Atom(qd::First_Atom(1) + i).Atom_Label = labels[i];
  // The type H marks the last atom, so that row 4 of the block's grid can be recognised as H10.
  qd::Atom(qd::First_Atom(1) + 4).Atom_Type = "H";
  pg::detail::Open_Atoms_Rigid(1);
  EXPECT_EQ(Grid(pg::Grid_Free_Atoms).rows, 1);
  EXPECT_EQ(Grid(pg::Grid_Free_Atoms).At(1, 1).text, "OC");
  EXPECT_EQ(Grid(pg::Grid_Blocks).At(1, 1).text, "C");
  EXPECT_EQ(Grid(pg::Grid_Blocks).At(2, 1).text, "4");
  ASSERT_EQ(Grid(pg::Grid_Block_Atoms).rows, 4);
  EXPECT_EQ(Grid(pg::Grid_Block_Atoms).At(1, 4).text, "H");
  kit::WDialogUnload();

  // All free: the block area disabled, its spin included.
  for (int i = 0; i < 5; ++i) qd::Atom(qd::First_Atom(1) + i).Atom_Label = "O";
  // A label without any digit makes a free atom, even when all five are the same.
  pg::detail::Open_Atoms_Rigid(1);
  EXPECT_EQ(Grid(pg::Grid_Free_Atoms).rows, 5);
  for (int f : {pg::Id_Block_Count, pg::Grid_Blocks, pg::Id_Z_Matrix, pg::Grid_Block_Atoms})
    EXPECT_EQ(kit::WInfoField(f), kit::Field_Disabled) << f;
  kit::WDialogUnload();
}

TEST_F(Rigid_Page, OkRebuildsTheAtomsFreeFirstAndBlocksByName) {
  Open_Tls();
  const int first = qd::First_Atom(1);
  // Cancel after a new block count changes nothing.
  sc::Start({sc::Type_Cell(pg::Grid_Blocks, 2, 1, "2"), sc::Press(pg::Id_Cancel)});
  pg::Edit_Atoms_Rigid_Blocks(1);
  EXPECT_EQ(Labels(), (std::vector<std::string>{"Pb", "S1", "S2", "S3", "S4"}));

  // The centre moved, one distance changed, a fifth atom added to the
  // block, and the block renamed.
  sc::Start({sc::Type_Cell(pg::Grid_Blocks, 3, 1, "0.07"), sc::Type_Cell(pg::Grid_Blocks, 1, 1, "Su"),
             sc::Type_Cell(pg::Grid_Block_Atoms, 2, 2, "1.5"), sc::Type_Cell(pg::Grid_Blocks, 2, 1, "5"),
             sc::Type_Cell(pg::Grid_Block_Atoms, 1, 5, "O"), sc::Type_Cell(pg::Grid_Block_Atoms, 2, 5, "1.4"),
             sc::Type_Cell(pg::Grid_Block_Atoms, 4, 5, "90"), sc::Type_Cell(pg::Grid_Block_Atoms, 6, 5, "0"),
             sc::Type_Cell(pg::Grid_Block_Atoms, 8, 5, "0.5"),
             sc::Type_Cell(pg::Grid_Block_Atoms, 10, 5, "0.25"), sc::Press(pg::Id_OK)});
  // The acts run in the order given: the atom count goes from 4 to 5 before any cell of row 5 is
  // typed, because that row comes with the new count.
  pg::Edit_Atoms_Rigid_Blocks(1);
  EXPECT_EQ(Boxes(), std::vector<std::string>{});
  EXPECT_EQ(Labels(), (std::vector<std::string>{"Pb", "Su1", "Su2", "Su3", "Su4", "Su5"}));
  // Pb stays at first, so block row i is atom first + i. The centre is typed once, in the block's
  // row, and must reach all five atoms with its code, the added one included.
  for (int i = 1; i <= 5; ++i) {
    EXPECT_FLOAT_EQ(qd::Atom(first + i).Value[11], 0.07f) << i;
    EXPECT_FLOAT_EQ(qd::Atom(first + i).Code[11], 11.0f) << i;
  }
  // Column 2 of a block row is stored in Value[8] and column 10 in Value[4]: 1.5 from row 2, 0.25
  // from row 5.
  EXPECT_FLOAT_EQ(qd::Atom(first + 2).Value[8], 1.5f);
  EXPECT_FLOAT_EQ(qd::Atom(first + 5).Value[4], 0.25f);
  EXPECT_EQ(qd::Atom(first + 5).Atom_Type, "O");
}

TEST_F(Rigid_Page, ZMatrixLayoutKeepsTheStoredBAndOccupancy) {
  Open_Tls();
  const int first = qd::First_Atom(1);
  // Set before the page opens and never typed, so finding 0.3 after OK shows that the stored value
  // was carried through.
  qd::Atom(first + 2).Value[4] = 0.3f;  // S2's occupancy
  sc::Start({sc::Tick(pg::Id_Z_Matrix), sc::Type_Cell(pg::Grid_Block_Atoms, 2, 2, "1.46"),
             sc::Press(pg::Id_Refine_Biso), sc::Press(pg::Id_OK)});
  pg::detail::Open_Atoms_Rigid(1);
  kit::model::Grid& members = Grid(pg::Grid_Block_Atoms);
  // The message loop is run here instead of through Edit_Atoms_Rigid_Blocks, so that the grid can
  // be examined between the scripted acts. It ends when the handler returns false.
  while (pg::detail::Atoms_Rigid_Message(kit::WMessage())) {
    // Ten columns tell the Z-matrix layout from the usual one.
    if (members.columns.size() == 10) {
      EXPECT_EQ(members.columns[1].header, "Distance");
      EXPECT_EQ(members.columns[7].header, "N1");
      // The columns vector counts from 0, so index 7 is column 8. State 1 is an enabled column; N1
      // must not be one.
      EXPECT_NE(members.column_states[7], 1);
      EXPECT_EQ(members.At(2, 2).foreground, pg::Black);  // Refine B_iso leaves the distances
    }
  }
  EXPECT_EQ(Boxes(), std::vector<std::string>{});
  // The distance goes to the same slot as in the usual layout.
  EXPECT_FLOAT_EQ(qd::Atom(first + 2).Value[8], 1.46f);
  EXPECT_FLOAT_EQ(qd::Atom(first + 2).Value[4], 0.3f);
  EXPECT_FLOAT_EQ(qd::Atom(first + 2).Value[3], 0.0f);
}

TEST_F(Rigid_Page, NamesAndLabelsThatWouldNotReadBackAreRefused) {
  Open_Tls();
  // One text typed in row 1 of a grid, and the whole text of the box that OK must then show.
  struct Case {
    int grid, column;
    const char* text;
    const char* box;
  };
  // The first three would give labels that read back differently: "Abc" is three characters long,
  // "" has none, and Pb2 carries a digit. The last two are an empty cell and a text where a number
  // belongs. Texts are compared in full, so rewording a message in the page means changing it here
  // too.
  const Case cases[] = {
      {pg::Grid_Blocks, 1, "Abc",
       "Block #1: the name \"Abc\" followed by the atom numbers does not read back as a rigid block (one or "
       "two characters, the second no digit 1-9)"},
      {pg::Grid_Blocks, 1, "",
       "Block #1: the name \"\" followed by the atom numbers does not read back as a "
       "rigid block (one or two characters, the second no digit 1-9)"},
      {pg::Grid_Free_Atoms, 1, "Pb2",
       "The free atom Pb2 has a digit 1-9 in its label: it would be read as an atom of a rigid block"},
      {pg::Grid_Block_Atoms, 4, "", "Some Cells are undefined in ridig blocks area"},
      {pg::Grid_Free_Atoms, 3, "x", "Some Cells are undefined in free atoms area"},
  };
  // Cancel ends each case, so the next one starts again from the stored atoms.
  for (const Case& c : cases) {
    // Boxes() keeps the boxes of the earlier cases, so only the growth by one is counted.
    const std::size_t before = Boxes().size();
    sc::Start({sc::Type_Cell(c.grid, c.column, 1, c.text), sc::Press(pg::Id_OK),
               sc::Answer_Box(kit::Button::OK), sc::Press(pg::Id_Cancel)});
    pg::Edit_Atoms_Rigid_Blocks(1);
    // Fatal on purpose: back() on an empty list would be undefined.
    ASSERT_EQ(Boxes().size(), before + 1) << c.text;
    EXPECT_EQ(Boxes().back(), c.box);
    EXPECT_EQ(Labels(), (std::vector<std::string>{"Pb", "S1", "S2", "S3", "S4"}));
  }
}

}  // namespace
