// gredux's dialogs opened and closed with OK, nothing typed, on its
// example: the saved control file keeps every byte (its form read and
// written back with each value as it stands).
#include <gtest/gtest.h>

#include <filesystem>

#include "gredux/gui/gui.hpp"
#include "platform/kit/scripted.hpp"
#include "platform/kit/testing/dialog_table.hpp"

namespace {

namespace fs = std::filesystem;
namespace gui = gredux::gui;
namespace sc = kit::scripted;

TEST(Gredux_Dialog_Table, OkWithNothingTypedKeepsTheFile) {
  kit::dialog_table::Table t;
  t.sweep.start = [](const fs::path& folder) {
    fs::copy_file(fs::path(QS_SOURCE_DIR) / "examples/redux/thpp.red", folder / "thpp.red");
    fs::copy_file(fs::path(QS_SOURCE_DIR) / "examples/redux/thpp.hkl", folder / "thpp.hkl");
    gui::State = gui::Program_State{};
    gui::State.redux = "redux";
    gui::Run_Session({(folder / "thpp.red").string()});
  };
  t.sweep.without_action = {gui::Cmd_Exit, gui::Cmd_New, gui::Cmd_Open};
  t.save = {sc::Menu(gui::Cmd_Save)};
  t.document = "thpp.red";
  kit::dialog_table::Expect_Dialogs_Keep_The_Document(gui::Gredux_Resources(), {t}, "gredux", 1);
}

}  // namespace
