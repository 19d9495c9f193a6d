// A compressed run expanded by the environment's program, started through
// platform/os in a folder of its own.
#include "plotter/files/numors.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/os/os.hpp"
#include "plotter/engine/preferences.hpp"

namespace {

namespace fs = std::filesystem;
namespace files = plotter::files;

// How the stand-in for the compression program was started, and the exit
// status it gives.
struct Start_Seen {
  std::vector<std::string> argv;
  std::string folder;
  bool wait = false;
  int status = 0;
};
Start_Seen seen;

// Notes its start and, when it succeeds, writes the expanded run beside
// the copy it was given.
int Record_Start(const std::vector<std::string>& argv, bool wait) {
  seen.argv = argv;
  seen.wait = wait;
  os::Current_Folder(seen.folder);
  const std::string& name = argv.back();
  if (seen.status == 0 && name.size() > 2) std::ofstream(name.substr(0, name.size() - 2)) << "run\n";
  return seen.status;
}

TEST(Expand_Compressed, TheProgramExpandsTheCopyInItsFolderAndTheCurrentFolderStays) {
  const fs::path dir = fs::temp_directory_path() / ("plotter_expand_" + std::to_string(getpid()));
  const fs::path temp = dir / "tmp";
  fs::create_directories(temp);
  fs::create_directories(dir / "runs");
  const fs::path compressed = dir / "runs" / "000101.Z";
  std::ofstream(compressed) << "compressed\n";
  setenv("TEMP", temp.c_str(), 1);
  files::Find_Run_Folders();
  plotter::engine::Preferences().environment.compression_program = "\"my unpack\" -d";
  os::Set_Start_Routine(Record_Start);
  const fs::path here = fs::current_path();

  files::Expanded_Run run;
  std::string message;
  ASSERT_TRUE(files::Expand_Compressed(compressed.string(), run, message)) << message;
  EXPECT_EQ(seen.argv, (std::vector<std::string>{"my unpack", "-d", "./000101.Z"}));
  EXPECT_TRUE(seen.wait);
  EXPECT_TRUE(fs::equivalent(seen.folder, run.folder)) << seen.folder;
  EXPECT_EQ(fs::current_path(), here);
  EXPECT_EQ(run.name, "000101");
  EXPECT_EQ(fs::path(run.path), fs::path(run.folder) / "000101");
  EXPECT_TRUE(fs::exists(run.path));
  files::Remove_Expanded(run);
  EXPECT_TRUE(fs::is_empty(temp));

  // A program that fails: its status in the reason, nothing left behind,
  // the current folder as it was and the run itself kept.
  seen.status = 3;
  EXPECT_FALSE(files::Expand_Compressed(compressed.string(), run, message));
  EXPECT_NE(message.find("it was not expanded by \"\"my unpack\" -d\" (exit status 3)"), std::string::npos)
      << message;
  EXPECT_TRUE(run.folder.empty());
  EXPECT_TRUE(fs::is_empty(temp));
  EXPECT_EQ(fs::current_path(), here);
  EXPECT_TRUE(fs::exists(compressed));

  os::Set_Start_Routine(nullptr);
  plotter::engine::Preferences().environment.compression_program.clear();
  unsetenv("TEMP");
  fs::remove_all(dir);
}

}  // namespace
