// The nuclear atoms page and the instrumental page on the PbSO4 document,
// on the scripted view.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/document/document.hpp"
#include "editor/pages/frame.hpp"
#include "editor/pages/ids.hpp"
#include "editor/pages/internal.hpp"
#include "editor/pages/pages.hpp"
#include "editor/pages/testing/page_fixture.hpp"
#include "platform/kit/model.hpp"
#include "platform/kit/scripted.hpp"
#include "qd/run_state/editing.hpp"
#include "qd/run_state/run_state.hpp"

namespace {

namespace pg = editor::pages;
namespace sc = kit::scripted;
using editor::testing::Page_Test;

using Atoms_Page = Page_Test;

// Exercises the nuclear atoms page and the instrumental page in two ways. Some tests open a page
// directly, inspect its dialog model and unload it; others queue a script of user actions, run the
// editing function and then check the run state and the message boxes. A script whose OK is meant
// to be refused goes on to press Cancel, so that the page still closes. Cells are addressed as
// column, then row, both from 1, and a value's tick box is in the column to its right. In the
// atoms grid, columns 3, 5, 7, 9 and 11 hold atom values 1 to 5.
TEST_F(Atoms_Page, OpensWithTheAtomsTheirCodeColoursAndAYellowCount) {
  Open();
  // A code is ten times the parameter number plus a factor: 141 is number 14 with factor 1, and
  // 140.5 is number 14 with factor 0.5. Both are set before opening because the page takes its
  // colours from the run state as it fills.
  qd::Atom_Code(3, 1) = 141.0f;  // O1 x
  qd::Atom_Code(4, 1) = 140.5f;  // O2 x shares number 14: both red
  pg::detail::Open_Atoms_Nuclear(1);
  kit::model::Dialog* d = kit::model::Find_Dialog(pg::Dlg_Atoms_Nuclear);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->title, "Atoms Information: Phase  1  ");
  EXPECT_EQ(d->Find(pg::Id_Atom_Count)->text, "5");
  EXPECT_EQ(d->Find(pg::Id_Atom_Count)->background, pg::Yellow);
  kit::model::Grid& g = Grid_Of(pg::Dlg_Atoms_Nuclear, pg::Grid_Atoms);
  ASSERT_EQ(g.rows, 5);
  EXPECT_EQ(g.row_labels[0], "Atom #  1");
  EXPECT_EQ(g.At(1, 1).text, "Pb");
  EXPECT_EQ(g.At(3, 1).text, "   0.18800");
  // Each case names a value column; the box is looked up one column further. Blue marks a code
  // with a number of its own, red a number shared with another parameter, and black a zero code
  // with an empty box.
  struct Cell {
    int column, row, colour;
    bool ticked;
  } cells[] = {{3, 1, pg::Blue, true},    {5, 1, pg::Black, false}, {9, 1, pg::Blue, true},
               {11, 1, pg::Black, false}, {3, 3, pg::Red, true},    {3, 4, pg::Red, true}};
  for (const Cell& c : cells) {
    EXPECT_EQ(g.At(c.column, c.row).foreground, c.colour) << c.column << "," << c.row;
    EXPECT_EQ(g.At(c.column + 1, c.row).ticked, c.ticked) << c.column << "," << c.row;
  }
  EXPECT_EQ(g.At(13, 1).option, 1);
  // No atom is anisotropic yet, so the grid of betas has nothing to edit.
  EXPECT_EQ(kit::WInfoField(pg::Grid_Aniso), kit::Field_Disabled);
  kit::WDialogUnload();
}

TEST_F(Atoms_Page, OkStoresTheRowsAndABoxTickedBesideCodeZeroGivesOne) {
  Open();
  // Covers four independent edits in one OK: a value typed, a box cleared, a box ticked beside a
  // zero code, and a label changed.
  sc::Start({sc::Type_Cell(pg::Grid_Atoms, 3, 1, "0.19"), sc::Tick_Cell(pg::Grid_Atoms, 10, 1, false),
             sc::Tick_Cell(pg::Grid_Atoms, 6, 2, true), sc::Type_Cell(pg::Grid_Atoms, 1, 2, "S1"),
             sc::Press(pg::Id_OK)});
  pg::Edit_Atoms_Nuclear(1);
  EXPECT_FLOAT_EQ(qd::Atom_Value(1, 1), 0.19f);
  // Only the value was typed, so the code, number 8 with factor 1, must survive.
  EXPECT_FLOAT_EQ(qd::Atom_Code(1, 1), 81.0f);
  // Clearing the box of B sets its code to 0 and leaves its value at 1.4.
  EXPECT_FLOAT_EQ(qd::Atom_Code(1, 4), 0.0f);
  EXPECT_FLOAT_EQ(qd::Atom_Value(1, 4), 1.4f);
  EXPECT_FLOAT_EQ(qd::Atom_Code(2, 2), 1.0f);
  EXPECT_EQ(qd::Atom(2).Atom_Label, "S1");
  // A row that was not edited comes back unchanged.
  EXPECT_EQ(qd::Atom(5).Atom_Label, "O3");
  EXPECT_TRUE(Boxes().empty());
}

