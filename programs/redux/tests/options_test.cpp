// The command lines redux answers with its usage rather than taking an
// option for a file, and a job run from another folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/records/testing/command_table.hpp"

TEST(Redux_Options, HelpAndUnknownOptionsAreAnswered) {
  fixture::Expect_Command_Table(QS_PROGRAM_PATH, {
                                                     {{"-h"}, 0, "usage: redux"},
                                                     {{"-thpp"}, 2, "redux: unknown option -thpp"},
                                                     {{"thpp", "x"}, 2, "redux: too many arguments (2)"},
                                                 });
}

// A job run from outside its folder reads its reflections beside it, else
// from the current folder, and writes its outputs beside it; a run that
// stops ends with status 1 when its keyboard is closed.
TEST(Redux_Options, AJobInAnotherFolderFindsItsDataBesideIt) {
  namespace fs = std::filesystem;
  const struct {
    const char* data;  // where the reflections are
    int status;
  } cases[] = {{"v1.2/thpp.hkl", 0}, {"thpp.hkl", 0}, {"", 1}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.data);
    const fs::path dir = fixture::Job_In_Dotted_Folder(
        "redux-folder", fs::path(QS_SOURCE_DIR) / "examples/redux", {"thpp.red"});
    if (*k.data != '\0') fs::copy_file(fs::path(QS_SOURCE_DIR) / "examples/redux/thpp.hkl", dir / k.data);
    std::string screen;
    EXPECT_EQ(fixture::Run_Program(dir, {QS_PROGRAM_PATH, "v1.2/thpp"}, screen), k.status) << screen;
    for (const char* name : {"thpp.out", "thpp.int", "thpp.rej"}) {
      EXPECT_EQ(fs::exists(dir / "v1.2" / name), k.status == 0) << name << "\n" << screen;
      EXPECT_FALSE(fs::exists(dir / name)) << name;
    }
    if (k.status != 0) {
      EXPECT_NE(screen.find(" => File: thpp.hkl not found!"), std::string::npos) << screen;
    }
    fs::remove_all(dir);
  }
}
