#pragma once
// The PbSO4 map of the tests: densyn run once on the control and reflection
// files that qd2k writes for examples/pbso4_fourier, in a folder of the
// test run; and a program run there.
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../../qd2k/tests/qd2k_job.hpp"

namespace pbso4_map {

namespace fs = std::filesystem;

// The program (argument vector) run in the folder, its screen to /dev/null;
// the exit status, -1 when it did not exit.
inline int Spawn_In(const fs::path& dir, const std::vector<std::string>& argv) {
  const int st = qd2k_job::Spawn_In(dir, argv, "/dev/null", "/dev/null");
  return st >= 0 && WIFEXITED(st) ? WEXITSTATUS(st) : -1;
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
