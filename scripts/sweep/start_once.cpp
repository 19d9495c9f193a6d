// The sweep's start of a program once for many runs. Preloaded into a
// program (LD_PRELOAD) with QS_SWEEP_SERVE=<in>,<out> naming two open pipe
// ends, the program is loaded, linked and its statics built once; then,
// instead of its main, each request read from <in> forks a child that
// enters the folder of the request, takes its keyboard and screen files and
// its environment, and runs main with its arguments, as a fresh start of the
// program would. The child's id and then its id and wait status are written
// to <out>, with its processor time. Without QS_SWEEP_SERVE the program runs as it always does.
//
// A request: its length (4 bytes, the machine's order) and NUL-ended texts:
// the folder, the keyboard file, the screen file, the count of arguments,
// the arguments, and the entries of the environment to the end. A report:
// the child's id (4 bytes), then its id and wait status (4 bytes each) and
// its processor time in microseconds (8 bytes).
//
// What the statics of a program take from its start (its environment, its
// folder) is that of the server's start, not of the request: the sweep
// starts a server with the environment of its runs.
//
// With QS_SWEEP_OPENED=<file> in the environment (of a run, or of a program
// started without QS_SWEEP_SERVE), each file the program opens to read
// (open, openat and fopen, their 64-bit forms and the checked forms the C
// library's headers call: a mode that reads or updates and does not
// truncate) is added to <file> as a line of its path, made absolute from
// the folder of the run: the files a run reads, found by running it.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Main = int (*)(int, char**, char**);
using Start = int (*)(Main, int, char**, void (*)(), void (*)(), void (*)(), void*);

Main Program_Main = nullptr;

bool Read_All(int fd, char* to, std::size_t n) {
  while (n > 0) {
    const ssize_t k = ::read(fd, to, n);
    if (k < 0 && errno == EINTR) continue;
    if (k <= 0) return false;
    to += k;
    n -= static_cast<std::size_t>(k);
  }
  return true;
}

bool Write_All(int fd, const char* from, std::size_t n) {
  while (n > 0) {
    const ssize_t k = ::write(fd, from, n);
    if (k < 0 && errno == EINTR) continue;
    if (k <= 0) return false;
    from += k;
    n -= static_cast<std::size_t>(k);
  }
  return true;
}

// The texts of a request, each pointing into its block.
std::vector<char*> Texts(std::vector<char>& block) {
  std::vector<char*> out;
  for (std::size_t at = 0; at < block.size(); at += std::strlen(&block[at]) + 1) out.push_back(&block[at]);
  return out;
}

