#pragma once
// A program of the suite run by a test as a user runs it: an argument
// vector (no shell) in a folder, its keyboard at the end of its input, its
// screen and errors in one file of the folder.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern char** environ;

namespace fixture {

// The exit status (-1 when the program could not be started or did not
// exit), the screen in screen; argv[0] is looked up on PATH when it has no
// "/".
inline int Run_Program(const std::filesystem::path& dir, std::vector<std::string> argv, std::string& screen) {
  std::vector<char*> p;
  for (auto& a : argv) p.push_back(a.data());
  p.push_back(nullptr);
  const std::string out = (dir / "screen.txt").string();
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addchdir_np(&files, dir.c_str());
  posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&files, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&files, 1, 2);
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, p[0], &files, nullptr, p.data(), environ);
  posix_spawn_file_actions_destroy(&files);
  if (rc != 0) return -1;
  int status = 0;
  ::waitpid(pid, &status, 0);
  std::ifstream in(out, std::ios::binary);
  screen.assign(std::istreambuf_iterator<char>(in), {});
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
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
