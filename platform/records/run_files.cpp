// The inputs of a run, compared with its outputs by device and inode, and
// the temporaries of its outputs. A temporary is held by a lock on its open
// file, which the system drops when the process ends, killed or not: a
// temporary that no process holds is one a killed run left.
#include "platform/records/run_files.hpp"

#include "platform/records/backups.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <vector>

namespace records {

namespace {

namespace fs = std::filesystem;

// An input is told by its device and inode, and by the time of its last
// change of state: a file made later that the system gives the inode of a
// removed input is no input.
struct Input {
  dev_t device;
  ino_t inode;
  struct timespec changed;
  std::string name;
};

bool Same_File(const Input& in, const struct stat& st) {
  return in.device == st.st_dev && in.inode == st.st_ino && in.changed.tv_sec == st.st_ctim.tv_sec &&
         in.changed.tv_nsec == st.st_ctim.tv_nsec;
}

std::mutex& Inputs_Lock() {
  static std::mutex lock;
  return lock;
}
std::vector<Input>& Inputs() {
  static std::vector<Input> inputs;
  return inputs;
}

// The six characters a temporary's name ends with after its last dot.
constexpr std::size_t Temporary_Tail = 6;

std::string Trimmed_Name(std::string_view file) {
  std::size_t b = 0, e = file.size();
  while (b < e && file[b] == ' ') ++b;
  while (e > b && file[e - 1] == ' ') --e;
  return std::string(file.substr(b, e - b));
}

// The output a temporary's name stands for ("" when it is no temporary's).
std::string Output_Of_Temporary(const std::string& name) {
  if (name.size() < Temporary_Tail + 3 || name[0] != '.') return {};
  const std::size_t dot = name.size() - Temporary_Tail - 1;
  if (name[dot] != '.') return {};
  for (std::size_t k = dot + 1; k < name.size(); ++k)
    if (std::isalnum(static_cast<unsigned char>(name[k])) == 0) return {};
  return name.substr(1, dot - 1);
}

// The temporaries found in each folder read so far, by the output each is
// for; those removed or found alive are taken off.
std::mutex& Folders_Lock() {
  static std::mutex lock;
  return lock;
}
std::map<std::string, std::multimap<std::string, std::string>>& Folders_Read() {
  static std::map<std::string, std::multimap<std::string, std::string>> folders;
  return folders;
}

std::multimap<std::string, std::string> Temporaries_In(const fs::path& dir) {
  std::multimap<std::string, std::string> found;
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    const std::string output = Output_Of_Temporary(name);
    if (!output.empty()) found.emplace(output, it->path().string());
  }
  return found;
}

// The system's reason in lower case ("no space left on device").
std::string Reason_Text(int e) {
  std::string reason = std::strerror(e);
  if (!reason.empty()) reason[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(reason[0])));
  return reason;
}

std::atomic<bool> Guarded{false};

}  // namespace

void Guard_Inputs(bool on) {
  const std::lock_guard<std::mutex> hold(Inputs_Lock());
  Guarded = on;
  Inputs().clear();
}

