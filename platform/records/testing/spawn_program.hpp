#pragma once
// A program of the suite run by a test as a user runs it: an argument
// vector (no shell) in a folder, its keyboard at the end of its input, its
// screen and errors in one file of the folder.
#include <sys/wait.h>

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/records/testing/spawn_in.hpp"

namespace fixture {

// The exit status (-1 when the program could not be started or did not
// exit), the screen in screen; argv[0] is looked up on PATH when it has no
// "/".
inline int Run_Program(const std::filesystem::path& dir, std::vector<std::string> argv, std::string& screen) {
  const std::string out = (dir / "screen.txt").string();
  const int st = Spawn_In(dir, argv, "/dev/null", out);
  std::ifstream in(out, std::ios::binary);
  screen.assign(std::istreambuf_iterator<char>(in), {});
  return st >= 0 && WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

// A test of a program in a fresh folder of its own holding a copy of the
// files of data (the test's data folder): Run starts the program (its path
// given) there.
class Program_Test : public ::testing::Test {
 protected:
  std::filesystem::path dir;
  std::string program, data;
  Program_Test(std::string program_path, std::string data_dir)
      : program(std::move(program_path)), data(std::move(data_dir)) {}
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir = std::filesystem::temp_directory_path() / ("qs-" + std::string(info->test_suite_name()) + "-" +
                                                    info->name() + "-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    for (const auto& e : std::filesystem::directory_iterator(data))
      std::filesystem::copy_file(e.path(), dir / e.path().filename());
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  int Run(std::vector<std::string> args, std::string& screen) {
    args.insert(args.begin(), program);
    return Run_Program(dir, args, screen);
  }
};

}  // namespace fixture
