#pragma once
// Reads a control file through the reader (its test fixture) and rewrites it
// through the writer in the same scratch directory.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "qd/pcr_reader/tests/reader_fixture.hpp"
#include "qd/pcr_reader/tests/state_dump.hpp"
#include "qd/pcr_writer/pcr_writer.hpp"

namespace fixture {

// The reader's committed fixtures.
inline std::string Reader_Data(const std::string& name) {
  const std::filesystem::path refinement =
      std::filesystem::path(QS_TEST_DATA).parent_path().parent_path().parent_path();
  return (refinement / "pcr_reader" / "tests" / "data" / name).string();
}

inline std::string File_Text(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Runs the writer in the scratch directory; the text of file afterwards
// (empty when it is absent) and the writer's result.
struct Written {
  bool ok = false;
  std::string text;
};

inline Written Write_In_Scratch(const std::string& file = "job.pcr") {
  const std::filesystem::path here = std::filesystem::current_path();
  std::filesystem::current_path(Scratch_Dir());
  Written w;
  w.ok = qd::pcr_writer::Write_Pcr();
  if (std::filesystem::exists(file)) w.text = File_Text(file);
  std::filesystem::current_path(here);
  return w;
}

// The names of the files in the scratch directory.
inline std::vector<std::string> Scratch_Files() {
  std::vector<std::string> names;
  for (const auto& f : std::filesystem::directory_iterator(Scratch_Dir()))
    names.push_back(f.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

inline std::string Message() {
  std::string m;
  for (int k = 0; k < vdl::strings::FindFMT_Message.count; ++k)
    m += vdl::strings::FindFMT_Message.lines[k] + "\n";
  return m;
}

}  // namespace fixture

namespace fixture {

// The lines of block name of the gfortran fixture (tools/pcr_writer/gfortran_lines.py).
inline std::vector<std::string> Gfortran_Lines(const std::string& name) {
  std::ifstream in(std::string(QS_TEST_DATA) + "/gfortran_lines.txt");
  std::vector<std::string> lines;
  bool in_block = false;
  for (std::string s; std::getline(in, s);) {
    if (!s.empty() && s[0] == '[') {
      in_block = s == "[" + name + "]";
    } else if (in_block && s.size() >= 3 && s.rfind("L ", 0) == 0 && s.back() == '|') {
      lines.push_back(s.substr(2, s.size() - 3));
    }
  }
  return lines;
}

}  // namespace fixture