void Note_Input(std::string_view file) {
  if (!Guarded) return;
  const std::string name = Trimmed_Name(file);
  struct stat st;
  if (name.empty() || ::stat(name.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return;
  const std::lock_guard<std::mutex> hold(Inputs_Lock());
  for (const Input& in : Inputs())
    if (Same_File(in, st)) return;
  Inputs().push_back({st.st_dev, st.st_ino, st.st_ctim, name});
}

std::string Input_Named(std::string_view file) {
  if (!Guarded) return {};
  const std::string name = Trimmed_Name(file);
  struct stat st;
  if (name.empty() || ::stat(name.c_str(), &st) != 0) return {};
  const std::lock_guard<std::mutex> hold(Inputs_Lock());
  for (const Input& in : Inputs())
    if (Same_File(in, st)) return in.name;
  return {};
}

std::string Input_Reason(std::string_view input) {
  return "it is also the input " + std::string(input) + " of this run";
}

bool Regular_File(std::string_view file) {
  const std::string name = Trimmed_Name(file);
  struct stat st;
  return !name.empty() && ::stat(name.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

void Forget_Input(std::string_view file) {
  const std::string name = Trimmed_Name(file);
  struct stat st;
  if (name.empty() || ::stat(name.c_str(), &st) != 0) return;
  const std::lock_guard<std::mutex> hold(Inputs_Lock());
  auto& inputs = Inputs();
  inputs.erase(
      std::remove_if(inputs.begin(), inputs.end(), [&](const Input& in) { return Same_File(in, st); }),
      inputs.end());
}

bool Remove_If_Dead(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st, now;
  bool dead = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
              ::flock(fd, LOCK_EX | LOCK_NB) == 0;
  // Still the file that was looked at, not one made under its name since.
  dead = dead && ::lstat(path.c_str(), &now) == 0 && now.st_dev == st.st_dev && now.st_ino == st.st_ino;
  if (dead) dead = ::unlink(path.c_str()) == 0;
  ::close(fd);
  return dead;
}

void Remove_Dead_Temporaries(std::string_view file) {
  const fs::path p(Trimmed_Name(file));
  const std::string output = p.filename().string();
  if (output.empty()) return;
  const fs::path dir = p.has_parent_path() ? p.parent_path() : fs::path(".");
  std::error_code ec;
  const std::string key = fs::absolute(dir, ec).lexically_normal().string();
  std::vector<std::string> candidates;
  {
    const std::lock_guard<std::mutex> hold(Folders_Lock());
    auto& folders = Folders_Read();
    auto it = folders.find(key);
    if (it == folders.end()) it = folders.emplace(key, Temporaries_In(dir)).first;
    const auto [from, to] = it->second.equal_range(output);
    for (auto k = from; k != to; ++k) candidates.push_back(k->second);
    it->second.erase(from, to);
  }
  for (const std::string& c : candidates) Remove_If_Dead(c);
}

bool Make_Temporary(std::string_view file, Temporary& t) {
  t = Temporary{};
  t.file = Trimmed_Name(file);
  Remove_Dead_Temporaries(t.file);
  const fs::path p(t.file);
  std::string pattern = (p.parent_path() / ("." + p.filename().string() + ".XXXXXX")).string();
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  const int fd = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) return false;
  (void)::flock(fd, LOCK_EX | LOCK_NB);
  mode_t mode;
  struct stat st;
  if (::stat(t.file.c_str(), &st) == 0) {
    mode = st.st_mode & 07777;
  } else {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  (void)::fchmod(fd, mode);
  t.temp = name.data();
  t.fd = fd;
  return true;
}

namespace {

// The least size of an old file that is freed apart from the program.
constexpr off_t Freed_Apart_From = off_t{64} << 20;

// The removers started and not yet seen to end.
std::mutex& Removers_Lock() {
  static std::mutex lock;
  return lock;
}
std::vector<pid_t>& Removers() {
  static auto* removers = new std::vector<pid_t>;
  return *removers;
}

// Removes the file in a process of its own, in a session of its own, with
// its standard files on /dev/null and none of this program's other files
// open (no pipe of it stays open for its reader), that is not waited for
// (those that ended are reaped at the next call): false when none can be
// started.
bool Remove_Apart(const std::string& path) {
  const std::lock_guard<std::mutex> hold(Removers_Lock());
  auto& removers = Removers();
  removers.erase(std::remove_if(removers.begin(), removers.end(),
                                [](pid_t p) { return ::waitpid(p, nullptr, WNOHANG) != 0; }),
                 removers.end());
  posix_spawn_file_actions_t files;
  posix_spawnattr_t attr;
  if (posix_spawn_file_actions_init(&files) != 0) return false;
  if (posix_spawnattr_init(&attr) != 0) {
    posix_spawn_file_actions_destroy(&files);
    return false;
  }
  bool ready = posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0) == 0 &&
               posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0) == 0 &&
               posix_spawn_file_actions_adddup2(&files, 1, 2) == 0 &&
               posix_spawn_file_actions_addclosefrom_np(&files, 3) == 0 &&
               posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID) == 0;
  std::string rm = "rm", force = "-f", end = "--", name = path;
  char* argv[] = {rm.data(), force.data(), end.data(), name.data(), nullptr};
  char* no_environment[] = {nullptr};
  pid_t pid = 0;
  ready = ready && posix_spawn(&pid, "/bin/rm", &files, &attr, argv, no_environment) == 0;
  posix_spawnattr_destroy(&attr);
  posix_spawn_file_actions_destroy(&files);
  if (ready) removers.push_back(pid);
  return ready;
}

}  // namespace

bool Rename_Over(const std::string& temp, const std::string& file) {
  std::string second;
  struct stat st;
  if (::lstat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink == 1 &&
      st.st_size >= Freed_Apart_From) {
    Temporary t;
    if (Make_Temporary(file, t)) {
      ::unlink(t.temp.c_str());
      ::close(t.fd);
      if (::link(file.c_str(), t.temp.c_str()) == 0) second = t.temp;
    }
  }
  const bool renamed = std::rename(temp.c_str(), file.c_str()) == 0;
  const int e = errno;
  if (!second.empty() && !(renamed && Remove_Apart(second))) ::unlink(second.c_str());
  errno = e;
  return renamed;
}

bool Put_In_Place(Temporary& t, std::string* reason) {
  const std::string input = Input_Named(t.file);
  bool placed = false;
  int e = 0;
  if (!input.empty()) {
    if (reason) *reason = Input_Reason(input);
    e = EEXIST;
  } else {
    placed = Rename_Over(t.temp, t.file);
    e = errno;
    if (!placed && reason) *reason = Reason_Text(e);
  }
  if (!placed) ::unlink(t.temp.c_str());
  if (t.fd >= 0) ::close(t.fd);
  t.fd = -1;
  errno = e;
  return placed;
}

void Drop_Temporary(Temporary& t) {
  if (!t.temp.empty()) ::unlink(t.temp.c_str());
  if (t.fd >= 0) ::close(t.fd);
  t.fd = -1;
}

bool Replace_File(std::string_view file, std::string_view bytes, std::string* reason) {
  const auto fail = [reason](int e) {
    if (reason) *reason = Reason_Text(e);
    return false;
  };
  const std::string name = Trimmed_Name(file);
  if (Protected_File(name)) return fail(EACCES);
  Temporary t;
  if (!Make_Temporary(name, t)) return fail(errno);
  for (std::size_t at = 0; at < bytes.size();) {
    const ssize_t n = ::write(t.fd, bytes.data() + at, bytes.size() - at);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      const int e = n < 0 ? errno : ENOSPC;
      Drop_Temporary(t);
      return fail(e);
    }
    at += static_cast<std::size_t>(n);
  }
  std::string why;
  if (Put_In_Place(t, &why)) return true;
  if (reason) *reason = why;
  return false;
}

}  // namespace records
