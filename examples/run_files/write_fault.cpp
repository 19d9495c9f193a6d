// A library preloaded into a program by the outputs' table: the writes of
// one output fail from a byte on, as writes to a full disk do, or the
// program is killed there. The output and the byte are given as
// QS_WRITE_FAULT=<file>@<byte>[@kill]: a write that would put a byte at or
// past it puts the bytes before it, then fails with ENOSPC (or, with kill,
// the program is killed at once, the bytes before it on disk). The output
// is told by the place its descriptor writes: the file itself or a
// temporary beside it made for it (a hidden name of the file's with the
// mark of the suite's temporaries). The system's own writes (write, pwrite,
// writev), the stream writes of the C library and the room a writer takes
// first (fallocate) are caught; each is passed on untouched for every other
// file. The output "*" is every temporary of the folder: QS_WRITE_FAULT=
// <folder>/*@0@kill kills the program at its first write of an output
// there.
//
// QS_RENAME_KILL=<file> kills the program instead as it renames a file over
// that one (before the rename): a run killed among the renames that put its
// outputs in place. QS_RENAME_KILL_AFTER=<n> kills it just after its n-th
// rename of a temporary over its file, and QS_RENAME_LOG=<file> appends to
// that file a line for each such rename ("rename <name>"), for each list
// of renames the program makes ("list") and for each it removes ("done"):
// the renames of a run, found by running it.
//
// QS_DURING=<output> runs another program, given by QS_DURING_ARGV (its
// words parted by the character 0x1f), in the working folder as the program
// makes the temporary of that output (a name of it with the mark), and
// waits for it before it goes on: another program's run while this one
// writes its outputs, which it has read its inputs for. That program runs
// without this library and without these settings.
#include <dlfcn.h>
#include <fcntl.h>
#include <limits.h>
#include <spawn.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>
#include <vector>

extern char** environ;