// A label or type longer than the file keeps is cut, and the cut said.
TEST_F(Atoms_Page, ALabelLongerThanItsFieldIsCutWithAWord) {
  Open();
  sc::Start({sc::Type_Cell(pg::Grid_Atoms, 1, 2, "Sulfur12"),
             sc::Type_Cell(pg::Grid_Atoms, 2, 2, "S   extra"), sc::Press(pg::Id_OK)});
  pg::Edit_Atoms_Nuclear(1);
  EXPECT_EQ(qd::Atom(2).Atom_Label, "Sulfur");
  // The cut falls within the blanks after the S and the trailing blanks go, which leaves the
  // single letter.
  EXPECT_EQ(qd::Atom(2).Atom_Type, "S");
  const std::vector<std::string> boxes = Boxes();
  // One box for each text cut, the label first and then the type.
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_NE(
      boxes[0].find("The label of atom 2 holds 8 characters: the control file keeps 6, and the label of "
                    "atom 2 is cut after \"Sulfur\""),
      std::string::npos)
      << boxes[0];
  EXPECT_NE(boxes[1].find("type of atom 2 holds 9 characters"), std::string::npos) << boxes[1];
  EXPECT_NE(boxes[1].find("cut after \"S\""), std::string::npos) << boxes[1];
}

// A failed OK shows its message and stores nothing; the page stays open
// (here the script's Cancel closes it).
TEST_F(Atoms_Page, AnUnreadableCellLeavesTheStateAsItWas) {
  Open();
  // The readable 0.3 in row 1 comes before the empty cell in row 4, so a page that stored rows
  // while reading them would be caught here.
  sc::Start({sc::Type_Cell(pg::Grid_Atoms, 3, 1, "0.3"), sc::Type_Cell(pg::Grid_Atoms, 7, 4, ""),
             sc::Press(pg::Id_OK), sc::Press(pg::Id_Cancel)});
  pg::Edit_Atoms_Nuclear(1);
  EXPECT_EQ(Boxes(), std::vector<std::string>{"Some cells are undefined (II)"});
  EXPECT_FLOAT_EQ(qd::Atom_Value(1, 1), 0.188f);
  EXPECT_FLOAT_EQ(qd::Atom_Value(4, 3), 0.543f);
  const std::vector<std::string>& t = sc::Transcript();
  // The script got as far as its Cancel, so the page was still open after the refused OK.
  EXPECT_EQ(t.back(), "press 2");
}

