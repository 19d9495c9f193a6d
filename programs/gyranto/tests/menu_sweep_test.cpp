// gyranto's window is one dialog in a main window without a menu or toolbar:
// no menu command can fall through to nothing (its buttons are the
// session tests').
#include <gtest/gtest.h>

#include "gyranto/gui/gui.hpp"
#include "platform/kit/testing/menu_sweep.hpp"

namespace {

namespace gui = gyranto::gui;

TEST(Gyranto_Menu_Sweep, NoMenuCommands) {
  kit::sweep::Expect_No_Commands(
      gui::Gyranto_Resources(), [] { gui::Run_Session(); }, "gyranto");
}

}  // namespace
