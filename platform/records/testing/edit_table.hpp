#pragma once
// A table of edits of an example's input files that its program must
// refuse: each row copies the example's folder afresh, writes one text of
// one file as another, runs the program as a user does and finds it ending
// in error with the texts the row names on the screen (file, line, field).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/records/testing/failure_table.hpp"
#include "platform/records/testing/spawn_program.hpp"

namespace fixture {

struct Edit_Case {
  std::string what;                // the row, as the trace names it
  std::string file;                // the file of the example's folder edited
  std::string from, to;            // its first text from written as to
  std::vector<std::string> shown;  // texts the screen holds
};

inline void Expect_Edits_Refused(const std::string& program, const std::filesystem::path& example,
                                 const std::vector<std::string>& args, const std::vector<Edit_Case>& cases) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("qs-edits-" + fs::path(program).filename().string() +
                                                    "-" + std::to_string(::getpid()));
  for (const Edit_Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(dir);
    fs::create_directories(dir);
    for (const auto& e : fs::directory_iterator(example))
      if (e.is_regular_file()) fs::copy(e.path(), dir / e.path().filename());
    std::string text = File_Bytes(dir / c.file);
    const std::size_t at = text.find(c.from);
    ASSERT_NE(at, std::string::npos) << c.from;
    text.replace(at, c.from.size(), c.to);
    std::ofstream(dir / c.file, std::ios::binary) << text;
    std::vector<std::string> argv = args;
    argv.insert(argv.begin(), program);
    std::string screen;
    EXPECT_EQ(Run_Program(dir, argv, screen), 1) << screen;
    for (const std::string& s : c.shown) EXPECT_NE(screen.find(s), std::string::npos) << s << "\n" << screen;
  }
  fs::remove_all(dir);
}

}  // namespace fixture
