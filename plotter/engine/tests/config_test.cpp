// Start-up configuration, the preferences file and the recent-files menu.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/kit/headless.hpp"
#include "platform/kit/model.hpp"
#include "platform/kit/resources.hpp"
#include "platform/kit/windows.hpp"
#include "plotter/engine/config.hpp"
#include "plotter/engine/preferences.hpp"
#include "plotter/engine/resources.hpp"

namespace {

namespace fs = std::filesystem;
using namespace plotter::engine;

// The temporary stream closes at the end of the statement, so the text is on disk before the next
// call reads it. An existing file is replaced; the parent folder must already exist.
void Write_File(const fs::path& path, const std::string& text) { std::ofstream(path) << text; }

// A missing file gives an empty list, so comparing the result fails the test instead of stopping
// the run.
std::vector<std::string> Lines_Of(const fs::path& path) {
  std::vector<std::string> lines;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Gives each case its own home, suite and work folders in a tree named after the process id, so
// that test processes running side by side do not share files.
class Config_Test : public ::testing::Test {
 protected:
  fs::path root, home, suite, work, was;
  void SetUp() override {
    was = fs::current_path();
    root = fs::temp_directory_path() / ("plotter_config_" + std::to_string(getpid()));
    fs::remove_all(root);
    home = root / "home";
    suite = root / "suite";
    work = root / "work";
    fs::create_directories(home);
    fs::create_directories(suite);
    fs::create_directories(work);
    // Both variables point into the tree before the configuration is set up, so the settings land
    // under home and not in the user's own folder.
    setenv("HOME", home.c_str(), 1);
    setenv("QUANDREL", suite.c_str(), 1);
    kit::headless::Reset();
    ASSERT_TRUE(Init_Configure());
    // The preferences outlive a case, so what an earlier one changed is put back to the defaults
    // here.
    Set_Default_Preferences();
  }
  void TearDown() override {
    // Reading the startup directories can make the work folder current, so the old folder is
    // restored before the tree is deleted.
    fs::current_path(was);
    fs::remove_all(root);
    kit::Use_Resources(nullptr);
    kit::headless::Reset();
  }
  fs::path Settings() const { return home / ".qds"; }
};

TEST_F(Config_Test, LastDirectoryComesFromTqdSetOrSpectrelDir) {
  Read_Startup_Directories();
  EXPECT_TRUE(fs::is_directory(Settings()));  // made at start
  EXPECT_EQ(Config().suite_folder, suite.string());
  EXPECT_EQ(Config().preferences_file_name, "sptrl050.set");

  // The key is matched in lower case, behind blanks, a comment and an empty line; the LASTD line
  // after it must not replace the value.
  Write_File(Settings() / "tqd.set",
             "! settings\n\n   lastdirectory =   " + work.string() + "\nLASTD=/elsewhere\n");
  Read_Startup_Directories();
  EXPECT_EQ(Config().last_directory, work.string());
  EXPECT_EQ(fs::current_path(), work);

  // Without a LastDirectory line spectrel.dir is not read either.
  fs::current_path(was);
  Write_File(Settings() / "tqd.set", "! nothing here\n");
  // This puts a usable folder in spectrel.dir, so the empty result below shows that the mere
  // presence of tqd.set keeps it from being read.
  ASSERT_TRUE(Write_Last_Directory(work.string()));
  Read_Startup_Directories();
  EXPECT_EQ(Config().last_directory, "");
  EXPECT_EQ(fs::current_path(), was);

  // The directory written at close is read back where it was written.
  fs::remove(Settings() / "tqd.set");
  Read_Startup_Directories();
  EXPECT_EQ(Lines_Of(Settings() / "spectrel.dir"), std::vector<std::string>{work.string()});
  EXPECT_EQ(Config().last_directory, work.string());
  EXPECT_EQ(fs::current_path(), work);
}

TEST_F(Config_Test, LastJobJoinsFolderAndCode) {
  // The first line is the folder, the second the code: "/runs/" and "job1" join, an absolute code
  // stands alone, and a blank or absent code gives no job. The third row also shows that the
  // second row's job is not kept.
  struct Case {
    std::string file, job;
  } cases[] = {
      {"/runs/\njob1\n", "/runs/job1"},
      {"/runs/\n/other/job2\n", "/other/job2"},
      {"/runs/\n   \n", ""},
      {"/runs/\n", ""},
  };
  for (const Case& c : cases) {
    // Needed on the first pass, before anything has made the settings folder; later passes find it
    // there.
    fs::create_directories(Settings());
    Write_File(Settings() / "quandrel.dir", c.file);
    Read_Startup_Directories();
    EXPECT_EQ(Config().last_job, c.job) << c.file;
  }
}

TEST_F(Config_Test, RecentMenuShowsEmptyEntriesGreyed) {
  kit::Use_Resources(&Resources());
  ASSERT_TRUE(kit::WindowOpen("Spectrel", 800, 500, Main_Menu));
  // Index 1 is the second entry: command 40067, with the caption number one above the index.
  Config().recent_files[1] = "/data/pbso4.prf";
  Update_Recent_Menu();
  EXPECT_EQ(kit::model::Menu_Item(40038)->text, "1. <Empty>");
  EXPECT_EQ(kit::WMenuGetState(40038, kit::Item_Enabled), 0);
  EXPECT_EQ(kit::model::Menu_Item(40067)->text, "2. /data/pbso4.prf");
  EXPECT_EQ(kit::WMenuGetState(40067, kit::Item_Enabled), 1);
  EXPECT_EQ(kit::model::Menu_Item(40070)->text, "5. <Empty>");
}

TEST_F(Config_Test, PreferencesFileRoundTripsItsLines) {
  Read_Startup_Directories();
  std::string message;
  ASSERT_TRUE(Write_Preferences("local", message));
  const fs::path file = Settings() / "sptrl050.set";
  ASSERT_EQ(Startup_Preferences_Path(), file.string());
  const std::vector<std::string> lines = Lines_Of(file);
  ASSERT_EQ(lines.size(), 59u);
  EXPECT_EQ(lines[3], "  800  500   8571010  16711680  T");
  EXPECT_EQ(lines[5], "  F  T");
  EXPECT_EQ(lines[16], "       255         0         1       255         2         5  T");
  EXPECT_EQ(lines[13], "wqd2k");
  // Indexes count from 0 and each slot takes one line: slot 1 is at 16, so slot 7 is at 16 + 6 =
  // 22.
  EXPECT_EQ(lines[22], lines[16]);  // slot 7 is red like slot 1

  Plot_Preferences& p = Preferences();
  p.main_window.width = 1000;
  p.profile_style[2].marker_type = 99;  // held to the list's last entry
  p.contour.bands = 30;                 // more bands than level colours
  ASSERT_TRUE(Write_Preferences_To(file.string(), message));
  Set_Default_Preferences();
  // A width that is neither written nor expected, so the 1000 found below can only come from the
  // file.
  p.main_window.width = 1;
  ASSERT_TRUE(Read_Preferences(file.string(), message)) << message;
  EXPECT_EQ(p.main_window.width, 1000);
  EXPECT_EQ(p.profile_style[2].marker_type, 8);
  EXPECT_EQ(p.contour.bands, 20);
  EXPECT_EQ(Preferences_Lines(p).size(), 59u);
}

TEST_F(Config_Test, PreferencesFileFailuresNameTheSection) {
  Read_Startup_Directories();
  std::string message;
  const fs::path file = Settings() / "sptrl050.set";
  ASSERT_TRUE(Write_Preferences("global", message));
  // Each damaged file below starts from this intact copy, so the faults do not add up.
  std::vector<std::string> lines = Lines_Of(file);
  auto write = [&](const std::vector<std::string>& l) {
    std::ofstream out(file);
    for (const std::string& s : l) out << s << "\n";
  };

  EXPECT_FALSE(Read_Preferences((root / "none.set").string(), message));
  EXPECT_EQ(message, "Unable to read setting file " + (root / "none.set").string());

  // Ends after line 20: slots 1 to 3 read, the fourth missing.
  std::vector<std::string> cut(lines.begin(), lines.begin() + 20);
  // Colour 100 marks slot 1. Finding it after the failed read shows that values read before the
  // error stay in force and are not rolled back.
  cut[16] = "       100         0         1       100         2         5  T";
  write(cut);
  EXPECT_FALSE(Read_Preferences(file.string(), message));
  EXPECT_EQ(message,
            "Error reading setting of profiles data (the file ends before line 21 of " + file.string() + ")");
  EXPECT_EQ(Preferences().profile_style[0].line_colour, 100);

  // Without lines 14 and 15: read in full, the program names kept.
  Preferences().environment.refinement_program = "my_wqd2k";
  std::vector<std::string> short_env = lines;
  short_env.erase(short_env.begin() + 13, short_env.begin() + 15);
  write(short_env);
  EXPECT_TRUE(Read_Preferences(file.string(), message)) << message;
  EXPECT_EQ(Preferences().environment.refinement_program, "my_wqd2k");

  std::vector<std::string> bad = lines;
  bad[3] = "  800  5x0";
  write(bad);
  EXPECT_FALSE(Read_Preferences(file.string(), message));
  EXPECT_EQ(message, "Error reading main window preferences values (line 4 of " + file.string() + ")");

  // A folder in the file's place cannot be read.
  fs::remove(file);
  // On Linux an input stream may open a folder and fail only at the first read, so checking the
  // open alone would miss this case.
  fs::create_directories(file);
  EXPECT_FALSE(Read_Preferences(file.string(), message));
  EXPECT_EQ(message, "Unable to read setting file " + file.string());
}

}  // namespace
