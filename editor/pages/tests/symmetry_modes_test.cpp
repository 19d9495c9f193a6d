// The symmetry-mode atoms page on the perovskite example: its vectors and
// amplitudes shown and stored, the count of amplitudes kept in Furth, and
// the modes that would not read back refused.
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

// Works on copies of the example in the test's own directory, and reaches the page's grids
// directly so that a test can read what they show.
class Modes_Page : public editor::testing::Page_Test {
 protected:
  void Open_Perovskite() {
    // copy_file throws when the target exists, so a test can call this once only.
    for (const char* f : {"perovskite.pcr", "perovskite.dat"})
      fs::copy_file(root_ / "examples/perovskite_modes" / f, dir_ / f);
    Open("perovskite.pcr");
    // The tests rely on the example being a symmetry-mode phase. A failed ASSERT leaves this
    // helper only, not the test that called it.
    ASSERT_EQ(qd::Phase(1).Jbt, 6);
  }
  static kit::model::Grid& Grid(int grid) { return Grid_Of(pg::Dlg_Atoms_Modes, grid); }
};

TEST_F(Modes_Page, VectorsAndAmplitudesAreShownAndStored) {
  Open_Perovskite();
  // Opens the page without its message loop, so the grids can be read while the dialog is loaded.
  // It is unloaded below before Edit_Atoms_Symmetry_Modes opens it again.
  pg::detail::Open_Atoms_Modes(1);
  EXPECT_EQ(Grid(pg::Grid_Mode_Atoms).rows, 4);
  EXPECT_EQ(Grid(pg::Grid_Vector_Modes).At(2, 1).text, "Ti");
  EXPECT_EQ(Grid(pg::Grid_Vector_Modes).At(6, 1).text, "   0.198314");
  // Row labels count from 0 here, whereas At takes column and row from 1.
  EXPECT_EQ(Grid(pg::Grid_Vector_Modes).row_labels[4], "Vector #  5");
  EXPECT_EQ(Grid(pg::Grid_Amplitudes).At(1, 2).text, "A2");
  EXPECT_EQ(Grid(pg::Grid_Amplitudes).At(2, 2).text, "  -0.050000");
  EXPECT_EQ(Grid(pg::Grid_Amplitudes).At(2, 2).foreground, pg::Blue);
  kit::WDialogUnload();

  // A third amplitude, named by a sixth vector, and A1 fixed.
  sc::Start(
      {sc::Type(pg::Id_Amplitude_Count, "3"), sc::Type_Cell(pg::Grid_Amplitudes, 1, 3, "A3"),
       sc::Type_Cell(pg::Grid_Amplitudes, 2, 3, "0.01"), sc::Type_Cell(pg::Grid_Amplitudes, 4, 3, "1"),
       sc::Tick_Cell(pg::Grid_Amplitudes, 3, 1, false), sc::Type(pg::Id_Vector_Mode_Count, "6"),
       sc::Type_Cell(pg::Grid_Vector_Modes, 1, 6, "3"), sc::Type_Cell(pg::Grid_Vector_Modes, 2, 6, "Ba"),
       sc::Type_Cell(pg::Grid_Vector_Modes, 3, 6, "GM1+"), sc::Type_Cell(pg::Grid_Vector_Modes, 4, 6, "0"),
       sc::Type_Cell(pg::Grid_Vector_Modes, 5, 6, "0"), sc::Type_Cell(pg::Grid_Vector_Modes, 6, 6, "0.1"),
       sc::Type_Cell(pg::Grid_Vector_Modes, 7, 6, "1"), sc::Press(pg::Id_OK)});
  pg::Edit_Atoms_Symmetry_Modes(1);
  EXPECT_EQ(Boxes(), std::vector<std::string>{});
  const qd::Phase_Control& ph = qd::Phase(1);
  EXPECT_EQ(ph.N_amplitudes, 3);
  EXPECT_EQ(ph.Furth, 3);
  // Amplitude k uses slot 97 + k, so three amplitudes end at slot 100; the label of that slot is
  // at index 99.
  EXPECT_EQ(ph.Last_Further_Slot, 100);
  EXPECT_EQ(ph.Further_Labels[99], "A3");
  EXPECT_FLOAT_EQ(qd::Phase_Value(1, 100, 1), 0.01f);
  // A1, slot 98, was unticked and loses its code, while A2 in slot 99 was not touched and keeps
  // 31.
  EXPECT_FLOAT_EQ(qd::Phase_Code(1, 98, 1), 0.0f);
  EXPECT_FLOAT_EQ(qd::Phase_Code(1, 99, 1), 31.0f);
  EXPECT_EQ(ph.Amplitude_Flags[2], 1);
  // An ASSERT, because the checks below read the sixth vector.
  ASSERT_EQ(ph.N_vector_modes, 6);
  // Both indices count from 0: phase 1, vector 6.
  EXPECT_EQ(qd::Vector_Modes[0][5].Atm, "Ba");
  EXPECT_EQ(qd::Vector_Modes[0][5].Irrep, "GM1+");
  EXPECT_FLOAT_EQ(qd::Vector_Modes[0][5].V[2], 0.1f);
}

TEST_F(Modes_Page, ModesThatWouldNotReadBackAreRefused) {
  Open_Perovskite();
  struct Case {
    std::vector<sc::Act> acts;
    const char* box;
  };
  // The first case names mode 3 while the page has two amplitudes. The same number is accepted in
  // the test above, where the amplitude count is raised to 3 as well.
  const Case cases[] = {
      {{sc::Type_Cell(pg::Grid_Vector_Modes, 1, 2, "3")}, "Vector #2 names mode 3, outside 1..2"},
      {{sc::Type(pg::Id_Vector_Mode_Count, "0")},
       "A symmetry-mode phase needs at least one polarisation vector"},
      {{sc::Type_Cell(pg::Grid_Vector_Modes, 4, 1, "")}, "Some cells are undefined (III)"},
      {{sc::Type(pg::Id_Amplitude_Count, "3")}, "Some cells are undefined (IV)"},
      {{sc::Type_Cell(pg::Grid_Mode_Atoms, 3, 2, "")}, "Some cells are undefined (II)"},
  };
  for (const Case& c : cases) {
    // The list of boxes grows over all the cases, so each case is measured from its own start.
    const std::size_t before = Boxes().size();
    std::vector<sc::Act> acts = c.acts;
    // A refused OK leaves the page open; the box is answered first, then Cancel ends the call.
    for (const sc::Act& a : {sc::Press(pg::Id_OK), sc::Answer_Box(kit::Button::OK), sc::Press(pg::Id_Cancel)})
      acts.push_back(a);
    sc::Start(acts);
    pg::Edit_Atoms_Symmetry_Modes(1);
    // Stops here if no new box came, since the last one would then belong to an earlier case.
    ASSERT_EQ(Boxes().size(), before + 1) << c.box;
    EXPECT_EQ(Boxes().back(), c.box);
    // Checked after every case: a refusal must leave the counts and the atoms as the file gave
    // them, even where a new count was typed.
    EXPECT_EQ(qd::Phase(1).N_vector_modes, 5);
    EXPECT_EQ(qd::Phase(1).N_amplitudes, 2);
    EXPECT_FLOAT_EQ(qd::Atom(qd::First_Atom(1) + 1).Value[0], 0.5f);
  }
}

}  // namespace