namespace {

constexpr const char* Mark = ".quandrel-temp.";
constexpr std::size_t Tail = 6;

struct Fault {
  bool set = false;
  std::string folder, name;  // the output's folder (links followed) and name
  off_t from = 0;
  bool kill = false;
};

const Fault& The_Fault() {
  static const Fault fault = [] {
    Fault f;
    const char* given = std::getenv("QS_WRITE_FAULT");
    if (given == nullptr) return f;
    std::string text(given);
    if (text.size() > 5 && text.compare(text.size() - 5, 5, "@kill") == 0) {
      f.kill = true;
      text.resize(text.size() - 5);
    }
    const std::size_t at = text.rfind('@');
    const std::size_t slash = text.rfind('/', at);
    if (at == std::string::npos || slash == std::string::npos) return f;
    char folder[PATH_MAX];
    if (::realpath(text.substr(0, slash).c_str(), folder) == nullptr) return f;
    f.folder = folder;
    f.name = text.substr(slash + 1, at - slash - 1);
    f.from = static_cast<off_t>(std::strtoll(text.c_str() + at + 1, nullptr, 10));
    f.set = !f.name.empty();
    return f;
  }();
  return fault;
}

// Whether the place of the descriptor is the output or a temporary of it;
// the verdict is kept for the file the descriptor last held.
bool Is_The_Output(int fd) {
  const Fault& f = The_Fault();
  if (!f.set || fd < 0) return false;
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return false;
  constexpr int Kept = 1024;
  static struct {
    dev_t device;
    ino_t inode;
    bool known, output;
  } seen[Kept];
  auto& s = seen[fd % Kept];
  if (s.known && s.device == st.st_dev && s.inode == st.st_ino) return s.output;
  char link[64], place[PATH_MAX];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  const ssize_t n = ::readlink(link, place, sizeof place - 1);
  bool output = false;
  if (n > 0) {
    const std::string p(place, static_cast<std::size_t>(n));
    const std::size_t slash = p.rfind('/');
    const std::string folder = p.substr(0, slash), name = p.substr(slash + 1);
    const std::string temp = "." + f.name + Mark;
    const bool any = f.name == "*" && name.size() > std::strlen(Mark) + Tail &&
                     name.compare(name.size() - Tail - std::strlen(Mark), std::strlen(Mark), Mark) == 0;
    output = folder == f.folder &&
             (any || name == f.name ||
              (name.size() == temp.size() + Tail && name.compare(0, temp.size(), temp) == 0));
  }
  s = {st.st_dev, st.st_ino, true, output};
  return output;
}

// The bytes of a write of n at pos that may go before the fault (n when
// none is in the way).
std::size_t Writable(int fd, off_t pos, std::size_t n) {
  if (n == 0 || pos < 0 || !Is_The_Output(fd)) return n;
  const off_t from = The_Fault().from;
  if (pos + static_cast<off_t>(n) <= from) return n;
  return pos >= from ? 0 : static_cast<std::size_t>(from - pos);
}

template <class F>
F Next(const char* name) {
  return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

// The fault met: the program killed, or the write failed.
void Meet_Fault() {
  if (The_Fault().kill) {
    ::kill(::getpid(), SIGKILL);
    ::pause();
  }
  errno = ENOSPC;
}

// The place of a file: its folder with links followed, and its name.
std::string Place_Of(const std::string& file) {
  const std::size_t slash = file.rfind('/');
  const std::string dir = slash == std::string::npos ? "." : file.substr(0, slash);
  char folder[PATH_MAX];
  if (::realpath(dir.c_str(), folder) == nullptr) return {};
  return std::string(folder) + "/" + file.substr(slash == std::string::npos ? 0 : slash + 1);
}

// Whether a rename over the file (its place) kills the program
// (QS_RENAME_KILL).
bool Kills_At(const std::string& target) {
  static const std::string kill = [] {
    const char* given = std::getenv("QS_RENAME_KILL");
    return given == nullptr ? std::string() : Place_Of(given);
  }();
  return !kill.empty() && target == kill;
}

// The place a name of a folder's descriptor leads to: the folder (links
// followed) and the name.
std::string Place_At(int dir, const char* name) {
  if (name == nullptr) return {};
  if (name[0] == '/' || dir == AT_FDCWD) return Place_Of(name);
  char link[64], folder[PATH_MAX];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", dir);
  const ssize_t n = ::readlink(link, folder, sizeof folder - 1);
  if (n <= 0) return {};
  return Place_Of(std::string(folder, static_cast<std::size_t>(n)) + "/" + name);
}

bool Temporary_Name(const std::string& name) {
  const std::size_t mark = name.rfind(Mark);
  return !name.empty() && name[0] == '.' && mark != std::string::npos &&
         name.size() == mark + std::strlen(Mark) + Tail;
}

std::string Last_Name(const char* path) {
  const char* slash = std::strrchr(path, '/');
  return slash == nullptr ? path : slash + 1;
}

void Log(const std::string& line) {
  const char* log = std::getenv("QS_RENAME_LOG");
  if (log == nullptr) return;
  static const auto next = reinterpret_cast<int (*)(const char*, int, ...)>(::dlsym(RTLD_NEXT, "open"));
  const int fd = next(log, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return;
  const std::string text = line + "\n";
  static const auto put = reinterpret_cast<ssize_t (*)(int, const void*, size_t)>(
      ::dlsym(RTLD_NEXT, "write"));
  (void)put(fd, text.data(), text.size());
  ::close(fd);
}

// Before a rename over to in the folder dir (AT_FDCWD for a name of the
// working folder): the kill asked for there.
void Before_Rename(int dir, const char* to) {
  if (to != nullptr && std::getenv("QS_RENAME_KILL") != nullptr && Kills_At(Place_At(dir, to))) {
    ::kill(::getpid(), SIGKILL);
    ::pause();
  }
}

// After a rename of a temporary: its count, and the kill after the n-th.
void After_Rename(const char* from, const char* to, int result) {
  if (result != 0 || from == nullptr || to == nullptr || !Temporary_Name(Last_Name(from))) return;
  Log("rename " + Last_Name(to));
  static int renames = 0;
  const char* after = std::getenv("QS_RENAME_KILL_AFTER");
  if (after != nullptr && ++renames == std::atoi(after)) {
    ::kill(::getpid(), SIGKILL);
    ::pause();
  }
}

// The program of QS_DURING_ARGV run to its end, without this library.
void Run_During() {
  const char* given = std::getenv("QS_DURING_ARGV");
  if (given == nullptr) return;
  std::vector<std::string> words;
  std::string word;
  for (const char* c = given;; ++c) {
    if (*c == '\x1f' || *c == '\0') {
      words.push_back(word);
      word.clear();
      if (*c == '\0') break;
    } else {
      word += *c;
    }
  }
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  std::vector<char*> env;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string v(*e);
    if (v.rfind("LD_PRELOAD=", 0) != 0 && v.rfind("QS_", 0) != 0) env.push_back(*e);
  }
  env.push_back(nullptr);
  // What the program showed so far comes first.
  std::fflush(nullptr);
  pid_t pid = 0;
  if (::posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), env.data()) != 0) return;
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
}