TEST_F(Atoms_Page, ANewCountKeepsTheLaterPhasesAtomsAndPassingTheLimitIsRefused) {
  Open();
  // The copy gives phase 2 its own five atoms, numbers 6 to 10. The label Pb2 marks the first of
  // them so that its move can be followed.
  ASSERT_TRUE(qd::Copy_Phase(1));
  qd::Pcr.NPHASE = 2;
  qd::Atom(6).Atom_Label = "Pb2";
  // All the value columns of the new row are typed, because an empty cell would make OK refuse.
  sc::Start({sc::Type(pg::Id_Atom_Count, "6"), sc::Type_Cell(pg::Grid_Atoms, 1, 6, "N"),
             sc::Type_Cell(pg::Grid_Atoms, 2, 6, "N"), sc::Type_Cell(pg::Grid_Atoms, 3, 6, "0.1"),
             sc::Type_Cell(pg::Grid_Atoms, 5, 6, "0.2"), sc::Type_Cell(pg::Grid_Atoms, 7, 6, "0.3"),
             sc::Type_Cell(pg::Grid_Atoms, 9, 6, "0.5"), sc::Type_Cell(pg::Grid_Atoms, 11, 6, "1"),
             sc::Press(pg::Id_OK)});
  pg::Edit_Atoms_Nuclear(1);
  EXPECT_TRUE(Boxes().empty());
  EXPECT_EQ(qd::Phase(1).Nat, 6);
  EXPECT_EQ(qd::Atom(6).Atom_Label, "N");
  EXPECT_FLOAT_EQ(qd::Atom_Value(6, 3), 0.3f);
  // The sixth atom of phase 1 pushes phase 2 up by one, from 6..10 to 7..11, with its atoms in the
  // same order.
  EXPECT_EQ(qd::First_Atom(2), 7);
  EXPECT_EQ(qd::Atom(7).Atom_Label, "Pb2");
  EXPECT_EQ(qd::Atom(11).Atom_Label, "O3");

  // 826 more atoms in phase 2 leave no room for a seventh in phase 1.
  qd::Phase(2).Nat = 824;
  // Phase 1 holds 6 atoms and phase 2 now claims 824, 830 in all, so the atom added here would be
  // the 831st.
  sc::Start({sc::Type(pg::Id_Atom_Count, "7"), sc::Type_Cell(pg::Grid_Atoms, 1, 7, "N"),
             sc::Type_Cell(pg::Grid_Atoms, 2, 7, "N"), sc::Type_Cell(pg::Grid_Atoms, 3, 7, "0.1"),
             sc::Type_Cell(pg::Grid_Atoms, 5, 7, "0.2"), sc::Type_Cell(pg::Grid_Atoms, 7, 7, "0.3"),
             sc::Type_Cell(pg::Grid_Atoms, 9, 7, "0.5"), sc::Type_Cell(pg::Grid_Atoms, 11, 7, "1"),
             sc::Press(pg::Id_OK), sc::Press(pg::Id_Cancel)});
  pg::Edit_Atoms_Nuclear(1);
  // Boxes accumulate over the test and there were none before, so this one comes from the refused
  // OK. Neither the count nor the first atom of phase 2 may have moved.
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(qd::Phase(1).Nat, 6);
  EXPECT_EQ(qd::Atom(7).Atom_Label, "Pb2");
}

TEST_F(Atoms_Page, AnAnisotropicAtomGetsABetaRowAndNoB) {
  Open();
  // Gives atom 2 a beta and a code before the page opens, to show that making the atom anisotropic
  // brings up stored values and not zeros.
  qd::Atom_Value(2, 13) = 0.002f;
  qd::Atom_Code(2, 13) = 321.0f;
  pg::detail::Open_Atoms_Nuclear(1);
  ASSERT_TRUE(kit::model::Choose_Cell(pg::Dlg_Atoms_Nuclear, pg::Grid_Atoms, 13, 2, 2));
  // Passes the queued message straight to the handler, without the editing loop, so that the open
  // page can be inspected afterwards.
  ASSERT_TRUE(pg::detail::Atoms_Nuclear_Message(kit::WMessagePeek()));
  kit::model::Grid& atoms = Grid_Of(pg::Dlg_Atoms_Nuclear, pg::Grid_Atoms);
  EXPECT_EQ(atoms.At(9, 2).text, "   0.00000");
  EXPECT_FALSE(atoms.Cell_Enabled(9, 2));
  EXPECT_FALSE(atoms.At(10, 2).ticked);
  EXPECT_EQ(kit::WInfoField(pg::Grid_Aniso), kit::Field_Enabled);
  kit::model::Grid& aniso = Grid_Of(pg::Dlg_Atoms_Nuclear, pg::Grid_Aniso);
  EXPECT_EQ(aniso.rows, 1);
  EXPECT_EQ(aniso.columns.size(), 14u);
  // The row is labelled with the atom's own number, although it is the first row of this grid.
  EXPECT_EQ(aniso.row_labels[0], "Atom #  2");
  EXPECT_EQ(aniso.columns[0].header, "B11");
  EXPECT_EQ(aniso.At(1, 1).text, "   0.00200");
  EXPECT_EQ(aniso.At(1, 1).foreground, pg::Blue);
  EXPECT_FALSE(aniso.Cell_Enabled(13, 1));
  kit::WDialogUnload();

  // Through OK: the menu gives N_t 2, B goes to 0 with code 0, the betas
  // are read from the new row.
  sc::Start({sc::Choose_Cell(pg::Grid_Atoms, 13, 2, 2), sc::Select(pg::Grid_Atoms, 1, 1, 1, 1),
             sc::Type_Cell(pg::Grid_Aniso, 3, 1, "0.004"), sc::Press(pg::Id_OK)});
  pg::Edit_Atoms_Nuclear(1);
  EXPECT_TRUE(Boxes().empty());
  EXPECT_EQ(qd::Atom(2).N_t, 2);
  EXPECT_FLOAT_EQ(qd::Atom_Value(2, 4), 0.0f);
  EXPECT_FLOAT_EQ(qd::Atom_Code(2, 4), 0.0f);
  // Only column 3 of the beta row was typed. Column 1 belongs to value 13 and column 3 to value
  // 14, so value 13 and its code stay as set.
  EXPECT_FLOAT_EQ(qd::Atom_Value(2, 13), 0.002f);
  EXPECT_FLOAT_EQ(qd::Atom_Code(2, 13), 321.0f);
  EXPECT_FLOAT_EQ(qd::Atom_Value(2, 14), 0.004f);
}

