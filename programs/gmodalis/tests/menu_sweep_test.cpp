// Every command of gmodalis's menu and toolbar answers, chosen from a fresh
// start with the example job, its title edited (so that Save has a change to
// write).
#include <gtest/gtest.h>

#include <filesystem>

#include "gmodalis/gui/gui.hpp"
#include "platform/kit/testing/menu_sweep.hpp"

namespace {

namespace fs = std::filesystem;
namespace gui = gmodalis::gui;

TEST(Gmodalis_Menu_Sweep, EveryCommandAnswers) {
  kit::sweep::Sweep s;
  s.start = [](const fs::path& folder) {
    fs::copy_file(fs::path(QS_SOURCE_DIR) / "examples/gmodalis/fe_pir.smb", folder / "fe_pir.smb");
    gui::State = gui::Program_State{};
    gui::State.modalis = "modalis";
    gui::Run_Session({(folder / "fe_pir.smb").string()});
  };
  s.lead = {kit::scripted::Type(gui::Fld_Title, "swept")};
  kit::sweep::Expect_Every_Command_Acts(gui::Gmodalis_Resources(), s, "gmodalis");
}

}  // namespace
