// The atoms pages of crystal and magnetic phases (PbSO4's atoms given
// kinds) and of modulated phases (the modulated example): the dependent
// rows given to their atoms anew and refilled from each atom when a kind or
// a term count changes, kind-5 atoms counted among the betas rows, the
// layouts of the betas grid, and OK.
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

class Kinds_Page : public editor::testing::Page_Test {
 protected:
  // PbSO4 as a crystal and magnetic phase: Pb isotropic, S magnetic, O1
  // anisotropic, O2 a form factor, O3 "Biso -> BAniso".
  void Open_Kinds() {
    Open();
    qd::Phase(1).Jbt = 10;
    const int first = qd::First_Atom(1);
    const int kinds[5] = {0, 1, 2, 4, 5};
    for (int i = 0; i < 5; ++i) qd::Atom(first + i).N_t = kinds[i];
    qd::Atom(first).Value[5] = 0.7f;      // Pb's Rx, not shown while isotropic
    qd::Atom(first + 1).Value[5] = 2.5f;  // S's Rx
    qd::Atom(first + 1).Code[5] = 1.0f;
    qd::Atom(first + 3).Value[18] = 0.5f;  // O2's F1
    qd::Atom(first + 4).Value[12] = 0.002f;
  }
  static kit::model::Grid& Grid(int dialog, int grid) { return Grid_Of(dialog, grid); }
  static kit::model::Grid& Cm(int grid) { return Grid_Of(pg::Dlg_Atoms_Crystal_Magnetic, grid); }
  static void Run() {
    while (pg::detail::Atoms_Kinds_Message(kit::WMessage())) {
    }
  }
};

TEST_F(Kinds_Page, RowsFollowTheirAtomsWhenAKindChanges) {
  Open_Kinds();
  const int first = qd::First_Atom(1);
  pg::detail::Open_Atoms_Crystal_Magnetic(1);
  ASSERT_EQ(Cm(pg::Grid_Cm_Moments).rows, 1);
  EXPECT_EQ(Cm(pg::Grid_Cm_Moments).row_labels[0], "Atom #2  ");
  EXPECT_EQ(Cm(pg::Grid_Cm_Moments).At(1, 1).text, "   2.50000");
  EXPECT_EQ(Cm(pg::Grid_Cm_Moments).columns[0].header, "Re[x]");
  // O1, O2 and O3 (kind 5 counted): both headings, O3's row without cells
  // past its betas.
  kit::model::Grid& betas = Cm(pg::Grid_Cm_Betas);
  ASSERT_EQ(betas.rows, 3);
  EXPECT_EQ(betas.columns.size(), 28u);
  EXPECT_EQ(betas.columns[0].header, "B11/F1");
  EXPECT_EQ(betas.At(1, 2).text, "   0.50000");
  EXPECT_EQ(betas.At(1, 3).text, "   0.00200");
  EXPECT_FALSE(betas.Cell_Enabled(13, 3));
  EXPECT_TRUE(betas.Cell_Enabled(13, 2));
  kit::WDialogUnload();

  // S's Rx typed, then Pb made magnetic: Pb's row comes first with Pb's
  // values, S's row follows with what was typed; O3's beta is stored.
  sc::Start({sc::Type_Cell(pg::Grid_Cm_Moments, 1, 1, "3.0"), sc::Choose_Cell(pg::Grid_Cm_Atoms, 15, 1, 2),
             sc::Type_Cell(pg::Grid_Cm_Betas, 1, 3, "0.004")});
  pg::detail::Open_Atoms_Crystal_Magnetic(1);
  for (int k = 0; k < 3; ++k) pg::detail::Atoms_Kinds_Message(kit::WMessage());
  kit::model::Grid& moments = Cm(pg::Grid_Cm_Moments);
  ASSERT_EQ(moments.rows, 2);
  EXPECT_EQ(moments.row_labels[0], "Atom #1  ");
  EXPECT_EQ(moments.At(1, 1).text, "   0.70000");
  EXPECT_EQ(moments.At(1, 2).text, "   3.00000");
  EXPECT_EQ(moments.At(1, 2).foreground, pg::Blue);
  sc::Start({sc::Press(pg::Id_OK)});
  Run();
  EXPECT_EQ(Boxes(), std::vector<std::string>{});
  EXPECT_EQ(qd::Atom(first).N_t, 1);
  EXPECT_FLOAT_EQ(qd::Atom(first + 1).Value[5], 3.0f);
  EXPECT_FLOAT_EQ(qd::Atom(first + 1).Code[5], 1.0f);
  EXPECT_FLOAT_EQ(qd::Atom(first + 4).Value[12], 0.004f);
}

