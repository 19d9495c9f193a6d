// simugram's dialogs opened and closed with OK, nothing typed, on every
// example structure file it opens: the saved file keeps every byte. Its one dialog
// is the main window's form, which the table's start checks (saved with
// nothing typed, the file is the one read).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/kit/scripted.hpp"
#include "platform/kit/testing/dialog_table.hpp"
#include "simugram/gui/gui.hpp"

namespace {

namespace fs = std::filesystem;
namespace gui = simugram::gui;
namespace sc = kit::scripted;

TEST(Simugram_Dialog_Table, OkWithNothingTypedKeepsTheFile) {
  // The examples' structure files that simugram opens (the others are
  // other programs' files, with keywords of their own).
  static const char* const examples[] = {"examples/simugram/SrTiO3_Template.vdf",
                                         "examples/orbilat/pbso4.vdf", "examples/pbso4_thermion/pbso4.vdf",
                                         "examples/valenz/rutile.vdf"};
  for (const char* e : examples) {
    SCOPED_TRACE(e);
    kit::dialog_table::Table t;
    t.sweep.start = [e](const fs::path& folder) {
      fs::copy_file(fs::path(QS_SOURCE_DIR) / e, folder / "st.vdf");
      gui::State() = simugram::model::Simugram_State{};
      gui::Run();
    };
    t.sweep.lead = {sc::Menu(gui::Cmd_Open), sc::Answer_File("st.vdf")};
    t.sweep.greyed = {gui::Cmd_Manual, gui::Cmd_About};
    t.sweep.without_action = {gui::Cmd_Exit, gui::Cmd_New, gui::Cmd_Open};
    t.save = {sc::Menu(gui::Cmd_Save)};
    t.document = "st.vdf";
    kit::dialog_table::Expect_Dialogs_Keep_The_Document(gui::Simugram_Resources(), {t}, "simugram", 0);
  }
}

}  // namespace
