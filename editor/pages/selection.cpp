// Which atoms page and which background page open for a phase or pattern.
#include <cstdlib>

#include "editor/pages/ids.hpp"
#include "editor/pages/pages.hpp"
#include "platform/kit/dialogs.hpp"
#include "qd/run_state/run_state.hpp"

namespace editor::pages {

// Maps a phase's Jbt or a pattern's background number to a page choice and opens the editor for
// it. Edit_Atoms and Edit_Background each ask their mapping function, call at most one page
// editor, and finish in Back_To_Refinement even when no page matched.
Page_Choice Atoms_Page_Of(int phase) {
  // The sign of Jbt is dropped here, so 4 and -4 give the same page.
  switch (std::abs(qd::Phase(phase).Jbt)) {
    case 0:
    case 2: return Page_Choice::Nuclear;
    case 1: return Page_Choice::Magnetic;
    case 4: return Page_Choice::Rigid_Blocks;
    case 5: return Page_Choice::User_Magnetic;
    case 6: return Page_Choice::Symmetry_Modes;
    case 10: return Page_Choice::Crystal_Magnetic;
    case 15: return Page_Choice::Modulated;
    default: return Page_Choice::None;
  }
}

// With n from Signed_Background, 2 and -6 both give the points page, -2 gives no page, and the
// values left, -5 to -3 and -1 to 1, give the polynomial page.
Page_Choice Background_Page_Of(int pattern) {
  const int n = Signed_Background(pattern);
  // -5 is a function of 24 coefficients, as the control file writes it.
  if (n >= 2 || n <= -6) return Page_Choice::Background_Points;
  if (n == -2) return Page_Choice::None;
  return Page_Choice::Background_Polynomial;
}

namespace {

void Back_To_Refinement() {
  // With no current dialog nothing is selected, but the error state is still cleared.
  if (kit::Current_Dialog() != 0) kit::WDialogSelect(Dlg_Refinement);
  kit::WClearError();
}

}  // namespace

void Edit_Atoms(int phase) {
  switch (Atoms_Page_Of(phase)) {
    case Page_Choice::Nuclear: Edit_Atoms_Nuclear(phase); break;
    case Page_Choice::Magnetic: Edit_Atoms_Magnetic_Basis(phase); break;
    case Page_Choice::Rigid_Blocks: Edit_Atoms_Rigid_Blocks(phase); break;
    case Page_Choice::User_Magnetic: Edit_Atoms_Jbt5(phase); break;
    case Page_Choice::Crystal_Magnetic: Edit_Atoms_Jbt10(phase); break;
    case Page_Choice::Modulated: Edit_Atoms_Jbt15(phase); break;
    case Page_Choice::Symmetry_Modes: Edit_Atoms_Symmetry_Modes(phase); break;
    default: break;
  }
  Back_To_Refinement();
}

void Edit_Background(int pattern) {
  switch (Background_Page_Of(pattern)) {
    case Page_Choice::Background_Points: Edit_Background_Points(pattern); break;
    case Page_Choice::Background_Polynomial: Edit_Background_Polynomial(pattern); break;
    default: break;
  }
  Back_To_Refinement();
}

}  // namespace editor::pages
