#pragma once
// Reads a control file from a text or a fixture through the reader, in a
// scratch directory of the process (the data files that a file names are
// created there empty).
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "pcr_reader/pcr_reader.hpp"
#include "records/records.hpp"
#include "run_state/run_state.hpp"
#include "strings/findfmt.hpp"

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
inline void Read_Text(const std::string& text, const std::vector<std::string>& data_files = {"neutron.dat"}) {
  const std::string dir = Scratch_Dir();
  const std::filesystem::path here = std::filesystem::current_path();
  std::filesystem::current_path(dir);
  for (const std::string& f : data_files) std::ofstream(f) << "";
  std::ofstream("job.pcr") << text;
  qd::Pcr.File_Names[0] = "job";
  qd::Pcr.File_Names[1] = "neutron";
  qd::Pcr_Pat(1).Data_Ext = ".dat";
  records::Open_Options o;
  o.status = records::Open_Status::Old;
  o.action = records::Open_Action::Read;
  records::Open(1, "job.pcr", o);
  qd::pcr_reader::Read_Pcr();
  records::Close(1);
  std::filesystem::current_path(here);
}

}  // namespace fixture
