#pragma once
// A table of runs of one program that must fail, and say so, each in a
// fresh folder with the keyboard at its end: the files a row copies or
// writes there, the files it makes read-only first, the exit status and a
// text the screen must show; a protected file keeps its bytes and its mode,
// and the files the row names as absent are not left.
#include <sys/stat.h>

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "platform/records/testing/spawn_program.hpp"

namespace fixture {

struct Failure_Case {
  std::string what;                                       // the row, as the trace names it
  std::vector<std::string> copies;                        // files of the source folder copied in
  std::vector<std::pair<std::string, std::string>> made;  // files written with their text
  std::vector<std::string> protect;                       // files made read-only before the run
  std::vector<std::string> args;
  int status;
  std::string shown;                     // a text the screen holds
  std::vector<std::string> absent = {};  // files the run must not leave
};

// An environment variable set (or, with no value, unset) for the runs of a
// scope, and put back at its end.
class Scoped_Variable {
 public:
  Scoped_Variable(const char* name, const char* value) : name_(name) {
    const char* old = std::getenv(name);
    had_ = old != nullptr;
    if (had_) old_ = old;
    if (value != nullptr)
      ::setenv(name, value, 1);
    else
      ::unsetenv(name);
  }
  ~Scoped_Variable() {
    if (had_)
      ::setenv(name_.c_str(), old_.c_str(), 1);
    else
      ::unsetenv(name_.c_str());
  }
  Scoped_Variable(const Scoped_Variable&) = delete;
  Scoped_Variable& operator=(const Scoped_Variable&) = delete;

 private:
  std::string name_, old_;
  bool had_ = false;
};

inline std::string File_Bytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void Expect_Failure_Table(const std::string& program, const std::filesystem::path& source,
                                 const std::vector<Failure_Case>& cases) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("qs-failures-" + fs::path(program).filename().string() +
                                                    "-" + std::to_string(::getpid()));
  for (const Failure_Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(dir);
    fs::create_directories(dir);
    for (const std::string& f : c.copies) fs::copy(source / f, dir / f, fs::copy_options::recursive);
    for (const auto& [name, text] : c.made) {
      fs::create_directories((dir / name).parent_path());
      std::ofstream(dir / name, std::ios::binary) << text;
    }
    std::vector<std::string> kept;
    for (const std::string& f : c.protect) {
      ASSERT_EQ(::chmod((dir / f).c_str(), 0444), 0) << f;
      kept.push_back(File_Bytes(dir / f));
    }
    std::vector<std::string> argv = c.args;
    argv.insert(argv.begin(), program);
    std::string screen;
    EXPECT_EQ(Run_Program(dir, argv, screen), c.status) << screen;
    EXPECT_NE(screen.find(c.shown), std::string::npos) << screen;
    for (std::size_t i = 0; i < c.protect.size(); ++i) {
      const fs::path f = dir / c.protect[i];
      EXPECT_EQ(File_Bytes(f), kept[i]) << f;
      struct stat st;
      ASSERT_EQ(::stat(f.c_str(), &st), 0) << f;
      EXPECT_EQ(st.st_mode & 0777, 0444u) << f;
    }
    for (const std::string& f : c.absent) EXPECT_FALSE(fs::exists(dir / f)) << f << "\n" << screen;
  }
  fs::remove_all(dir);
}

// A job file that is a pipe (no writer ever comes) in a fresh folder: the
// program refuses it at once, with status 1 and the text shown, rather
// than wait on it (a run still there after a while is stopped and fails).
inline void Expect_Pipe_Job_Refused(const std::string& program, const std::string& pipe,
                                    const std::vector<std::string>& args, const std::string& shown) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("qs-pipe-" + fs::path(program).filename().string() + "-" +
                                                    std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  ASSERT_EQ(::mkfifo((dir / pipe).c_str(), 0644), 0);
  std::vector<std::string> argv = {"timeout", "60", program};
  argv.insert(argv.end(), args.begin(), args.end());
  std::string screen;
  EXPECT_EQ(Run_Program(dir, argv, screen), 1) << screen;
  EXPECT_NE(screen.find(shown), std::string::npos) << screen;
  fs::remove_all(dir);
}

}  // namespace fixture
