// The command lines modalis answers with its usage rather than taking an
// option for a file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/records/testing/command_table.hpp"

TEST(Modalis_Options, HelpAndUnknownOptionsAreAnswered) {
  fixture::Expect_Command_Table(QS_PROGRAM_PATH, {
                                                     {{"--help"}, 0, "usage: modalis"},
                                                     {{"--help=1"}, 2, "modalis: unknown option --help=1"},
                                                     {{"mno", "x"}, 2, "modalis: too many arguments (2)"},
                                                 });
}

// A job run from outside its folder writes its outputs beside its input.
TEST(Modalis_Options, AJobInAnotherFolderWritesBesideIt) {
  const std::filesystem::path dir = fixture::Job_In_Dotted_Folder(
      "modalis-folder", std::filesystem::path(QS_SOURCE_DIR) / "examples/modalis", {"mno.smb"});
  std::string screen;
  EXPECT_EQ(fixture::Run_Program(dir, {QS_PROGRAM_PATH, "v1.2/mno"}, screen), 0) << screen;
  EXPECT_TRUE(std::filesystem::exists(dir / "v1.2/mno.bsr")) << screen;
  EXPECT_FALSE(std::filesystem::exists(dir / "mno.bsr"));
  std::filesystem::remove_all(dir);
}
