// Every command of wqd2k's menu answers, chosen from a fresh start with
// the PbSO4 job (the refinement itself a stand-in that notes its job).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/kit/testing/menu_sweep.hpp"
#include "vdl/messages/sink.hpp"
#include "wqd2k/gui/main_gui.hpp"
#include "wqd2k/gui/resources.hpp"

namespace {

namespace fs = std::filesystem;
namespace win = wqd2k::gui;

// The examples of the source tree, found above the tests' data.
fs::path Examples() {
  for (fs::path p = fs::path(QS_TEST_DATA); p.has_relative_path(); p = p.parent_path())
    if (fs::is_directory(p / "examples" / "pbso4")) return p / "examples";
  return {};
}

TEST(Wqd2k_Menu_Sweep, EveryCommandAnswers) {
  ASSERT_FALSE(Examples().empty());
  const char* home = std::getenv("HOME");
  const std::string saved_home = home ? home : "";
  void (*const saved_run)() = win::Gui_Single_Run;
  win::Gui_Single_Run = [] { vdl::messages::Write_Message(6, " The refinement ran"); };
  kit::sweep::Sweep s;
  s.start = [](const fs::path& folder) {
    ::setenv("HOME", folder.c_str(), 1);
    for (const char* f : {"pbso4.pcr", "neutron.dat"}) fs::copy_file(Examples() / "pbso4" / f, folder / f);
    win::Refinement_Main_Gui({"pbso4"});
  };
  kit::sweep::Expect_Every_Command_Acts(win::Resources(), s, "wqd2k");
  win::Gui_Single_Run = saved_run;
  vdl::messages::Set_Message_Sink(vdl::messages::Console_Sink);
  ::setenv("HOME", saved_home.c_str(), 1);
}

}  // namespace
