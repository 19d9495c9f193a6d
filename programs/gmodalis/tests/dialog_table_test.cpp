// gmodalis's dialogs opened and closed with OK, nothing typed, on every
// example job: the saved input file keeps every byte. Its one dialog is
// the main window's form, which the table's start checks (saved with
// nothing typed, the file is the one read).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "gmodalis/gui/gui.hpp"
#include "platform/kit/scripted.hpp"
#include "platform/kit/testing/dialog_table.hpp"

namespace {

namespace fs = std::filesystem;
namespace gui = gmodalis::gui;
namespace sc = kit::scripted;

// An example job: its folder in the source tree, the job and the files
// beside it that it reads.
struct Example {
  std::string folder, job;
  std::vector<std::string> beside;
};

TEST(Gmodalis_Dialog_Table, OkWithNothingTypedKeepsTheFile) {
  static const Example examples[] = {{"examples/gmodalis", "fe_pir.smb", {"PIR_data.txt"}},
                                     {"examples/modalis", "mno.smb", {}}};
  for (const Example& e : examples) {
    SCOPED_TRACE(e.folder + "/" + e.job);
    kit::dialog_table::Table t;
    t.sweep.start = [&e](const fs::path& folder) {
      fs::copy_file(fs::path(QS_SOURCE_DIR) / e.folder / e.job, folder / e.job);
      for (const std::string& f : e.beside) fs::copy_file(fs::path(QS_SOURCE_DIR) / e.folder / f, folder / f);
      gui::State = gui::Program_State{};
      gui::State.modalis = "modalis";
      gui::Run_Session({(folder / e.job).string()});
    };
    // The commands that leave the form or end the session: no dialog of
    // the file.
    t.sweep.without_action = {gui::Cmd_Exit, gui::Cmd_Exit_File, gui::Cmd_New, gui::Cmd_Open};
    // A job that asks for the irreps of the database (FULL_GROUP_IR): the
    // first save writes them, from the database of the suite folder; what
    // it writes is the file a dialog must keep.
    t.sweep.lead = {sc::Menu(gui::Cmd_Save)};
    t.save = {sc::Menu(gui::Cmd_Save)};
    t.document = e.job;
    kit::dialog_table::Expect_Dialogs_Keep_The_Document(gui::Gmodalis_Resources(), {t}, "gmodalis", 0);
  }
}

}  // namespace
