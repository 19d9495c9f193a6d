// The dimension file: the forms of its lines that read and those refused,
// where the file is looked for, and a file that cannot be opened.
#include "qd/run_state/dimensions.hpp"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "qd/run_state/run_state.hpp"
#include "vdl/messages/recording.hpp"

namespace fs = std::filesystem;

namespace {

// Each test runs in a directory of its own, QUANDREL unset.
class Dim_File_Test : public ::testing::Test {
 protected:
  void SetUp() override {
    home_ = fs::current_path();
    dir_ = fs::temp_directory_path() / ("qd-dim-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "folder");
    fs::current_path(dir_);
    ::unsetenv("QUANDREL");
    vdl::messages::Start_Recording();
  }
  void TearDown() override {
    fs::current_path(home_);
    fs::remove_all(dir_);
    ::unsetenv("QUANDREL");
  }
  static void Write(const fs::path& path, const std::vector<std::string>& lines) {
    std::ofstream out(path);
    for (const std::string& l : lines) out << l << '\n';
  }
  static std::array<int32_t, 4> Read() {
    qd::Dim = {0, 0, 0, 0, 1, {}};
    EXPECT_EQ(qd::Read_Dim_File(), "");
    return {qd::Dim.MaxPOINT, qd::Dim.MaxREFLX, qd::Dim.MaxPARAM, qd::Dim.MaxOVERL};
  }
  fs::path home_, dir_;
};

// The forms of the file that read, each with the dimensions it gives.
TEST_F(Dim_File_Test, LinesReadAsTheControlFileReadsThem) {
  const struct {
    const char* what;
    std::vector<std::string> lines;
    std::array<int32_t, 4> values;
  } cases[] = {
      {"the toolbar's file",
       {"MaxPOINT = 80000  ! maximum", "MaxREFLX = 30000  ! maximum", "MaxPARAM = 700  ! maximum",
        "MaxOVERL = 3000  ! maximum", "shorten  = 0 ! not read here"},
       {80000, 30000, 700, 3000}},
      {"the line a message tells the user to write", {"MaxREFLX = 40000"}, {70000, 40000, 500, 2024}},
      {"a tab before the =", {"MaxREFLX\t= 10 !"}, {70000, 10, 500, 2024}},
      {"a comment past column 80",
       {"MaxPOINT = 50000" + std::string(70, ' ') + "! late"},
       {50000, 20000, 500, 2024}},
      {"keys in any case and order, comments and blank lines between",
       {"! dimensions", "maxparam = 800 ! p", "", "MAXPOINT=90000!", "  MaxOVERL =    9    ! x"},
       {90000, 20000, 800, 9}},
      {"a key commented out", {"! MaxPOINT = 50000", "MaxREFLX = 25000"}, {70000, 25000, 500, 2024}},
      {"an empty file", {}, {70000, 20000, 500, 2024}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Write(qd::Dim_File_Name, c.lines);
    vdl::messages::Start_Recording();
    qd::Dim = {0, 0, 0, 0, 1, {}};
    EXPECT_EQ(qd::Read_Dim_File(), "");
    EXPECT_EQ(
        (std::array<int32_t, 4>{qd::Dim.MaxPOINT, qd::Dim.MaxREFLX, qd::Dim.MaxPARAM, qd::Dim.MaxOVERL}),
        c.values);
    EXPECT_TRUE(vdl::messages::Recorded_Lines().empty());
  }
}

// A value that does not read as written is refused naming the file, the
// line and the field, never read as another value or the standard one.
TEST_F(Dim_File_Test, ValuesThatDoNotReadAreRefused) {
  const struct {
    std::vector<std::string> lines;
    std::string says;
  } cases[] = {
      {{"MaxREFLX = 10,5 !"}, "quandrel.dim, line 1: MaxREFLX takes 1 value and the line holds more"},
      {{"MaxREFLX = 10 5"}, "quandrel.dim, line 1: MaxREFLX takes 1 value and the line holds more"},
      {{"MaxREFLX = 3.5e2 !"}, "field 1 of MaxREFLX, '3.5e2', is not a number"},
      {{"MaxREFLX = abc"}, "field 1 of MaxREFLX, 'abc', is not a number"},
      {{"MaxREFLX = ?"}, "field 1 of MaxREFLX, '?', is not a number"},
      {{"MaxREFLX = nan"}, "field 1 of MaxREFLX, 'nan', is not a number"},
      {{"MaxREFLX = 1e39"}, "field 1 of MaxREFLX, '1e39', is not a number"},
      {{"MaxREFLX = 99999999999"}, "field 1 of MaxREFLX, '99999999999', is not a number"},
      {{"MaxREFLX = 30000!", "MaxREFLX =      ! maximum"}, "quandrel.dim, line 2: MaxREFLX stands twice"},
      {{"MaxPOINT = 8", "MaxREFLX =      ! maximum"},
       "quandrel.dim, line 2: MaxREFLX takes 1 value and the line holds fewer"},
      {{"MaxOVERL = 0"}, "quandrel.dim, line 1: MaxOVERL must be 1 or more, not 0"},
      {{"MaxOVERL = -5 ! maximum"}, "quandrel.dim, line 1: MaxOVERL must be 1 or more, not -5"},
      {{"MaxPARAM = 600 !", "MaxPARAM = 900 !"},
       "quandrel.dim, line 2: MaxPARAM stands twice (line 1 gives it already)"},
      {{"MaxREFL = 10"}, "quandrel.dim, line 1: unknown keyword MaxREFL (MaxREFLX?)"},
      {{"50000 ! points"}, "quandrel.dim, line 1: a value without its key"},
      {{"MaxPOINT 50000 ! points"}, "quandrel.dim, line 1: MaxPOINT takes \"= value\" after it"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.says);
    Write(qd::Dim_File_Name, c.lines);
    qd::Dim = {0, 0, 0, 0, 1, {}};
    EXPECT_NE(qd::Read_Dim_File().find(c.says), std::string::npos) << qd::Read_Dim_File();
    EXPECT_EQ(
        (std::array<int32_t, 4>{qd::Dim.MaxPOINT, qd::Dim.MaxREFLX, qd::Dim.MaxPARAM, qd::Dim.MaxOVERL}),
        (std::array<int32_t, 4>{70000, 20000, 500, 2024}));
  }
}

TEST_F(Dim_File_Test, NoFileGivesStandardValuesSilently) {
  EXPECT_EQ(Read(), (std::array<int32_t, 4>{70000, 20000, 500, 2024}));
  ::setenv("QUANDREL", "   ", 1);
  EXPECT_EQ(Read(), (std::array<int32_t, 4>{70000, 20000, 500, 2024}));
  ::setenv("QUANDREL", (dir_ / "folder").c_str(), 1);  // no file there
  EXPECT_EQ(Read(), (std::array<int32_t, 4>{70000, 20000, 500, 2024}));
  EXPECT_TRUE(vdl::messages::Recorded_Lines().empty());
}

// A stop on a full dimension names the file the run read and the line to
// raise, or the line to put in a file of the working folder.
TEST_F(Dim_File_Test, AdviceNamesTheFileAndTheLineToRaise) {
  Read();
  EXPECT_EQ(qd::Raise_Dimension_Advice("MaxREFLX", 20000),
            " Raise MaxREFLX (now 20000): put the line \"MaxREFLX = 40000\" in a file quandrel.dim of the "
            "working folder");
  // The line the advice gives reads as written.
  Write(qd::Dim_File_Name, {"MaxREFLX = 40000"});
  EXPECT_EQ(Read()[1], 40000);
  fs::remove(qd::Dim_File_Name);
  Write(dir_ / "folder" / "quandrel.dim", {"MaxREFLX = 300 ! reflections"});
  ::setenv("QUANDREL", (dir_ / "folder").c_str(), 1);
  Read();
  EXPECT_EQ(qd::Raise_Dimension_Advice("MaxREFLX", 300), " Raise MaxREFLX (now 300) on its line of " +
                                                             (dir_ / "folder" / "quandrel.dim").string() +
                                                             ", e.g. \"MaxREFLX = 600\"");
}

TEST_F(Dim_File_Test, WorkingDirectoryBeforeTheQuandrelFolder) {
  Write(dir_ / "folder" / "quandrel.dim", {"MaxPOINT=1!", "MaxREFLX=2!", "MaxPARAM=3!", "MaxOVERL=4!"});
  ::setenv("QUANDREL", (dir_ / "folder").c_str(), 1);
  EXPECT_EQ(Read(), (std::array<int32_t, 4>{1, 2, 3, 4}));
  ::setenv("QUANDREL", ((dir_ / "folder").string() + "/   ").c_str(), 1);
  EXPECT_EQ(Read(), (std::array<int32_t, 4>{1, 2, 3, 4}));
  Write(qd::Dim_File_Name, {"MaxPOINT=5!", "MaxREFLX=6!", "MaxPARAM=7!", "MaxOVERL=8!"});
  EXPECT_EQ(Read(), (std::array<int32_t, 4>{5, 6, 7, 8}));
  // Edited between two reads: the next read takes the new values.
  Write(qd::Dim_File_Name, {"MaxPOINT=9!", "MaxREFLX=6!", "MaxPARAM=7!", "MaxOVERL=8!"});
  EXPECT_EQ(Read()[0], 9);
}

TEST_F(Dim_File_Test, FolderSeparatorByPlatform) {
  struct Case {
    const char* folder;
    const char* tag;
    const char* path;
  };
  const Case cases[] = {
      {"C:\\q", "WIN", "C:\\q\\quandrel.dim"},     {"C:\\q\\", "WIN", "C:\\q\\quandrel.dim"},
      {"C:/q/", "WIN", "C:/q/\\quandrel.dim"},     {"/opt/q", "LIN", "/opt/q/quandrel.dim"},
      {"/opt/q/  ", "MAC", "/opt/q/quandrel.dim"}, {"/opt/q", "SOL", "/opt/q/quandrel.dim"},
      {"/opt/q", "XYZ", "/opt/qquandrel.dim"},
  };
  for (const Case& c : cases) EXPECT_EQ(qd::Dim_File_In_Folder(c.folder, c.tag), c.path) << c.folder;
  EXPECT_EQ(qd::Dim_File_In_Folder(std::string(250, 'd'), "LIN").size(), 256u);
  EXPECT_EQ(qd::Platform_Tag, "LIN");
}

TEST_F(Dim_File_Test, FileThatCannotBeOpened) {
  // A socket is there as a file but does not open for reading.
  int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(s, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::snprintf(address.sun_path, sizeof address.sun_path, "%s", "quandrel.dim");
  ASSERT_EQ(::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  EXPECT_EQ(Read(), (std::array<int32_t, 4>{70000, 20000, 500, 2024}));
  EXPECT_EQ(vdl::messages::Recorded_Lines(),
            (std::vector<std::string>{"=>       WARNING: error opening file quandrel.dim",
                                      " =>                   Standard dimensions are adopted"}));
  ::close(s);
}

}  // namespace