// As a file is made: the list of renames logged, and the other program
// run as the temporary of QS_DURING's output is made (once).
void Before_Open(const char* path, int flags) {
  if (path == nullptr || (flags & O_CREAT) == 0) return;
  const std::string name = Last_Name(path);
  if (name.find(".quandrel-renames.") != std::string::npos) Log("list");
  static bool ran = false;
  const char* during = std::getenv("QS_DURING");
  if (ran || during == nullptr || !Temporary_Name(name)) return;
  const std::string head = "." + std::string(during) + Mark;
  if (name.compare(0, head.size(), head) != 0 || name.size() != head.size() + Tail) return;
  ran = true;
  Run_During();
}

}  // namespace

extern "C" {

int open(const char* path, int flags, ...) {
  static const auto next = Next<int (*)(const char*, int, ...)>("open");
  mode_t mode = 0;
  if ((flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE) {
    va_list args;
    va_start(args, flags);
    mode = static_cast<mode_t>(va_arg(args, int));
    va_end(args);
  }
  Before_Open(path, flags);
  return next(path, flags, mode);
}

int open64(const char* path, int flags, ...) {
  mode_t mode = 0;
  if ((flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE) {
    va_list args;
    va_start(args, flags);
    mode = static_cast<mode_t>(va_arg(args, int));
    va_end(args);
  }
  return open(path, flags, mode);
}

int openat(int dir, const char* path, int flags, ...) {
  static const auto next = Next<int (*)(int, const char*, int, ...)>("openat");
  mode_t mode = 0;
  if ((flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE) {
    va_list args;
    va_start(args, flags);
    mode = static_cast<mode_t>(va_arg(args, int));
    va_end(args);
  }
  Before_Open(path, flags);
  return next(dir, path, flags, mode);
}

int openat64(int dir, const char* path, int flags, ...) {
  mode_t mode = 0;
  if ((flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE) {
    va_list args;
    va_start(args, flags);
    mode = static_cast<mode_t>(va_arg(args, int));
    va_end(args);
  }
  return openat(dir, path, flags, mode);
}

int unlinkat(int dir, const char* path, int flags) {
  static const auto next = Next<int (*)(int, const char*, int)>("unlinkat");
  const int result = next(dir, path, flags);
  if (result == 0 && std::strstr(path, ".quandrel-renames.") != nullptr) Log("done");
  return result;
}

int renameat(int from_dir, const char* from, int to_dir, const char* to) {
  static const auto next = Next<int (*)(int, const char*, int, const char*)>("renameat");
  Before_Rename(to_dir, to);
  const int result = next(from_dir, from, to_dir, to);
  After_Rename(from, to, result);
  return result;
}

int renameat2(int from_dir, const char* from, int to_dir, const char* to, unsigned flags) {
  static const auto next = Next<int (*)(int, const char*, int, const char*, unsigned)>("renameat2");
  Before_Rename(to_dir, to);
  const int result = next(from_dir, from, to_dir, to, flags);
  After_Rename(from, to, result);
  return result;
}

int rename(const char* from, const char* to) {
  static const auto next = Next<int (*)(const char*, const char*)>("rename");
  Before_Rename(AT_FDCWD, to);
  const int result = next(from, to);
  After_Rename(from, to, result);
  return result;
}

ssize_t write(int fd, const void* buf, size_t n) {
  static const auto next = Next<ssize_t (*)(int, const void*, size_t)>("write");
  const std::size_t may = Writable(fd, ::lseek(fd, 0, SEEK_CUR), n);
  if (may == n) return next(fd, buf, n);
  const ssize_t put = may > 0 ? next(fd, buf, may) : 0;
  if (put > 0 && !The_Fault().kill) return put;
  Meet_Fault();
  return -1;
}

ssize_t pwrite(int fd, const void* buf, size_t n, off_t pos) {
  static const auto next = Next<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite");
  const std::size_t may = Writable(fd, pos, n);
  if (may == n) return next(fd, buf, n, pos);
  const ssize_t put = may > 0 ? next(fd, buf, may, pos) : 0;
  if (put > 0 && !The_Fault().kill) return put;
  Meet_Fault();
  return -1;
}

ssize_t pwrite64(int fd, const void* buf, size_t n, off_t pos) { return pwrite(fd, buf, n, pos); }

ssize_t writev(int fd, const struct iovec* iov, int count) {
  static const auto next = Next<ssize_t (*)(int, const struct iovec*, int)>("writev");
  std::size_t n = 0;
  for (int k = 0; k < count; ++k) n += iov[k].iov_len;
  if (Writable(fd, ::lseek(fd, 0, SEEK_CUR), n) == n) return next(fd, iov, count);
  // The pieces one by one, so that the bytes before the fault are put.
  ssize_t put = 0;
  for (int k = 0; k < count; ++k) {
    const ssize_t got = write(fd, iov[k].iov_base, iov[k].iov_len);
    if (got < 0) return put > 0 ? put : -1;
    put += got;
    if (static_cast<std::size_t>(got) < iov[k].iov_len) break;
  }
  return put;
}

size_t fwrite(const void* buf, size_t size, size_t count, FILE* stream) {
  static const auto next = Next<size_t (*)(const void*, size_t, size_t, FILE*)>("fwrite");
  const std::size_t n = size * count;
  const std::size_t may = size == 0 ? n : Writable(fileno(stream), ftello(stream), n);
  if (may == n) return next(buf, size, count, stream);
  const std::size_t put = may > 0 ? next(buf, 1, may, stream) : 0;
  if (The_Fault().kill) std::fflush(stream);
  Meet_Fault();
  stream->_flags |= _IO_ERR_SEEN;
  return put / size;
}

int fputs(const char* s, FILE* stream) {
  const std::size_t n = std::strlen(s);
  return fwrite(s, 1, n, stream) == n ? 1 : EOF;
}

int fputc(int c, FILE* stream) {
  const unsigned char b = static_cast<unsigned char>(c);
  return fwrite(&b, 1, 1, stream) == 1 ? b : EOF;
}

int putc(int c, FILE* stream) { return fputc(c, stream); }

int fallocate(int fd, int mode, off_t pos, off_t n) {
  static const auto next = Next<int (*)(int, int, off_t, off_t)>("fallocate");
  if (n > 0 && Writable(fd, pos, static_cast<std::size_t>(n)) != static_cast<std::size_t>(n)) {
    Meet_Fault();
    return -1;
  }
  return next(fd, mode, pos, n);
}

int fallocate64(int fd, int mode, off_t pos, off_t n) { return fallocate(fd, mode, pos, n); }

int posix_fallocate(int fd, off_t pos, off_t n) {
  static const auto next = Next<int (*)(int, off_t, off_t)>("posix_fallocate");
  if (n > 0 && Writable(fd, pos, static_cast<std::size_t>(n)) != static_cast<std::size_t>(n)) {
    Meet_Fault();
    return ENOSPC;
  }
  return next(fd, pos, n);
}

int posix_fallocate64(int fd, off_t pos, off_t n) { return posix_fallocate(fd, pos, n); }

}  // extern "C"
