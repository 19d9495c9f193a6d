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
// outputs in place.
#include <dlfcn.h>
#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>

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

// Whether a rename over the file kills the program (QS_RENAME_KILL).
bool Kills_At(const char* target) {
  static const std::string kill = [] {
    const char* given = std::getenv("QS_RENAME_KILL");
    return given == nullptr ? std::string() : Place_Of(given);
  }();
  return !kill.empty() && target != nullptr && Place_Of(target) == kill;
}

}  // namespace

extern "C" {

int rename(const char* from, const char* to) {
  static const auto next = Next<int (*)(const char*, const char*)>("rename");
  if (Kills_At(to)) {
    ::kill(::getpid(), SIGKILL);
    ::pause();
  }
  return next(from, to);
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
