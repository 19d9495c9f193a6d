#pragma once
// For the editor's round trips through the refinement program: qd2k run on
// a job in a folder (an argument vector, no shell), and the comparison of
// two refined control files.
#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>

#include <sys/wait.h>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "editor/document/document.hpp"

namespace editor::testing {

namespace fs = std::filesystem;

// The bytes of a file, and the lines of a text (without their new lines).
inline std::string File_Bytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}
inline std::vector<std::string> Text_Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = text.find('\n', at);
    lines.push_back(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
    at = end == std::string::npos ? text.size() : end + 1;
  }
  return lines;
}

inline std::vector<std::string> Lines(const fs::path& p) {
  std::ifstream in(p);
  std::vector<std::string> out;
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// qd2k started on the words in the folder, its screen in qd2k.screen and
// no input; its process, or 0 when it could not start.
inline pid_t Start_Qd2k(const std::string& qd2k, const fs::path& dir, const std::vector<std::string>& words) {
  std::vector<std::string> argv = {qd2k};
  argv.insert(argv.end(), words.begin(), words.end());
  std::vector<char*> args;
  for (std::string& a : argv) args.push_back(a.data());
  args.push_back(nullptr);
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addchdir_np(&files, dir.c_str());
  posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&files, 1, "qd2k.screen", O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&files, 1, 2);
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, args[0], &files, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&files);
  return rc == 0 ? pid : 0;
}

// qd2k on the job in the folder, its screen in qd2k.screen; true when it
// ended well.
inline bool Refine(const std::string& qd2k, const fs::path& dir, const std::string& job) {
  const pid_t pid = Start_Qd2k(qd2k, dir, {job});
  if (pid == 0) return false;
  int st = 0;
  while (waitpid(pid, &st, 0) < 0)
    if (errno != EINTR) return false;
  return WIFEXITED(st) && WEXITSTATUS(st) == 0;
}

// qd2k on the words in the folder until it has read the job and its
// files: the line that says why it could not, blank when it reached the
// end of its preliminary calculations (a run that would go on to its
// cycles is ended there: what it reads is read by then).
inline std::string Reads_Its_Files(const std::string& qd2k, const fs::path& dir,
                                   const std::vector<std::string>& words) {
  const pid_t pid = Start_Qd2k(qd2k, dir, words);
  if (pid == 0) return "qd2k did not start";
  const auto screen = [&] { return File_Bytes(dir / "qd2k.screen"); };
  const std::string ready = "End of preliminary calculations";
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (screen().find(ready) != std::string::npos) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return {};
    }
    constexpr useconds_t Look_Again = 10000;
    usleep(Look_Again);
  }
  const std::string text = screen();
  if (text.find(ready) != std::string::npos) return {};
  const std::vector<std::string> lines = Text_Lines(text);
  for (const std::string& line : lines)
    if (line.find("rror") != std::string::npos || line.find("does not exist") != std::string::npos)
      return line;
  return lines.empty() ? std::string("no screen") : lines.back();
}

// The first difference of the numbers of two refined control files beyond
// a relative 1e-5, with the line; empty when they agree. The title and the
// job's flag line (Aut) may differ.
inline std::string Difference(const fs::path& a, const fs::path& b) {
  const std::vector<std::string> la = Lines(a), lb = Lines(b);
  if (la.size() != lb.size())
    return "the files have " + std::to_string(la.size()) + " and " + std::to_string(lb.size()) + " lines";
  for (std::size_t i = 1; i < la.size(); ++i) {
    if (i >= 1 && la[i - 1].rfind("!Nph", 0) == 0) continue;
    std::istringstream wa(la[i]), wb(lb[i]);
    std::string ta, tb;
    while (wa >> ta) {
      if (!(wb >> tb)) return "line " + std::to_string(i + 1) + ": " + la[i] + " | " + lb[i];
      char* ea = nullptr;
      char* eb = nullptr;
      const double x = std::strtod(ta.c_str(), &ea), y = std::strtod(tb.c_str(), &eb);
      const bool numbers = *ea == '\0' && *eb == '\0';
      if (numbers ? std::fabs(x - y) > 1e-5 * std::max(1.0, std::fabs(x)) : ta != tb)
        return "line " + std::to_string(i + 1) + ": " + la[i] + " | " + lb[i];
    }
  }
  return "";
}

// The folder work/name made afresh with the files of an example folder.
inline fs::path Fresh_Job(const fs::path& work, const std::string& name, const fs::path& example,
                          const std::vector<std::string>& files) {
  const fs::path dir = work / name;
  fs::remove_all(dir);
  fs::create_directories(dir);
  for (const std::string& f : files) fs::copy_file(example / f, dir / f);
  return dir;
}

// The arguments of an editor round trip: <qd2k> <source tree> <work
// folder>; false after the usage line when they are not three.
struct Round_Trip_Args {
  std::string qd2k;
  fs::path source, work;
};
inline bool Round_Trip_Arguments(int argc, char** argv, Round_Trip_Args& a) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s <qd2k> <source tree> <work folder>\n", argv[0]);
    return false;
  }
  a = {fs::absolute(argv[1]).string(), fs::absolute(argv[2]), fs::absolute(argv[3])};
  return true;
}

// The document opened or saved; false with the reason on the error output.
inline bool Open_Or_Say(const fs::path& file) {
  std::string error;
  if (document::Open_Document(file.string(), error)) return true;
  std::fprintf(stderr, "%s\n", error.c_str());
  return false;
}
inline bool Save_Or_Say(const fs::path& file) {
  std::string error;
  if (document::Save_Document(file.string(), error)) return true;
  std::fprintf(stderr, "%s\n", error.c_str());
  return false;
}

}  // namespace editor::testing