TEST_F(Kinds_Page, BetasGridLayoutsAndUnreadCells) {
  Open_Kinds();
  struct Step {
    int row, option;
    std::size_t columns;
    const char* head1;
    const char* head13;
  };
  // O1 and O3 to form factors (then all three rows are), then all three
  // to betas, then one back.
  const Step steps[] = {{3, 5, 28, "B11/F1", "F7"}, {5, 5, 28, "F1", "F7"}, {3, 3, 28, "B11/F1", "F7"},
                        {4, 3, 28, "B11/F1", "F7"}, {5, 3, 14, "B11", " "}, {4, 5, 28, "B11/F1", "F7"}};
  pg::detail::Open_Atoms_Crystal_Magnetic(1);
  for (const Step& s : steps) {
    sc::Start({sc::Choose_Cell(pg::Grid_Cm_Atoms, 15, s.row, s.option)});
    pg::detail::Atoms_Kinds_Message(kit::WMessage());
    kit::model::Grid& betas = Cm(pg::Grid_Cm_Betas);
    EXPECT_EQ(betas.columns.size(), s.columns) << s.row << " " << s.option;
    EXPECT_EQ(betas.columns[0].header, s.head1) << s.row << " " << s.option;
    EXPECT_EQ(betas.columns[12].header, s.head13) << s.row << " " << s.option;
    EXPECT_EQ(betas.column_states[12] == 1, s.columns == 28);
  }
  // A sixth atom: its row and its kind's rows start empty, and OK says so.
  sc::Start({sc::Type(pg::Id_Atom_Count, "6"), sc::Choose_Cell(pg::Grid_Cm_Atoms, 15, 6, 2),
             sc::Press(pg::Id_OK), sc::Answer_Box(kit::Button::OK), sc::Press(pg::Id_Cancel)});
  Run();
  EXPECT_EQ(Boxes(), std::vector<std::string>{"Some Cells are undefined"});
  EXPECT_EQ(qd::Phase(1).Nat, 5);
  EXPECT_EQ(qd::Atom(qd::First_Atom(1) + 2).N_t, 2);
}

TEST_F(Kinds_Page, ModulatedTermsFollowTheirAtoms) {
  for (const char* f : {"modulated.pcr", "modulated.dat"})
    fs::copy_file(root_ / "examples/modulated_third" / f, dir_ / f);
  Open("modulated.pcr");
  ASSERT_EQ(qd::Phase(1).Jbt, 15);
  const int fe = qd::First_Atom(1);
  pg::detail::Open_Atoms_Modulated(1);
  kit::model::Grid& terms = Grid_Of(pg::Dlg_Atoms_Modulated, pg::Grid_Mod_Terms);
  ASSERT_EQ(terms.rows, 1);
  EXPECT_EQ(terms.row_labels[0], "Atom #  1");
  EXPECT_EQ(terms.At(1, 1).text, "   0.12000");
  EXPECT_EQ(terms.At(1, 1).foreground, pg::Blue);
  EXPECT_EQ(terms.At(15, 1).text, "1");
  EXPECT_EQ(Grid_Of(pg::Dlg_Atoms_Modulated, pg::Grid_Mod_Moments).columns[0].header, "Re[x]");
  // O1 given a term, and Fe1 made magnetic: Fe1's term stays its own.
  sc::Start({sc::Type_Cell(pg::Grid_Mod_Atoms, 16, 2, "1"), sc::Type_Cell(pg::Grid_Mod_Terms, 1, 2, "0.05")});
  for (int k = 0; k < 2; ++k) pg::detail::Atoms_Kinds_Message(kit::WMessage());
  ASSERT_EQ(terms.rows, 2);
  EXPECT_EQ(terms.At(1, 1).text, "   0.12000");
  EXPECT_EQ(terms.row_labels[1], "Atom #  2");
  std::vector<sc::Act> fill;
  for (int c = 3; c <= 13; c += 2) fill.push_back(sc::Type_Cell(pg::Grid_Mod_Terms, c, 2, "0"));
  for (int c : {15, 16}) fill.push_back(sc::Type_Cell(pg::Grid_Mod_Terms, c, 2, "1"));
  fill.push_back(sc::Press(pg::Id_OK));
  sc::Start(fill);
  while (pg::detail::Atoms_Kinds_Message(kit::WMessage())) {
  }
  EXPECT_EQ(Boxes(), std::vector<std::string>{});
  EXPECT_EQ(qd::Atom(fe + 1).Nki, 1);
  EXPECT_FLOAT_EQ(qd::Atom(fe + 1).Value[18], 0.05f);
  EXPECT_EQ(qd::Atom(fe + 1).Dvek[0], 1);
  EXPECT_FLOAT_EQ(qd::Atom(fe).Value[18], 0.12f);
  EXPECT_FLOAT_EQ(qd::Atom(fe).Code[18], 31.0f);

  // More terms than an atom's slots hold are refused.
  sc::Start({sc::Type_Cell(pg::Grid_Mod_Atoms, 16, 2, "7"), sc::Press(pg::Id_OK),
             sc::Answer_Box(kit::Button::OK), sc::Press(pg::Id_Cancel)});
  pg::Edit_Atoms_Jbt15(1);
  EXPECT_EQ(Boxes(), std::vector<std::string>{"Atom #2: the number of terms (Ndvk) must be from 0 to 6"});
  EXPECT_EQ(qd::Atom(fe + 1).Nki, 1);
}

}  // namespace