TEST_F(Atoms_Page, BetasTypedBeforeTheBetaGridRebuildsAreKept) {
  // A second anisotropic atom rebuilds the grid of betas: the beta typed
  // for the first one before that stays on the page and is stored.
  Open();
  // Atoms 2, 3 and 4 change kind in turn, and betas are typed in between, so the values must
  // survive a rebuild more than once.
  sc::Start({sc::Choose_Cell(pg::Grid_Atoms, 13, 2, 2), sc::Select(pg::Grid_Atoms, 1, 1, 1, 1),
             sc::Type_Cell(pg::Grid_Aniso, 3, 1, "0.0041234"), sc::Choose_Cell(pg::Grid_Atoms, 13, 3, 2),
             sc::Select(pg::Grid_Atoms, 1, 1, 1, 1), sc::Type_Cell(pg::Grid_Aniso, 1, 2, "0.003"),
             sc::Choose_Cell(pg::Grid_Atoms, 13, 4, 3), sc::Select(pg::Grid_Atoms, 1, 1, 1, 1),
             sc::Press(pg::Id_OK)});
  pg::Edit_Atoms_Nuclear(1);
  EXPECT_TRUE(Boxes().empty());
  EXPECT_EQ(qd::Atom(2).N_t, 2);
  EXPECT_EQ(qd::Atom(3).N_t, 2);
  // The third menu entry is stored as 4, so the position in the menu is not the number kept for
  // the atom.
  EXPECT_EQ(qd::Atom(4).N_t, 4);
  // Five decimals would show 0.00412; storing the shown text would lose the last digits and fail
  // this comparison.
  EXPECT_FLOAT_EQ(qd::Atom_Value(2, 14), 0.0041234f);  // its digits beyond those shown too
  EXPECT_FLOAT_EQ(qd::Atom_Value(3, 13), 0.003f);
}

TEST_F(Atoms_Page, RefineAndFixButtonsChangeOnlyTheBoxesUntilOk) {
  Open();
  // Fixing everything and then refining positions leaves only the coordinates ticked. Ending with
  // Cancel first shows that the buttons alone do not reach the stored codes.
  sc::Start({sc::Press(pg::Id_Fix_All), sc::Press(pg::Id_Refine_Positions), sc::Press(pg::Id_Cancel)});
  pg::Edit_Atoms_Nuclear(1);
  EXPECT_FLOAT_EQ(qd::Atom_Code(1, 2), 0.0f);
  EXPECT_FLOAT_EQ(qd::Atom_Code(1, 4), 101.0f);
  sc::Start({sc::Press(pg::Id_Fix_All), sc::Press(pg::Id_Refine_Positions), sc::Press(pg::Id_OK)});
  pg::Edit_Atoms_Nuclear(1);
  // Its box was cleared and ticked again, but the stored code stayed 81 until OK, so the number is
  // not lost.
  EXPECT_FLOAT_EQ(qd::Atom_Code(1, 1), 81.0f);  // a code set stays
  EXPECT_FLOAT_EQ(qd::Atom_Code(1, 2), 1.0f);   // a new one is 1
  EXPECT_FLOAT_EQ(qd::Atom_Code(1, 4), 0.0f);   // B fixed
  EXPECT_FLOAT_EQ(qd::Atom_Code(5, 5), 0.0f);   // occupancy fixed
}

using Instrument_Page = Page_Test;

