#pragma once
// A table of command lines of one program, each run in a fresh folder with
// the keyboard at its end: the exit status and a text the screen must
// show, and no file left in the folder whose name an option gave; and a
// folder for a job run from outside its own folder.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/records/testing/spawn_program.hpp"

namespace fixture {

struct Command_Case {
  std::vector<std::string> args;
  int status;
  std::string shown;  // a text the screen holds
};

inline void Expect_Command_Table(const std::string& program, const std::vector<Command_Case>& cases) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                    ("qs-commands-" + std::filesystem::path(program).filename().string() +
                                     "-" + std::to_string(::getpid()));
  for (const Command_Case& c : cases) {
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    std::vector<std::string> argv = c.args;
    argv.insert(argv.begin(), program);
    std::string screen;
    std::string line;
    for (const std::string& a : c.args) line += " " + a;
    SCOPED_TRACE(line);
    EXPECT_EQ(Run_Program(dir, argv, screen), c.status) << screen;
    EXPECT_NE(screen.find(c.shown), std::string::npos) << screen;
    for (const auto& e : std::filesystem::directory_iterator(dir))
      EXPECT_NE(e.path().filename().string()[0], '-') << e.path();
  }
  std::filesystem::remove_all(dir);
}

// A fresh folder for a run from outside a job's folder: the files of an
// example folder copied into its subfolder "v1.2" (a dot in a folder name
// must not start an extension).
inline std::filesystem::path Job_In_Dotted_Folder(const std::string& name,
                                                  const std::filesystem::path& example,
                                                  const std::vector<std::string>& files) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                    ("qs-" + name + "-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir / "v1.2");
  for (const std::string& f : files) std::filesystem::copy_file(example / f, dir / "v1.2" / f);
  return dir;
}

}  // namespace fixture
