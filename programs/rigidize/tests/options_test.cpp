// The command lines rigidize answers with its usage rather than taking an
// option for a file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/records/testing/command_table.hpp"

TEST(Rigidize_Options, HelpAndUnknownOptionsAreAnswered) {
  fixture::Expect_Command_Table(
      QS_PROGRAM_PATH,
      {
          {{"--help"}, 0, "usage: rigidize"},
          {{"in.vdf", "-o"}, 2, "rigidize: unknown option -o"},
          {{"caffeine.vdf", "out", "extra"}, 2, "rigidize: too many arguments (3): extra is not taken"},
      });
}

// A job run from outside its folder writes its outputs beside its input.
TEST(Rigidize_Options, AJobInAnotherFolderWritesBesideIt) {
  const std::filesystem::path dir = fixture::Job_In_Dotted_Folder(
      "rigidize-folder", std::filesystem::path(QS_SOURCE_DIR) / "examples/rigidize", {"caffeine.vdf"});
  std::string screen;
  EXPECT_EQ(fixture::Run_Program(dir, {QS_PROGRAM_PATH, "v1.2/caffeine.vdf"}, screen), 0) << screen;
  EXPECT_TRUE(std::filesystem::exists(dir / "v1.2/caffeine.tpcr")) << screen;
  EXPECT_FALSE(std::filesystem::exists(dir / "caffeine.tpcr"));
  std::filesystem::remove_all(dir);
}