TEST_F(Instrument_Page, TwoThetaPatternStoresTheWavelengthCodeAndRefusesAnEmptyCell) {
  Open();
  pg::detail::Open_Instrumental_Params(1);
  kit::model::Dialog* d = kit::model::Find_Dialog(pg::Dlg_Instrumental);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->title, "Instrumental Parameters Refinement: Pattern 1 ");
  EXPECT_EQ(d->Find(pg::Group_Upper)->text, "2_Theta");
  kit::model::Grid& g = Grid_Of(pg::Dlg_Instrumental, pg::Grid_Instrument);
  // The wavelength is in column 7 with its box in column 8; its code is number 9 of the pattern,
  // as the checks at the end show.
  EXPECT_EQ(g.At(7, 1).text, "   1.909000");
  EXPECT_EQ(g.At(1, 1).foreground, pg::Blue);
  kit::WDialogUnload();

  // Two boxes are ticked before the empty cell is met, so the zero code checked afterwards proves
  // that nothing was stored in part.
  sc::Start({sc::Tick_Cell(pg::Grid_Instrument, 4, 1, true), sc::Tick_Cell(pg::Grid_Instrument, 8, 1, true),
             sc::Type_Cell(pg::Grid_Instrument, 5, 1, ""), sc::Press(pg::Id_OK), sc::Press(pg::Id_Cancel)});
  pg::Edit_Instrumental_Params(1);
  EXPECT_EQ(Boxes(), std::vector<std::string>{"Some fields are undefined"});
  EXPECT_FLOAT_EQ(qd::Pattern_Code(2, 1), 0.0f);
  sc::Start({sc::Tick_Cell(pg::Grid_Instrument, 4, 1, true), sc::Tick_Cell(pg::Grid_Instrument, 8, 1, true),
             sc::Press(pg::Id_OK)});
  pg::Edit_Instrumental_Params(1);
  // The code set in the document keeps its number, while the two boxes ticked beside zero codes
  // give 1.
  EXPECT_FLOAT_EQ(qd::Pattern_Code(1, 1), 11.0f);
  EXPECT_FLOAT_EQ(qd::Pattern_Code(2, 1), 1.0f);
  EXPECT_FLOAT_EQ(qd::Pattern_Code(9, 1), 1.0f);
}

TEST_F(Instrument_Page, TimeOfFlightVariantsTitleTheColumnsAndKeepTheBankAngleFixed) {
  Open();
  struct Case {
    int unit, nprof;
    const char* group;
    const char* second;
    bool lower;
  } cases[] = {{1, 9, "T.O.F. (TOF vs D_Spacing -> quadratic)", "Dtt1", false},
               {1, 10, "T.O.F. (epithermal TOF vs D_Spacing)", "Dtt1-epithermal", true},
               {2, 7, "Energy", "Energy Pos.1", false}};
  // Each case changes the same pattern and reopens the page, so the dialog has to be unloaded
  // before the next one.
  for (const Case& c : cases) {
    qd::Pcr_Pat(1).IXUNIT = c.unit;
    qd::Pcr_Pat(1).NPROF = c.nprof;
    qd::Pattern(1).Bank_2Theta = 145.0f;
    pg::detail::Open_Instrumental_Params(1);
    kit::model::Dialog* d = kit::model::Find_Dialog(pg::Dlg_Instrumental);
    EXPECT_EQ(d->Find(pg::Group_Upper)->text, c.group);
    kit::model::Grid& g = Grid_Of(pg::Dlg_Instrumental, pg::Grid_Instrument);
    EXPECT_EQ(g.columns[2].header, c.second);
    EXPECT_EQ(g.columns[6].header, "2Theta(\u00ba)");
    EXPECT_EQ(g.At(7, 1).text, "  145.0000");
    // Column 7 holds the bank angle here in place of the wavelength, and its box is disabled so
    // that it can't be refined.
    EXPECT_FALSE(g.Cell_Enabled(8, 1));
    // The lower grid shows for profile 10 alone among these cases.
    EXPECT_EQ(kit::WInfoField(pg::Grid_Epithermal) != kit::Field_Hidden, c.lower) << c.nprof;
    kit::WDialogUnload();
  }
  // Refine All ticks the three constants but not the bank angle; OK stores
  // the typed angle and never a code for it.
  sc::Start(
      {sc::Press(pg::Id_Refine_All), sc::Type_Cell(pg::Grid_Instrument, 7, 1, "90"), sc::Press(pg::Id_OK)});
  // Runs on the settings the last case left behind, unit 2 with profile 7.
  pg::Edit_Instrumental_Params(1);
  EXPECT_FLOAT_EQ(qd::Pattern(1).Bank_2Theta, 90.0f);
  EXPECT_FLOAT_EQ(qd::Pattern_Code(3, 1), 1.0f);
  // The same code number takes the wavelength's code on a 2-theta pattern; here it must stay 0
  // even after Refine All.
  EXPECT_FLOAT_EQ(qd::Pattern_Code(9, 1), 0.0f);
}

}  // namespace
