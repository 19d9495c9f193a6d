// qd_studio's dialogs opened and closed with OK, nothing typed, on its
// example scene: the saved scene file keeps every byte.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/kit/qt/program.hpp"
#include "platform/kit/scripted.hpp"
#include "platform/kit/testing/dialog_table.hpp"
#include "qd_studio/gui/studio.hpp"

namespace {

namespace fs = std::filesystem;
namespace gui = qd_studio::gui;
namespace sc = kit::scripted;

TEST(Qd_Studio_Dialog_Table, OkWithNothingTypedKeepsTheFile) {
  kit::dialog_table::Table t;
  t.sweep.start = [](const fs::path& folder) {
    fs::copy_file(fs::path(QS_SOURCE_DIR) / "examples/qd_studio/pbso4.qst", folder / "pbso4.qst");
    kit::qt::View_Start o;
    o.arguments = {"pbso4.qst"};
    o.script = kit::sweep::Script_File(folder).string();
    o.scripted = true;
    kit::qt::Run_View(gui::Windowed_Program, o);
  };
  t.sweep.greyed = {gui::New_Command, gui::Polyhedra_Command};
  t.sweep.without_action = {gui::Open_Command, gui::Exit_Command};
  t.save = {sc::Menu(gui::Save_Command)};
  t.document = "pbso4.qst";
  kit::dialog_table::Expect_Dialogs_Keep_The_Document(gui::Studio_Resources(), {t}, "qd_studio", 5);
}

}  // namespace
