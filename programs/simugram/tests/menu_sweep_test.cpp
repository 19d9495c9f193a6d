// Every command of simugram's menu and toolbar answers, chosen from a fresh
// start with the example template opened.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/kit/scripted.hpp"
#include "platform/kit/testing/menu_sweep.hpp"
#include "simugram/gui/gui.hpp"

namespace {

namespace fs = std::filesystem;
namespace gui = simugram::gui;
namespace sc = kit::scripted;

TEST(Simugram_Menu_Sweep, EveryCommandAnswers) {
  kit::sweep::Sweep s;
  s.start = [](const fs::path& folder) {
    fs::copy_file(fs::path(QS_SOURCE_DIR) / "examples/simugram/SrTiO3_Template.vdf", folder / "st.vdf");
    gui::State() = simugram::model::Simugram_State{};
    gui::Run();
  };
  s.lead = {sc::Menu(gui::Cmd_Open), sc::Answer_File("st.vdf")};
  // Manual and About: "Nothing.", so greyed.
  s.greyed = {gui::Cmd_Manual, gui::Cmd_About};
  // Save writes the file back as read when nothing was changed: it is
  // tried on an edited title.
  kit::sweep::Sweep edited = s;
  edited.only = {gui::Cmd_Save};
  edited.lead.push_back(sc::Type(gui::F_Title, "an edited title"));
  kit::sweep::Expect_Every_Command_Acts(gui::Simugram_Resources(), {edited, s}, "simugram");
}

}  // namespace
