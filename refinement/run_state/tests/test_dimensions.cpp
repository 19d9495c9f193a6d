// The dimension file: the cases of the fixture (read by key, values as
// gfortran reads them), where the file is looked for, and a file that cannot be opened.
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

struct Dim_Case {
  std::string name;
  std::vector<std::string> lines;
  std::array<int32_t, 4> values{};
  std::vector<int> warned;
};

std::vector<Dim_Case> Load_Cases() {
  std::ifstream in(std::string(QS_TEST_DATA) + "/dim_cases.txt");
  std::vector<Dim_Case> cases;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::string rest = line.size() > 2 ? line.substr(2) : "";
    if (line[0] == 'C') {
      cases.push_back({rest, {}, {}, {}});
    } else if (line[0] == 'L') {
      cases.back().lines.push_back(rest.substr(0, rest.size() - 1));
    } else if (line[0] == 'V') {
      std::istringstream s(rest);
      for (int32_t& v : cases.back().values) s >> v;
    } else if (line[0] == 'W') {
      std::istringstream s(rest);
      for (int k; s >> k;) cases.back().warned.push_back(k);
    }
  }
  return cases;
}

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
    qd::Read_Dim_File();
    return {qd::Dim.MaxPOINT, qd::Dim.MaxREFLX, qd::Dim.MaxPARAM, qd::Dim.MaxOVERL};
  }
  fs::path home_, dir_;
};

const std::array<std::array<const char*, 2>, 4> Warning_Lines{{
    {"=>       WARNING: error reading MaxPOINT in file quandrel.dim",
     " =>                   Standard value MaxPOINT = 70000 adopted"},
    {"=>       WARNING: error reading MaxREFLX  in file quandrel.dim",
     " =>                   Standard value MaxREFLX = 20000 adopted"},
    {"=>       WARNING: error reading MaxPARAM  in file quandrel.dim",
     " =>                   Standard value MaxPARAM = 500 adopted"},
    {"=>       WARNING: error reading MaxOVERL  in file quandrel.dim",
     " =>                   Standard value MaxOVERL = 2024 adopted"},
}};

TEST_F(Dim_File_Test, FixtureCases) {
  std::vector<Dim_Case> cases = Load_Cases();
  ASSERT_GE(cases.size(), 20u);
  for (const Dim_Case& c : cases) {
    Write(qd::Dim_File_Name, c.lines);
    vdl::messages::Start_Recording();
    EXPECT_EQ(Read(), c.values) << c.name;
    std::vector<std::string> expected;
    for (int k : c.warned) {
      expected.push_back(Warning_Lines[k - 1][0]);
      expected.push_back(Warning_Lines[k - 1][1]);
    }
    EXPECT_EQ(vdl::messages::Recorded_Lines(), expected) << c.name;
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
