// qd_studio's dialogs opened and closed with OK, nothing typed, on its
// example scene and every example structure file: the saved file keeps
// every byte, on the scripted view and on a window.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/kit/qt/program.hpp"
#include "platform/kit/scripted.hpp"
#include "platform/kit/testing/dialog_table.hpp"
#include "qd_studio/gui/studio.hpp"

namespace {

namespace fs = std::filesystem;
namespace gui = qd_studio::gui;
namespace sc = kit::scripted;

// The session on the example, named `name` in the folder, on the scripted
// view or on a window.
void Run_On(const fs::path& folder, const char* example, const std::string& name, bool scripted) {
  fs::copy_file(fs::path(QS_SOURCE_DIR) / example, folder / name);
  kit::qt::View_Start o;
  o.arguments = {name};
  o.script = kit::sweep::Script_File(folder).string();
  o.scripted = scripted;
  kit::qt::Run_View(gui::Windowed_Program, o);
}

void Expect_Every_Example_Kept(bool on_a_window) {
  // The scene file, and the examples' structure files the viewer opens.
  static const char* const examples[] = {
      "examples/qd_studio/pbso4.qst",      "examples/simugram/SrTiO3_Template.vdf",
      "examples/absentia/thpp.vdf",        "examples/modalis/nio_sites.vdf",
      "examples/nanopair_ni/ni.vdf",       "examples/nanopair_refine/ni_fit.vdf",
      "examples/orbilat/monoclinic.vdf",   "examples/orbilat/pbso4.vdf",
      "examples/pbso4_thermion/pbso4.vdf", "examples/rigidize/caffeine.vdf",
      "examples/valenz/rutile.vdf"};
  for (const char* e : examples) {
    SCOPED_TRACE(e);
    const std::string name = fs::path(e).filename().string();
    kit::dialog_table::Table t;
    t.sweep.start = [e, name](const fs::path& folder) { Run_On(folder, e, name, true); };
    t.window_start = [e, name](const fs::path& folder) { Run_On(folder, e, name, false); };
    t.sweep.greyed = {gui::New_Command};
    t.sweep.without_action = {gui::Open_Command, gui::Exit_Command};
    t.save = {sc::Menu(gui::Save_Command)};
    t.document = name;
    kit::dialog_table::Expect_Dialogs_Keep_The_Document(gui::Studio_Resources(), {t}, "qd_studio", 5,
                                                        on_a_window);
  }
}

TEST(Qd_Studio_Dialog_Table, OkWithNothingTypedKeepsTheFile) { Expect_Every_Example_Kept(false); }

// The same dialogs closed with OK on a real window (OpenGL drawing).
TEST(Qd_Studio_Dialog_Table_Screen_Test, OkWithNothingTypedKeepsTheFileOnAWindow) {
  if (!std::getenv("QS_XVFB")) GTEST_SKIP() << "runs under xvfb-run (qd_studio_Dialog_Table.UnderXvfb)";
  Expect_Every_Example_Kept(true);
}

}  // namespace
