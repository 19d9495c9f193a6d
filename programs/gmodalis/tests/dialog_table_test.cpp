// gmodalis's dialogs opened and closed with OK, nothing typed, on its
// example: the saved input file keeps every byte.
#include <gtest/gtest.h>

#include <filesystem>

#include "gmodalis/gui/gui.hpp"
#include "platform/kit/scripted.hpp"
#include "platform/kit/testing/dialog_table.hpp"

namespace {

namespace fs = std::filesystem;
namespace gui = gmodalis::gui;
namespace sc = kit::scripted;

TEST(Gmodalis_Dialog_Table, OkWithNothingTypedKeepsTheFile) {
  kit::dialog_table::Table t;
  t.sweep.start = [](const fs::path& folder) {
    for (const char* f : {"fe_pir.smb", "PIR_data.txt"})
      fs::copy_file(fs::path(QS_SOURCE_DIR) / "examples/gmodalis" / f, folder / f);
    gui::State = gui::Program_State{};
    gui::State.modalis = "modalis";
    gui::Run_Session({(folder / "fe_pir.smb").string()});
  };
  // The commands that leave the form or end the session: no dialog of the
  // file.
  t.sweep.without_action = {gui::Cmd_Exit, gui::Cmd_Exit_File, gui::Cmd_New, gui::Cmd_Open};
  // The example asks for the irreps of the database (FULL_GROUP_IR): the
  // first save writes them, from the database of the suite folder; what
  // it writes is the file a dialog must keep.
  t.sweep.lead = {sc::Menu(gui::Cmd_Save)};
  t.save = {sc::Menu(gui::Cmd_Save)};
  t.document = "fe_pir.smb";
  kit::dialog_table::Expect_Dialogs_Keep_The_Document(gui::Gmodalis_Resources(), {t}, "gmodalis", 0);
}

}  // namespace
