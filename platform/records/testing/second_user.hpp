#pragma once
// A second user of the machine for the tests of what one user may do to
// another's runs: the user nobody, whom the superuser becomes through
// runuser, in a folder both may write into (mode 1777, as /tmp). Tests that
// need one run when the tests run as root and are skipped, saying why,
// otherwise.
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

namespace fixture {

// Why no second user can act here ("" when one can).
inline std::string No_Second_User() {
  if (::geteuid() != 0) return "the cases of a second user need the tests run as root (to become nobody)";
  if (::access("/usr/sbin/runuser", X_OK) != 0 && ::access("/sbin/runuser", X_OK) != 0)
    return "the cases of a second user need runuser";
  return {};
}

// Runs the argument vector as nobody (no shell), its input empty: its exit
// status, -1 when it could not be started.
inline int As_Nobody(const std::vector<std::string>& argv) {
  std::vector<std::string> words = {"runuser", "-u", "nobody", "--"};
  words.insert(words.end(), argv.begin(), argv.end());
  std::vector<char*> args;
  for (std::string& w : words) args.push_back(w.data());
  args.push_back(nullptr);
  // Its input is the empty /dev/null.
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
  pid_t pid = 0;
  const int started = posix_spawnp(&pid, args[0], &files, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&files);
  if (started != 0) return -1;
  int st = 0;
  while (::waitpid(pid, &st, 0) < 0)
    if (errno != EINTR) return -1;
  return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

// Makes the folder (and those above it within the temporary folder, which
// nobody is let enter) and gives it mode 1777, a folder every user may
// write into, each removing only his own files.
inline void Make_Shared_Folder(const std::filesystem::path& folder) {
  namespace fs = std::filesystem;
  fs::create_directories(folder);
  const fs::path tmp = fs::temp_directory_path();
  for (fs::path p = folder.parent_path(); p.string().rfind(tmp.string() + "/", 0) == 0; p = p.parent_path()) {
    struct stat st;
    if (::stat(p.c_str(), &st) == 0) ::chmod(p.c_str(), (st.st_mode & 07777) | 0005);
  }
  ::chmod(folder.c_str(), 01777);
}

}  // namespace fixture
