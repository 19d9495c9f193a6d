// Every command of gredux's menu and toolbar answers, chosen from a fresh
// start with the example job.
#include <gtest/gtest.h>

#include <filesystem>

#include "gredux/gui/gui.hpp"
#include "platform/kit/testing/menu_sweep.hpp"

namespace {

namespace fs = std::filesystem;
namespace gui = gredux::gui;

TEST(Gredux_Menu_Sweep, EveryCommandAnswers) {
  kit::sweep::Sweep s;
  s.start = [](const fs::path& folder) {
    fs::copy_file(fs::path(QS_SOURCE_DIR) / "examples/redux/thpp.red", folder / "thpp.red");
    fs::copy_file(fs::path(QS_SOURCE_DIR) / "examples/redux/thpp.hkl", folder / "thpp.hkl");
    gui::State = gui::Program_State{};
    gui::State.redux = "redux";
    gui::Run_Session({(folder / "thpp.red").string()});
  };
  kit::sweep::Expect_Every_Command_Acts(gui::Gredux_Resources(), s, "gredux");
}

}  // namespace
