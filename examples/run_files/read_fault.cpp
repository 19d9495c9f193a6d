// A library preloaded into a program by the run-files table: reads of one
// file fail from a byte on, as reads of a disk with a bad block do. The
// file and the byte are given as QS_READ_FAULT=<file>@<byte>: a read that
// would give a byte at or past it fails with EIO (one that starts before it
// gives the bytes up to it first), unless the file ends before it. The
// file is told by its device and inode, whatever name the program opens it
// by. The system's own reads (read, pread) and the stream reads of the C
// library are caught; each is passed on untouched for every other file.
#include <dlfcn.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

struct Fault {
  bool set = false;
  dev_t device = 0;
  ino_t inode = 0;
  off_t from = 0;
};

const Fault& The_Fault() {
  static const Fault fault = [] {
    Fault f;
    const char* given = std::getenv("QS_READ_FAULT");
    if (given == nullptr) return f;
    const std::string text(given);
    const std::size_t at = text.rfind('@');
    struct stat st;
    if (at == std::string::npos || ::stat(text.substr(0, at).c_str(), &st) != 0) return f;
    f.set = true;
    f.device = st.st_dev;
    f.inode = st.st_ino;
    f.from = static_cast<off_t>(std::strtoll(text.c_str() + at + 1, nullptr, 10));
    return f;
  }();
  return fault;
}

// The bytes of the file at fd that a read from pos may still give before
// it fails (-1: it fails at once; n: no fault in the way).
long long Readable(int fd, off_t pos, std::size_t n) {
  const Fault& f = The_Fault();
  struct stat st;
  if (!f.set || pos < 0 || ::fstat(fd, &st) != 0 || st.st_dev != f.device || st.st_ino != f.inode ||
      st.st_size <= f.from || pos + static_cast<off_t>(n) <= f.from)
    return static_cast<long long>(n);
  return pos >= f.from ? -1 : static_cast<long long>(f.from - pos);
}

template <class F>
F Next(const char* name) {
  return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

void Fail_Stream(FILE* stream) {
  stream->_flags |= _IO_ERR_SEEN;
  errno = EIO;
}

}  // namespace

extern "C" {

ssize_t read(int fd, void* buf, size_t n) {
  static const auto next = Next<ssize_t (*)(int, void*, size_t)>("read");
  const long long may = Readable(fd, ::lseek(fd, 0, SEEK_CUR), n);
  if (may < 0) {
    errno = EIO;
    return -1;
  }
  return next(fd, buf, static_cast<size_t>(may));
}

ssize_t pread(int fd, void* buf, size_t n, off_t pos) {
  static const auto next = Next<ssize_t (*)(int, void*, size_t, off_t)>("pread");
  const long long may = Readable(fd, pos, n);
  if (may < 0) {
    errno = EIO;
    return -1;
  }
  return next(fd, buf, static_cast<size_t>(may), pos);
}

ssize_t pread64(int fd, void* buf, size_t n, off_t pos) { return pread(fd, buf, n, pos); }

size_t fread(void* buf, size_t size, size_t count, FILE* stream) {
  static const auto next = Next<size_t (*)(void*, size_t, size_t, FILE*)>("fread");
  const std::size_t n = size * count;
  const long long may = size == 0 ? 0 : Readable(fileno(stream), ftello(stream), n);
  if (may >= 0 && static_cast<std::size_t>(may) == n) return next(buf, size, count, stream);
  const std::size_t got = may > 0 ? next(buf, 1, static_cast<size_t>(may), stream) : 0;
  Fail_Stream(stream);
  return got / size;
}

char* fgets(char* s, int n, FILE* stream) {
  static const auto next = Next<char* (*)(char*, int, FILE*)>("fgets");
  const off_t pos = ftello(stream);
  const long long may = n <= 1 ? 0 : Readable(fileno(stream), pos, static_cast<std::size_t>(n - 1));
  if (may < 0) {
    Fail_Stream(stream);
    return nullptr;
  }
  char* got = next(s, n, stream);
  const off_t now = ftello(stream);
  if (got == nullptr || now - pos <= may) return got;
  // The line ran into the fault: it stops there, and so does the stream.
  fseeko(stream, pos + static_cast<off_t>(may), SEEK_SET);
  Fail_Stream(stream);
  return nullptr;
}

int getc(FILE* stream) {
  static const auto next = Next<int (*)(FILE*)>("getc");
  if (Readable(fileno(stream), ftello(stream), 1) < 0) {
    Fail_Stream(stream);
    return EOF;
  }
  return next(stream);
}

int fgetc(FILE* stream) { return getc(stream); }

}  // extern "C"
