// absentia's window is one dialog in a main window without a menu or toolbar:
// no menu command can fall through to nothing (its buttons are the
// session tests').
#include <gtest/gtest.h>

#include "absentia/gui/gui.hpp"
#include "platform/kit/testing/menu_sweep.hpp"

namespace {

namespace gui = absentia::gui;

TEST(Absentia_Menu_Sweep, NoMenuCommands) {
  kit::sweep::Expect_No_Commands(
      gui::Absentia_Resources(), [] { gui::Run_Session({}); }, "absentia");
}

}  // namespace
