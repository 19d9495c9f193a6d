// The command lines qdtoolbar answers with its usage rather than taking an
// option for a file: the view options of every windowed program
// (-script=, -scripted, -grab=) and at most one argument, the job file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/records/testing/command_table.hpp"
#include "platform/records/testing/spawn_program.hpp"

TEST(Qdtoolbar_Options, HelpAndUnknownOptionsAreAnswered) {
  fixture::Expect_Command_Table(QS_PROGRAM_PATH,
                                {
                                    {{"--help"}, 0, "usage: qdtoolbar"},
                                    {{"-scripted"}, 2, "qdtoolbar: -scripted needs a script"},
                                    {{"-h"}, 0, "-grab=<picture>  the window saved as a picture at the end"},
                                    {{"-grab="}, 2, "qdtoolbar: -grab= names no file"},
                                    {{"-verbose"}, 2, "qdtoolbar: unknown option -verbose"},
                                    {{"f1", "f2", "f3"}, 2, "qdtoolbar: too many arguments (3)"},
                                    {{"a", "b"}, 2, "qdtoolbar: too many arguments (2): b is not taken"},
                                });
}

// The toolbar with HOME empty (or unset) ends well, says that there is no
// settings folder, and writes no settings anywhere: not at the root, not
// in the folder it ran in.
TEST(Qdtoolbar_Options, WithoutAHomeNothingIsWrittenAndTheReasonIsSaid) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                    ("qs-qdtoolbar-home-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "acts.txt") << "menu 40009\n";
  const bool root_had = std::filesystem::exists("/.qds");
  const char* kept = std::getenv("HOME");
  const std::string old_home = kept ? kept : "";
  for (const bool unset : {false, true}) {
    SCOPED_TRACE(unset ? "HOME unset" : "HOME empty");
    if (unset)
      ::unsetenv("HOME");
    else
      ::setenv("HOME", "", 1);
    std::string screen;
    EXPECT_EQ(fixture::Run_Program(dir, {QS_PROGRAM_PATH, "-scripted", "-script=acts.txt"}, screen), 0)
        << screen;
    EXPECT_NE(screen.find(unset ? "qdtoolbar: HOME is not set: there is no settings folder"
                                : "qdtoolbar: HOME is empty: there is no settings folder"),
              std::string::npos)
        << screen;
    std::vector<std::string> left;
    for (const auto& e : std::filesystem::directory_iterator(dir))
      left.push_back(e.path().filename().string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"acts.txt", "screen.txt"}));
  }
  if (kept) ::setenv("HOME", old_home.c_str(), 1);
  EXPECT_EQ(std::filesystem::exists("/.qds"), root_had);
  std::filesystem::remove_all(dir);
}
