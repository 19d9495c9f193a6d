// The lists of the renames of a stage, written before the renames are
// made, and the renames a killed run's lists leave to make.
#include "platform/records/run_files.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace records {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view End_Line = "end";
// A list is a few names: anything longer is no list of this suite's.
constexpr off_t Longest_List = off_t{1} << 20;

bool Write_All(int fd, const std::string& text) {
  for (std::size_t at = 0; at < text.size();) {
    const ssize_t n = ::write(fd, text.data() + at, text.size() - at);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = ENOSPC;
      return false;
    }
    at += static_cast<std::size_t>(n);
  }
  return true;
}

// The text of the list at fd, "" when it cannot be read whole.
std::string Read_List(int fd) {
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > Longest_List) return {};
  std::string text(static_cast<std::size_t>(st.st_size), '\0');
  for (std::size_t at = 0; at < text.size();) {
    const ssize_t n = ::pread(fd, text.data() + at, text.size() - at, static_cast<off_t>(at));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return {};
    at += static_cast<std::size_t>(n);
  }
  return text;
}

// The temporaries a list names, in order: none when it does not end with
// its end line (its run was killed before any rename).
std::vector<std::string> Listed_Temporaries(const std::string& text) {
  std::vector<std::string> names;
  bool ended = false;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = text.find('\n', at);
    if (end == std::string::npos) break;
    const std::string line = text.substr(at, end - at);
    at = end + 1;
    if (line == End_Line) {
      ended = at == text.size();
      break;
    }
    names.push_back(line);
  }
  if (!ended) names.clear();
  return names;
}

// The temporary held by this process while it is renamed (no other run
// takes it for a dead one meanwhile): its descriptor, -1 when it is not
// there or another process holds it.
int Hold_Unheld(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat st;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
      ::flock(fd, LOCK_EX | LOCK_NB) == 0)
    return fd;
  ::close(fd);
  return -1;
}

// Makes the renames of a dead run's list and removes it.
void Finish_List(const fs::path& dir, const std::string& list) {
  const int fd = ::open(list.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return;
  struct stat st, now;
  // Held from here on: another run that finds it leaves it to this one.
  bool dead = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
              ::flock(fd, LOCK_EX | LOCK_NB) == 0;
  dead = dead && ::lstat(list.c_str(), &now) == 0 && now.st_dev == st.st_dev && now.st_ino == st.st_ino;
  if (dead) {
    for (const std::string& name : Listed_Temporaries(Read_List(fd))) {
      // A name of this folder that is a temporary's, renamed over the
      // file its mark names, and nothing else.
      const std::string output = Output_Of_Temporary(name);
      if (output.empty() || name.find('/') != std::string::npos) continue;
      const std::string temp = (dir / name).string();
      const int held = Hold_Unheld(temp);
      if (held < 0) continue;
      (void)Rename_Over(temp, (dir / output).string());
      ::close(held);
    }
    ::unlink(list.c_str());
  }
  ::close(fd);
}

}  // namespace

bool Begin_Renames(const std::vector<std::string>& temporaries, std::vector<Temporary>& lists) {
  lists.clear();
  // The names of each folder in order, and the last file renamed there.
  std::map<std::string, std::pair<std::string, std::string>> folders;
  std::vector<std::string> order;
  for (const std::string& t : temporaries) {
    const fs::path p(t);
    const std::string dir = p.parent_path().string();
    auto [it, made] = folders.try_emplace(dir);
    if (made) order.push_back(dir);
    it->second.first += p.filename().string() + "\n";
    it->second.second = (p.parent_path() / Output_Of_Temporary(p.filename().string())).string();
  }
  for (const std::string& dir : order) {
    const auto& [names, last] = folders[dir];
    Temporary list;
    bool made = Make_Beside(last, Renames_Mark, 0, list);
    const int e = errno;
    if (made) lists.push_back(list);
    if (!made || !Write_All(list.fd, names + std::string(End_Line) + "\n") || ::fdatasync(list.fd) != 0) {
      const int why = made ? errno : e;
      End_Renames(lists);
      errno = why;
      return false;
    }
  }
  return true;
}

void End_Renames(std::vector<Temporary>& lists) {
  for (Temporary& list : lists) Drop_Temporary(list);
  lists.clear();
}

void Finish_Cut_Renames(std::string_view folder) {
  const fs::path dir = folder.empty() ? fs::path(".") : fs::path(folder);
  const std::string tail_mark(Renames_Mark);
  std::error_code ec;
  std::vector<std::string> lists;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    const std::size_t mark = name.rfind(tail_mark);
    if (!name.empty() && name[0] == '.' && mark != std::string::npos && mark > 1 &&
        name.size() == mark + tail_mark.size() + 6)
      lists.push_back(it->path().string());
  }
  for (const std::string& list : lists) Finish_List(dir, list);
}

}  // namespace records