// In the child: the request's folder, files and environment, then main.
[[noreturn]] void Run_Request(std::vector<char>& block, int in, int out) {
  std::vector<char*> texts = Texts(block);
  constexpr std::size_t Heading = 4;  // folder, keyboard, screen, count
  if (texts.size() < Heading) ::_exit(127);
  const auto count = static_cast<std::size_t>(std::strtol(texts[3], nullptr, 10));
  if (texts.size() < Heading + count) ::_exit(127);
  std::vector<char*> args(texts.begin() + Heading,
                          texts.begin() + static_cast<std::ptrdiff_t>(Heading + count));
  args.push_back(nullptr);
  std::vector<char*> env(texts.begin() + static_cast<std::ptrdiff_t>(Heading + count), texts.end());
  env.push_back(nullptr);
  ::close(in);
  ::close(out);
  const int keyboard = ::open(texts[1], O_RDONLY | O_CLOEXEC);
  const int screen = ::open(texts[2], O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (::chdir(texts[0]) != 0 || keyboard < 0 || screen < 0) ::_exit(127);
  ::dup2(keyboard, STDIN_FILENO);
  ::dup2(screen, STDOUT_FILENO);
  ::dup2(screen, STDERR_FILENO);
  ::close(keyboard);
  ::close(screen);
  environ = env.data();
  std::exit(Program_Main(static_cast<int>(count), args.data(), env.data()));
}

// Each request a child, until <in> ends.
[[noreturn]] void Serve(int in, int out) {
  for (;;) {
    std::uint32_t n = 0;
    if (!Read_All(in, reinterpret_cast<char*>(&n), sizeof n)) ::_exit(0);
    std::vector<char> block(n);
    if (!Read_All(in, block.data(), n)) ::_exit(1);
    const pid_t pid = ::fork();
    if (pid == 0) Run_Request(block, in, out);
    int status = 0;
    rusage usage{};
    if (pid > 0) {
      if (!Write_All(out, reinterpret_cast<const char*>(&pid), sizeof pid)) ::_exit(1);
      while (::wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
      }
    }
    // The child's id, its wait status and its processor time (user and
    // system, in microseconds).
    constexpr std::int64_t Micro = 1000000;
    const std::int64_t cpu = (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * Micro +
                             usage.ru_utime.tv_usec + usage.ru_stime.tv_usec;
    struct Report {
      std::int32_t pid, status;
      std::int64_t cpu;
    } const report{static_cast<std::int32_t>(pid), status, cpu};
    if (!Write_All(out, reinterpret_cast<const char*>(&report), sizeof report)) ::_exit(1);
  }
}

int Main_Or_Serve(int argc, char** argv, char** envp) {
  const char* fds = std::getenv("QS_SWEEP_SERVE");
  if (fds == nullptr) return Program_Main(argc, argv, envp);
  char* rest = nullptr;
  const long in = std::strtol(fds, &rest, 10);
  if (*rest != ',') return Program_Main(argc, argv, envp);
  const long out = std::strtol(rest + 1, nullptr, 10);
  Serve(static_cast<int>(in), static_cast<int>(out));
}

// The record of the files read: a line of each path opened to read, written
// through the system call itself (no open of ours to record).
void Note_Read(int dir, const char* path, bool missing) {
  const char* record = std::getenv("QS_SWEEP_OPENED");
  if (record == nullptr || *record == '\0' || path == nullptr) return;
  const int was = errno;
  std::string line = missing ? "?" : "";
  if (path[0] != '/') {
    char here[4096];
    if (dir == AT_FDCWD) {
      if (::getcwd(here, sizeof here) == nullptr) return;
    } else {
      const std::string link = "/proc/self/fd/" + std::to_string(dir);
      const ssize_t n = ::readlink(link.c_str(), here, sizeof here - 1);
      if (n <= 0) return;
      here[n] = '\0';
    }
    line += std::string(here) + "/";
  }
  line += path;
  line += '\n';
  const int fd = static_cast<int>(
      ::syscall(SYS_openat, AT_FDCWD, record, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644));
  if (fd < 0) return;
  // One write of a line with O_APPEND: the lines of programs a run starts
  // do not mix.
  (void)Write_All(fd, line.data(), line.size());
  ::syscall(SYS_close, fd);
  errno = was;
}

bool Reads(int flags) { return (flags & O_ACCMODE) != O_WRONLY && (flags & O_TRUNC) == 0; }

bool Reads(const char* mode) {
  return mode != nullptr && (mode[0] == 'r' || (mode[0] == 'a' && std::strchr(mode, '+') != nullptr));
}

template <typename F>
F Next(const char* name) {
  return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

int Mode_Of(int flags, va_list args) {
  return (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE ? va_arg(args, int) : 0;
}

using Open_At = int (*)(int, const char*, int, ...);
using Open = int (*)(const char*, int, ...);
using Checked_Open = int (*)(const char*, int);
using Checked_Open_At = int (*)(int, const char*, int);
using Fopen = FILE* (*)(const char*, const char*);

// The descriptor (or stream) an open gave, its file recorded when it reads.
// A file looked for and not there is recorded too, marked "?".
int Noted(int fd, int dir, const char* path, int flags) {
  if ((fd >= 0 || errno == ENOENT) && Reads(flags)) Note_Read(dir, path, fd < 0);
  return fd;
}

FILE* Noted(FILE* f, const char* path, const char* mode) {
  if ((f != nullptr || errno == ENOENT) && Reads(mode)) Note_Read(AT_FDCWD, path, f == nullptr);
  return f;
}

}  // namespace

// The opens of the program, each recorded when it reads (Note_Read).
// NOLINTBEGIN(bugprone-reserved-identifier,cert-dcl51-cpp,cppcoreguidelines-pro-type-vararg): the C library's
// entries taken over
extern "C" int open(const char* path, int flags, ...) {
  static const auto next = Next<Open>("open");
  va_list args;
  va_start(args, flags);
  const int mode = Mode_Of(flags, args);
  va_end(args);
  return Noted(next(path, flags, mode), AT_FDCWD, path, flags);
}
extern "C" int open64(const char* path, int flags, ...) {
  static const auto next = Next<Open>("open64");
  va_list args;
  va_start(args, flags);
  const int mode = Mode_Of(flags, args);
  va_end(args);
  return Noted(next(path, flags, mode), AT_FDCWD, path, flags);
}
extern "C" int openat(int dir, const char* path, int flags, ...) {
  static const auto next = Next<Open_At>("openat");
  va_list args;
  va_start(args, flags);
  const int mode = Mode_Of(flags, args);
  va_end(args);
  return Noted(next(dir, path, flags, mode), dir, path, flags);
}
extern "C" int openat64(int dir, const char* path, int flags, ...) {
  static const auto next = Next<Open_At>("openat64");
  va_list args;
  va_start(args, flags);
  const int mode = Mode_Of(flags, args);
  va_end(args);
  return Noted(next(dir, path, flags, mode), dir, path, flags);
}
extern "C" int __open_2(const char* path, int flags) {
  static const auto next = Next<Checked_Open>("__open_2");
  return Noted(next(path, flags), AT_FDCWD, path, flags);
}
extern "C" int __open64_2(const char* path, int flags) {
  static const auto next = Next<Checked_Open>("__open64_2");
  return Noted(next(path, flags), AT_FDCWD, path, flags);
}
extern "C" int __openat_2(int dir, const char* path, int flags) {
  static const auto next = Next<Checked_Open_At>("__openat_2");
  return Noted(next(dir, path, flags), dir, path, flags);
}
extern "C" int __openat64_2(int dir, const char* path, int flags) {
  static const auto next = Next<Checked_Open_At>("__openat64_2");
  return Noted(next(dir, path, flags), dir, path, flags);
}
extern "C" FILE* fopen(const char* path, const char* mode) {
  static const auto next = Next<Fopen>("fopen");
  return Noted(next(path, mode), path, mode);
}
extern "C" FILE* fopen64(const char* path, const char* mode) {
  static const auto next = Next<Fopen>("fopen64");
  return Noted(next(path, mode), path, mode);
}
// NOLINTEND(bugprone-reserved-identifier,cert-dcl51-cpp,cppcoreguidelines-pro-type-vararg)

// The C library's start of a program, which calls main once the statics are
// built: here it calls Main_Or_Serve in main's place.
extern "C" int __libc_start_main(  // NOLINT(bugprone-reserved-identifier): the C library's entry taken over
    Main main, int argc, char** argv, void (*init)(), void (*fini)(), void (*rtld_fini)(), void* stack_end) {
  Program_Main = main;
  auto start = reinterpret_cast<Start>(::dlsym(RTLD_NEXT, "__libc_start_main"));
  return start(Main_Or_Serve, argc, argv, init, fini, rtld_fini, stack_end);
}
