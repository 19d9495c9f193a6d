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
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "../../qd2k/tests/qd2k_job.hpp"

namespace orbicon_run {

namespace fs = std::filesystem;

using qd2k_job::Bytes;
using qd2k_job::Lines;

// A fresh, empty folder named after the running test and the process.
inline fs::path Fresh_Folder() { return qd2k_job::Fresh_Folder("qs-orbicon-"); }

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

// Whole runs, each from its input in a fresh folder, against their golden
// screens <name>.screen; prepare (when given) puts files in the folder.
inline void Expect_Golden_Runs(const std::vector<std::pair<std::string, std::string>>& runs,
                               void (*prepare)(const fs::path&) = nullptr) {
  for (const auto& [name, input] : runs) {
    const fs::path dir = Fresh_Folder();
    if (prepare != nullptr) prepare(dir);
    const Run_Result r = Run_With(dir, input);
    EXPECT_EQ(r.status, 0) << name;
    Expect_Golden(r.screen, name + ".screen");
    fs::remove_all(dir);
  }
}

// The blocks of a fixture: a line opening with one of the kinds starts a
// block, its "|"-separated fields after the kind word are the head, the
// lines up to the next block its rows; comment lines are skipped.
struct Block {
  std::string kind;
  std::vector<std::string> head;
  std::vector<std::string> rows;
};

inline std::vector<Block> Fixture_Blocks(const std::string& file, const std::vector<std::string>& kinds) {
  std::vector<Block> out;
  for (const std::string& line : Lines(Bytes(fs::path(QS_TEST_DATA) / file))) {
    if (line.rfind("#", 0) == 0) continue;
    const std::size_t blank = line.find(' ');
    const std::string word = line.substr(0, blank);
    if (std::find(kinds.begin(), kinds.end(), word) != kinds.end()) {
      Block b{word, {}, {}};
      std::istringstream in(line.substr(blank + 1));
      for (std::string piece; std::getline(in, piece, '|');) b.head.push_back(piece);
      out.push_back(b);
    } else if (!out.empty()) {
      out.back().rows.push_back(line);
    }
  }
  return out;
}

}  // namespace orbicon_run
