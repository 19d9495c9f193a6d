// The settings file as the window writes it back: through the kit's save,
// the user's lines kept, an outside change asked about, a failure said.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/kit/headless.hpp"
#include "platform/kit/message_box.hpp"
#include "qdtoolbar/gui/gui.hpp"
#include "qdtoolbar/toolbar/toolbar.hpp"

namespace tb = qdtoolbar::toolbar;
namespace gui = qdtoolbar::gui;
namespace fs = std::filesystem;

namespace {

void Write(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

std::string Read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A home of its own made current, whose .qds holds the settings file.
class Settings_File : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() /
          ("qdtoolbar_settings_" +
           std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "_" +
           std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / ".qds");
    old = fs::current_path();
    fs::current_path(dir);
    const char* home = std::getenv("HOME");
    old_home = home ? home : "";
    ::setenv("HOME", dir.c_str(), 1);
    kit::headless::Reset();
  }
  void TearDown() override {
    ::setenv("HOME", old_home.c_str(), 1);
    fs::current_path(old);
    fs::remove_all(dir);
    kit::headless::Reset();
  }
  fs::path file() const { return dir / ".qds" / "tqd.set"; }
  fs::path dir, old;
  std::string old_home;
};

TEST_F(Settings_File, SettingsRoundTripThroughTheWriter) {
  gui::Read_Settings();
  tb::Toolbar_Settings& s = tb::Settings();
  s.run_viewer = true;
  s.console_prefix = "env";
  s.tools = {{"Gnuplot", "/usr/bin/gnuplot"}};
  fs::create_directories(dir / "sub");
  fs::current_path(dir / "sub");
  ASSERT_EQ(gui::Write_Settings(), "");
  EXPECT_NE(Read(file()).find("  LastDirectory = " + (dir / "sub").string() + "\n"), std::string::npos);
  const tb::Toolbar_Settings written = s;
  gui::Read_Settings();
  EXPECT_EQ(tb::Settings_Text(tb::Settings()), tb::Settings_Text(written));
  EXPECT_TRUE(kit::headless::Calls().empty());
}

TEST_F(Settings_File, SettingsWriteFailureIsReportedAndKeepsTheOldFile) {
  // The file is a folder that holds a file: no temporary can replace it.
  fs::create_directories(dir / "tqd.set");
  Write(dir / "tqd.set/keep", "r_qst\n");
  const std::string why = gui::Write_Settings_File((dir / "tqd.set").string());
  EXPECT_NE(why.find("tqd.set"), std::string::npos);
  EXPECT_EQ(Read(dir / "tqd.set/keep"), "r_qst\n");
  EXPECT_NE(gui::Write_Settings_File((dir / "no/such/tqd.set").string()), "");
}

// A settings file the user wrote (comments, a key of no program, CR LF
// ends): a write keeps its lines as read, puts a changed setting in the
// place of its line and the last directory after the settings, and after
// an outside change asks (Cancel leaves the file, No writes over it).
TEST_F(Settings_File, AWriteKeepsTheUsersLinesAndAsksAfterAnOutsideChange) {
  const std::string user =
      "! my settings\r\nr_qd2k\r\nPrefix = env\r\nTerminal = xterm   ! no key of the toolbar\r\n  Editor = gedit\r\n";
  Write(file(), user);
  gui::Read_Settings();
  EXPECT_TRUE(tb::Settings().use_console_refinement);
  const std::string last = "  LastDirectory = " + dir.string() + "\r\n";
  ASSERT_EQ(gui::Write_Settings(), "");
  EXPECT_EQ(Read(file()), "! my settings\r\nr_qd2k\r\nPrefix = env\r\n" + last +
                              "Terminal = xterm   ! no key of the toolbar\r\n  Editor = gedit\r\n");
  const std::string kept = Read(file());
  ASSERT_EQ(gui::Write_Settings(), "");
  EXPECT_EQ(Read(file()), kept) << "nothing changed: the file as it was";
  tb::Settings().editor_command = "vi";
  ASSERT_EQ(gui::Write_Settings(), "");
  std::string edited = kept;
  edited.replace(edited.find("  Editor = gedit"), 16, "  Editor = vi");
  EXPECT_EQ(Read(file()), edited);

  std::ofstream(file(), std::ios::app | std::ios::binary) << "! written outside\r\n";
  tb::Settings().editor_command = "emacs";
  EXPECT_EQ(gui::Write_Settings(),
            "The settings file " + file().string() + " was left as another program wrote it");
  EXPECT_EQ(Read(file()), edited + "! written outside\r\n");
  ASSERT_EQ(kit::headless::Calls().size(), 1u);
  EXPECT_NE(kit::headless::Calls()[0].text.find("was changed on disk since it was read"), std::string::npos);
  kit::headless::Queue_Answer(kit::Button::No);
  ASSERT_EQ(gui::Write_Settings(), "");
  std::string over = edited;
  over.replace(over.find("  Editor = vi"), 13, "  Editor = emacs");
  EXPECT_EQ(Read(file()), over);
}

// An unset, empty or relative HOME is no settings folder: no settings file
// is read or written, anywhere (the working folder, the root), the
// settings stay in memory, and a save of them says why it is not made.
TEST_F(Settings_File, WithoutAHomeFolderNoSettingsFileIsReadOrWritten) {
  Write(file(), "r_qst\n");
  const bool root_had = fs::exists("/.qds");
  for (const char* home : {static_cast<const char*>(nullptr), "", "home"}) {
    SCOPED_TRACE(home ? "HOME=" + std::string(home) : std::string("HOME unset"));
    if (home)
      ::setenv("HOME", home, 1);
    else
      ::unsetenv("HOME");
    gui::Read_Settings();
    EXPECT_EQ(tb::Settings().settings_file, "");
    EXPECT_FALSE(tb::Settings().run_viewer);
    tb::Settings().run_viewer = true;  // kept for the session
    const std::string why = gui::Write_Settings();
    EXPECT_EQ(why.rfind("The settings cannot be saved: HOME ", 0), 0u) << why;
    EXPECT_NE(why.find("there is no settings folder"), std::string::npos) << why;
    EXPECT_TRUE(tb::Settings().run_viewer);
  }
  EXPECT_EQ(fs::exists("/.qds"), root_had);
  EXPECT_FALSE(fs::exists(dir / "home"));
  EXPECT_EQ(Read(file()), "r_qst\n");
}

}  // namespace
