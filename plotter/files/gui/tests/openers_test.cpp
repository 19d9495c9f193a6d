// Opening profile files into the list and the recent-files list.
#include "plotter/files/openers.hpp"
#include "plotter/files/gui/gui.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/kit/headless.hpp"
#include "platform/kit/message_box.hpp"
#include "platform/kit/resources.hpp"
#include "platform/kit/windows.hpp"
#include "platform/records/records.hpp"
#include "plotter/engine/config.hpp"
#include "plotter/engine/resources.hpp"
#include "plotter/engine/state.hpp"
#include "plotter/profiles/profiles.hpp"
#include "plotter_window.hpp"

namespace {

namespace fs = std::filesystem;
using namespace plotter;
using Entries = std::array<std::string, 5>;

// The path is joined as plain text because the tests compare it with box texts and recent entries
// letter by letter.
std::string Data(const std::string& name) { return std::string(QS_FILES_DATA) + "/" + name; }

// Every test starts with an open main window and a reset menu state, and TearDown empties the
// shared profile list and the kit, so tests do not depend on their order.
class Openers_Test : public ::testing::Test {
 protected:
  fs::path dir = fs::temp_directory_path() / ("openers_" + std::to_string(getpid()));
  void SetUp() override {
    fs::create_directories(dir);
    ASSERT_TRUE(plotter_window::Open_Plotter_Window(dir));
    engine::Reset_Menu_State();
  }
  void TearDown() override {
    fs::remove_all(dir);
    engine::Delete_All_Profiles();
    kit::Use_Resources(nullptr);
    kit::headless::Reset();
  }
  // Searches the recorded calls from the newest back and gives an empty text if there was no box.
  // A call that shows no box leaves the previous box as the answer, so tests with several cases
  // rely on the texts being different.
  std::string Last_Box() {
    for (auto it = kit::headless::Calls().rbegin(); it != kit::headless::Calls().rend(); ++it)
      if (it->kind == kit::headless::Call_Kind::Message_Box) return it->text;
    return "";
  }
};

TEST_F(Openers_Test, RecentEntriesMoveByTheirRule) {
  struct Case {
    Entries before;
    std::string added;
    Entries after;
  } cases[] = {
      {{"a", "b", "c", "-", "-"}, "b", {"b", "a", "c", "-", "-"}},
      {{"a", "b", "c", "d", "e"}, "x", {"x", "a", "b", "c", "d"}},
      {{"a", "b", "c", "-", "-"}, "a", {"a", "b", "c", "-", "-"}},
      {{"a", "b", "c", "d", "e"}, "e", {"e", "b", "c", "d", "a"}},
      {{"a", "b", "c", "-", "-"}, "A", {"A", "a", "b", "c", "-"}},
  };
  for (const Case& c : cases) {
    engine::Config().recent_files = c.before;
    files::Add_Recent_File(c.added);
    EXPECT_EQ(engine::Config().recent_files, c.after) << c.added;
  }
  engine::Config().recent_files = {"/x/one.prf", "/x/two.dat", "-", "-", "-"};
  ASSERT_EQ(records::Write_Text_File(files::Recent_Files_Path(), files::Recent_Files_Lines()), records::Ok);
  // Memory is cleared between writing and reading, so what is found afterwards came from the file.
  engine::Config().recent_files.fill("-");
  {
    // The inner block closes the stream, which puts the two extra lines on disk before the file is
    // read. They are lines six and seven, past the five entries, and must be ignored.
    std::ofstream more(files::Recent_Files_Path(), std::ios::app);
    more << "six\nseven\n";
  }
  files::Read_Recent_Files();
  EXPECT_EQ(engine::Config().recent_files, (Entries{"/x/one.prf", "/x/two.dat", "-", "-", "-"}));
}

TEST_F(Openers_Test, ASecondProfileFileReplacesTheFirstOnlyWhenAsked) {
  profiles::Plot_Profile_List& list = profiles::List();
  ASSERT_TRUE(files::gui::Open_Prf_File(Data("pbso4.prf")));
  EXPECT_EQ(list.nperfiles, 1);
  EXPECT_TRUE(engine::State().prf_mode);
  EXPECT_EQ(engine::State().xspace, "2theta");
  EXPECT_EQ(engine::Config().recent_files[0], Data("pbso4.prf"));

  // The answer is queued before the call, because the box is raised and answered inside it.
  kit::headless::Queue_Answer(kit::Button::No);
  EXPECT_FALSE(files::gui::Open_Prf_File(Data("regions.prf")));
  EXPECT_EQ(list.nperfiles, 1);
  EXPECT_EQ(list.files[1].file_name, "pbso4.prf");
  // The refused file leaves no trace in the slot after the first, though it does become the newest
  // recent file.
  EXPECT_TRUE(list.files[2].file_name.empty());
  EXPECT_EQ(engine::Config().recent_files[0], Data("regions.prf"));
  EXPECT_EQ(Last_Box(),
            "The main window contain a PRF profile:\r\rpbso4.prf\r\rDo you want overwrite this profile?");

  kit::headless::Queue_Answer(kit::Button::Yes);
  EXPECT_TRUE(files::gui::Open_Prf_File(Data("regions.prf")));
  EXPECT_EQ(list.nperfiles, 1);
  EXPECT_EQ(list.files[1].file_name, "regions.prf");
  // The point count shows that the slot holds the new file's data and not just its name.
  EXPECT_EQ(list.profiles[1].n_points, 300);

  EXPECT_FALSE(files::gui::Open_Prf_File(Data("none.prf")));
  EXPECT_EQ(Last_Box(), "ERROR 00: File not found: " + Data("none.prf"));
  EXPECT_EQ(list.nperfiles, 1);
}

TEST_F(Openers_Test, TheListTakesNoMoreThanItsSlots) {
  // Only the count is set; no profiles stand behind it. That is enough for the limit check and
  // saves loading 2000 files.
  profiles::List().nperfiles = profiles::Max_Profiles;
  EXPECT_FALSE(files::gui::Open_Prf_File(Data("pbso4.prf")));
  EXPECT_EQ(Last_Box(), "No more than 2000 profiles can be loaded");
  EXPECT_EQ(profiles::List().nperfiles, profiles::Max_Profiles);
  profiles::List().nperfiles = 0;
}

TEST_F(Openers_Test, RecentEntriesReopenByTheirExtension) {
  // Expected boxes for entries that cannot be opened: a blank one, the "-" of an unused place,
  // files that are not there and an ending nobody reads. The upper-case .BUF is still taken as a
  // buffer file.
  struct Case {
    std::string entry, box;
  } cases[] = {
      {"  ", "Bad name: len_trim=0"},
      {"-", "Bad name: without extension"},
      {"/x/set.BUF", "File doesn't exist..."},
      {"/x/run.xye", "ERROR in file: run.xye\r The file /x/run.xye doesn't exist"},
      {"/x/run.zip", "Unknown file extension"},  // the box drops trailing blanks
  };
  for (const Case& c : cases) {
    files::gui::Open_Recent_File(c.entry);
    EXPECT_EQ(Last_Box(), c.box) << c.entry;
  }
  const fs::path xrf = dir / "fit.xrf";
  // A small file with two points and no peaks, enough for the extension to lead to a successful
  // load.
  std::ofstream(xrf) << "fit\nx\nScattering Variable: 2theta\nPoints: 2\nPeaks: 0\nh\n1 2 3 0 1\n2 3 4 0 1\n";
  files::gui::Open_Recent_File(xrf.string());
  EXPECT_EQ(profiles::List().nperfiles, 1);
}

}  // namespace
