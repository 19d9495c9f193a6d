// The command lines qd2k answers with its usage rather than taking an
// option for a file, and a sequential line short of its words.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/records/testing/command_table.hpp"

TEST(Qd2k_Options, HelpAndUnknownOptionsAreAnswered) {
  fixture::Expect_Command_Table(
      QS_PROGRAM_PATH, {
                           {{"--help"}, 0, "usage: qd2k job [data]"},
                           {{"pbso4", "-h"}, 0, "qd2k seq|cyc job data first last"},
                           {{"pbso4", "neutron.dat", "-thread=2"}, 2, "qd2k: unknown option -thread=2"},
                           {{"-pbso4"}, 2, "qd2k: unknown option -pbso4"},
                           {{"seq", "pbso4", "-tmp", "t.txt"}, 2, "unknown option -tmp"},
                           {{"seq", "pbso4"}, 1, "Error in command line!"},
                       });
}

// A dimension file that gives one key sets that dimension alone, and the
// run that passes it names the key to raise.
TEST(Qd2k_Options, ADimensionFileOfOneKey) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("qd2k-dim-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  for (const char* f : {"pbso4.pcr", "neutron.dat"})
    fs::copy_file(fs::path(QS_SOURCE_DIR) / "examples/pbso4" / f, dir / f);
  std::ofstream(dir / "quandrel.dim") << "MaxREFLX = 10 !\n";
  std::string screen;
  EXPECT_EQ(fixture::Run_Program(dir, {QS_PROGRAM_PATH, "pbso4", "neutron.dat"}, screen), 1);
  EXPECT_NE(screen.find("more than MaxREFLX ="), std::string::npos) << screen;
  EXPECT_NE(screen.find("MaxREFLX in quandrel.dim"), std::string::npos) << screen;
  fs::remove_all(dir);
}

// A job in a folder whose name holds a dot, run from the folder above: the
// data file the control file names is found beside it, the outputs are
// written there, and the rewritten control file names its data as before.
TEST(Qd2k_Options, AJobInAnotherFolderFindsItsDataBesideIt) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("qd2k-folder-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "v1.2");
  for (const char* f : {"pbso4.pcr", "neutron.dat"})
    fs::copy_file(fs::path(QS_SOURCE_DIR) / "examples/pbso4" / f, dir / "v1.2" / f);
  for (const std::vector<std::string>& job :
       std::vector<std::vector<std::string>>{{"v1.2/pbso4", "neutron.dat"}, {"./v1.2/pbso4.pcr"}}) {
    fs::remove(dir / "v1.2/pbso4.sum");
    std::vector<std::string> argv = job;
    argv.insert(argv.begin(), QS_PROGRAM_PATH);
    std::string screen;
    EXPECT_EQ(fixture::Run_Program(dir, argv, screen), 0) << screen;
    EXPECT_TRUE(fs::exists(dir / "v1.2/pbso4.sum")) << job[0];
    EXPECT_FALSE(fs::exists(dir / "pbso4.sum"));
    std::ifstream pcr(dir / "v1.2/pbso4.pcr");
    std::string text((std::istreambuf_iterator<char>(pcr)), {});
    EXPECT_NE(text.find("\nneutron.dat\n"), std::string::npos);
  }
  fs::remove_all(dir);
}
