#pragma once
// Runs the calculator in a fresh folder with a scripted standard input and
// gives back its screen; the golden screens of the tests (snapshots of the
// program's own output, first line a note saying so) are compared line by
// line, or rewritten when QS_WRITE_GOLDEN is set.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <unistd.h>

#include <sys/wait.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace orbicon_run {

namespace fs = std::filesystem;

inline std::string Bytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// A fresh, empty folder named after the running test and the process.
inline fs::path Fresh_Folder() {
  std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
  for (char& c : test)
    if (c == '/') c = '-';
  const fs::path dir = fs::temp_directory_path() / ("qs-orbicon-" + test + "-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

struct Run_Result {
  int status = -1;     // exit status, -1 when the program did not exit
  std::string screen;  // everything written to the standard output
};

// The calculator in dir, its standard input the given text.
inline Run_Result Run_With(const fs::path& dir, const std::string& input) {
  std::ofstream(dir / "stdin.txt", std::ios::binary) << input;
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addchdir_np(&fa, dir.c_str());
  posix_spawn_file_actions_addopen(&fa, 0, "stdin.txt", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 1, "screen.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&fa, 2, "stderr.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::string path = QS_PROGRAM_PATH;
  char* argv[] = {path.data(), nullptr};
  pid_t pid = 0;
  Run_Result r;
  if (posix_spawn(&pid, path.c_str(), &fa, nullptr, argv, environ) == 0) {
    int st = 0;
    if (waitpid(pid, &st, 0) == pid && WIFEXITED(st)) r.status = WEXITSTATUS(st);
  }
  posix_spawn_file_actions_destroy(&fa);
  r.screen = Bytes(dir / "screen.txt");
  return r;
}

inline constexpr const char* Golden_Note =
    "# Snapshot of the calculator's own screen (QS_WRITE_GOLDEN=1); it guards the layout, the facts are "
    "checked against the oracles elsewhere.";

// The screen against the golden file tests/data/<name> (note line skipped).
inline void Expect_Golden(const std::string& screen, const std::string& name) {
  const fs::path golden = fs::path(QS_TEST_DATA) / name;
  if (std::getenv("QS_WRITE_GOLDEN") != nullptr) {
    std::ofstream(golden, std::ios::binary) << Golden_Note << "\n" << screen;
    return;
  }
  std::vector<std::string> want = Lines(Bytes(golden));
  ASSERT_FALSE(want.empty()) << golden;
  want.erase(want.begin());
  const std::vector<std::string> got = Lines(screen);
  for (std::size_t i = 0; i < want.size() && i < got.size(); ++i)
    ASSERT_EQ(got[i], want[i]) << name << " line " << i + 2;
  EXPECT_EQ(got.size(), want.size()) << name;
}

}  // namespace orbicon_run
