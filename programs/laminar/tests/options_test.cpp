// The command lines laminar answers with its usage rather than taking an
// option for a file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/records/testing/command_table.hpp"

TEST(Laminar_Options, HelpAndUnknownOptionsAreAnswered) {
  fixture::Expect_Command_Table(QS_PROGRAM_PATH,
                                {
                                    {{"-h"}, 0, "usage: laminar"},
                                    {{"--out", "zns.lmnr"}, 2, "laminar: unknown option --out"},
                                    {{"zns.lmnr", "2"}, 2, "laminar: too many arguments (2)"},
                                });
}

// A job run from outside its folder writes its outputs beside its input.
TEST(Laminar_Options, AJobInAnotherFolderWritesBesideIt) {
  const std::filesystem::path dir = fixture::Job_In_Dotted_Folder(
      "laminar-folder", std::filesystem::path(QS_SOURCE_DIR) / "examples/laminar_zns", {"zns_powder.lmnr"});
  ::setenv("QUANDREL", (std::string(QS_SOURCE_DIR) + "/data").c_str(), 1);
  std::string screen;
  EXPECT_EQ(fixture::Run_Program(dir, {QS_PROGRAM_PATH, "v1.2/zns_powder.lmnr"}, screen), 0) << screen;
  EXPECT_TRUE(std::filesystem::exists(dir / "v1.2/zns_powder.out")) << screen;
  EXPECT_FALSE(std::filesystem::exists(dir / "zns_powder.out"));
  std::filesystem::remove_all(dir);
}
