#pragma once
// Reads a control file from a text or a fixture through the reader, in a
// scratch directory of the process (the data files that a file names are
// created there empty).
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/records/records.hpp"
#include "qd/pcr_reader/pcr_reader.hpp"
#include "qd/run_state/run_state.hpp"
#include "vdl/strings/findfmt.hpp"

namespace fixture {

inline std::string Scratch_Dir() {
  const std::string dir = ::testing::TempDir() + "pcr_reader_" + std::to_string(::getpid());
  std::filesystem::create_directories(dir);
  return dir;
}

inline std::string Fixture_Text(const std::string& name) {
  std::ifstream in(std::string(QS_TEST_DATA) + "/" + name);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Writes text as job.pcr in the scratch directory, creates the data files,
// sets the job code and the data file of pattern 1 as the run driver does,
// and reads the file.
inline void Read_Text(const std::string& text, const std::vector<std::string>& data_files = {"neutron.dat"},
                      const std::vector<std::pair<std::string, std::string>>& other_files = {}) {
  const std::string dir = Scratch_Dir();
  const std::filesystem::path here = std::filesystem::current_path();
  std::filesystem::current_path(dir);
  for (const auto& f : std::filesystem::directory_iterator(dir)) std::filesystem::remove_all(f.path());
  for (const std::string& f : data_files) std::ofstream(f) << "";
  for (const auto& [name, content] : other_files) std::ofstream(name) << content;
  std::ofstream("job.pcr") << text;
  qd::Pcr.File_Names[0] = "job";
  qd::Pcr.File_Names[1] = "neutron";
  qd::Pcr_Pat(1).Data_Ext = ".dat";
  qd::pcr_reader::Read_Pcr("job.pcr");
  records::Close(1);
  std::filesystem::current_path(here);
}

// The lines of text with lines first..first+count-1 (1-based) replaced.
struct Edit {
  int first;
  int count;
  std::vector<std::string> lines;
};

inline std::string Edited(const std::string& text, std::vector<Edit> edits) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    lines.push_back(text.substr(start, end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  std::sort(edits.begin(), edits.end(), [](const Edit& a, const Edit& b) { return a.first > b.first; });
  for (const Edit& e : edits) {
    const int last = std::min<int>(e.first - 1 + e.count, static_cast<int>(lines.size()));
    lines.erase(lines.begin() + (e.first - 1), lines.begin() + last);
    lines.insert(lines.begin() + (e.first - 1), e.lines.begin(), e.lines.end());
  }
  std::string out;
  for (const std::string& l : lines) out += l + "\n";
  return out;
}

}  // namespace fixture
