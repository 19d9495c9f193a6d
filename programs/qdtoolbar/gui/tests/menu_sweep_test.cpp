// Every command of the toolbar's menu and button bar answers, chosen from
// a fresh start of the program with a job, a file of every type the File
// menu offers, every program of the suite, the three outside tools, a
// browser and every help document there to start or open.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/kit/testing/menu_sweep.hpp"
#include "qdtoolbar/gui/gui.hpp"
#include "qdtoolbar/toolbar/toolbar.hpp"

namespace {

namespace fs = std::filesystem;
namespace gui = qdtoolbar::gui;
namespace tb = qdtoolbar::toolbar;

// A stand-in program (never run: the sweep only notes a start).
void Stand_In(const fs::path& file) {
  fs::create_directories(file.parent_path());
  std::ofstream(file) << "#!/bin/sh\n";
  fs::permissions(file, fs::perms::owner_all);
}

// The fresh start is HOME, and its bin folder PATH, holding the stand-ins.
void Start_With(const fs::path& folder, bool job) {
  ::setenv("HOME", folder.c_str(), 1);
  ::setenv("PATH", (folder / "bin").c_str(), 1);
  for (const char* f : {"abc.pcr", "abc.red"}) std::ofstream(folder / f) << "x\n";
  for (const gui::File_Type_Item& t : gui::File_Type_Items()) {
    std::string name = t.pattern;
    for (char& c : name)
      if (c == '*' || c == '?') c = 'x';
    std::ofstream(folder / name) << "x\n";
  }
  tb::Set_Initial_Values("LINU");
  for (int id : gui::Launch_Commands()) {
    const std::vector<std::string> words = tb::Split_Words(tb::Command_Program(id));
    if (!words.empty() && words[0].find('/') == std::string::npos) Stand_In(folder / "bin" / words[0]);
  }
  for (const char* p : {"browser", "vesta", "tool1", "tool2", "tool3", "xterm", "xdg-open"})
    Stand_In(folder / "bin" / p);
  fs::create_directories(folder / ".qds");
  std::ofstream(folder / ".qds" / "tqd.set")
      << "  VESTA = vesta\n  Browser = browser\n  Tools = tool1 Text=One\n"
         "  Tools = tool2 Text=Two\n  Tools = tool3 Text=Three\n";
  tb::Read_Toolbar_Settings();
  for (int id : tb::Help_Commands()) {
    tb::Help_Target help;
    tb::Help_Document(id, help);
    fs::path page = help.path;
    if (page.extension() == ".chm") page.replace_extension(".html");
    if (page.empty() || help.route == tb::Help_Route::Browser) continue;
    if (page.has_parent_path()) fs::create_directories(page.parent_path());
    std::ofstream(page) << "page\n";
  }
  std::vector<std::string> args = {"-scripted", "-script=" + kit::sweep::Script_File(folder).string()};
  if (job) args.emplace_back("abc.pcr");
  kit::qt::Run_Program(gui::Windowed_Program, args);
}

TEST(Qdtoolbar_Menu_Sweep, EveryCommandAnswers) {
  const char* path = std::getenv("PATH");
  const char* home = std::getenv("HOME");
  const std::string saved_path = path ? path : "", saved_home = home ? home : "";
  kit::sweep::Sweep s;
  s.start = [](const fs::path& folder) { Start_With(folder, true); };
  // Without a job, Edit Results says why it lists nothing.
  kit::sweep::Sweep no_job;
  no_job.start = [](const fs::path& folder) { Start_With(folder, false); };
  no_job.only = {gui::Cmd_Edit_Results};
  kit::sweep::Expect_Every_Command_Acts(gui::Resources(), {no_job, s}, "qdtoolbar");
  ::setenv("PATH", saved_path.c_str(), 1);
  ::setenv("HOME", saved_home.c_str(), 1);
  tb::Set_Program_Folder("");
}

}  // namespace
