#pragma once
// The PbSO4 map of the tests: densyn run once on the control and reflection
// files that qd2k writes for examples/pbso4_fourier, in a folder of the
// test run; and a spawn of a program there.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace pbso4_map {

namespace fs = std::filesystem;

// The program (argument vector) run in the folder, its screen to /dev/null;
// the exit status, -1 when it did not exit.
inline int Spawn_In(const fs::path& dir, const std::vector<std::string>& argv) {
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addchdir_np(&files, dir.c_str());
  posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&files, 1, 2);
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, args[0], &files, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&files);
  if (rc != 0) return -1;
  int st = 0;
  while (waitpid(pid, &st, 0) < 0)
    if (errno != EINTR) return -1;
  return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

// A fresh folder holding pbso4.inp and pbso4.fou (and, with the map, the
// files of a densyn run: pbso4.bin among them).
inline fs::path Folder(const std::string& name, bool with_map) {
  const fs::path dir = fs::temp_directory_path() / ("qs-mapdens-" + name + "-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  fs::copy_file(fs::path(QS_TEST_DATA) / "pbso4.inp", dir / "pbso4.inp");
  fs::copy_file(fs::path(QS_SOURCE_DIR) / "maps/calculator/tests/data/pbso4.fou", dir / "pbso4.fou");
  if (with_map && Spawn_In(dir, {DENSYN_PATH, "pbso4"}) != 0) return {};
  return dir;
}

}  // namespace pbso4_map
