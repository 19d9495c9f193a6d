// The control and reflection files of the PbSO4 map (written by qd2k) as
// their authors may write them: each number written with a decimal comma,
// as a word, as "?", nan or infinity refused naming its line, with a plus
// sign read as without; both files with a byte-order mark and Windows line
// ends, and tabs between the words of the control file, read.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/records/testing/field_table.hpp"

namespace {

namespace fs = std::filesystem;

TEST(Densyn_Fields, EveryNumberOfTheControlAndReflectionFilesIsReadAsWritten) {
  const fs::path data = fixture::field_table::Fresh_Folder("densyn-fields");
  for (const char* f : {"pbso4.pcr", "neutron.dat"})
    fs::copy_file(fs::path(QS_SOURCE_DIR) / "examples/pbso4_fourier" / f, data / f);
  const fixture::Field_Job qd2k = {QD2K_PATH, data, {"pbso4"}, "", {}};
  ASSERT_EQ(fixture::field_table::Run(qd2k, {}).status, 0);
  // The reflection and control files the refinement wrote, alone.
  const fs::path job = data / "job";
  fs::create_directories(job);
  const fixture::Field_Job Job = {QS_PROGRAM_PATH,      job, {"pbso4"}, "", {"pbso4.fout", "pbso4.pks"},
                                  {"Date:", "Cpu Time"}};
  {
    const fixture::Field_Job write = {QD2K_PATH, data, {"pbso4"}, "", {"pbso4.inp", "pbso4.fou"}};
    const fixture::field_table::Outcome o = fixture::field_table::Run(write, {});
    std::ofstream(job / "pbso4.inp", std::ios::binary) << o.results[0];
    std::ofstream(job / "pbso4.fou", std::ios::binary) << o.results[1];
  }
  const std::string f = "pbso4.inp", r = "pbso4.fou";
  fixture::Expect_Fields_Read_As_Written(Job, {{f, 6, 2},    // Cell a
                                               {f, 6, 7},    // Cell gamma
                                               {f, 9, 3},    // Pb x
                                               {f, 9, 6},    // Pb occupancy
                                               {f, 28, 3},   // List dist from
                                               {f, 34, 2},   // Scan
                                               {r, 3, 4},    // a reflection's Fobs
                                               {r, 3, 6}});  // its phase
  fixture::Expect_Windows_Files_Read_As_Written(Job, {f, r});
  std::string tabs = fixture::field_table::Text_Of(job / f);
  for (std::size_t at = tabs.find("   "); at != std::string::npos; at = tabs.find("   ", at))
    tabs.replace(at, 3, "\t");
  const fixture::field_table::Outcome clean = fixture::field_table::Run(Job, {});
  const fixture::field_table::Outcome tabbed = fixture::field_table::Run(Job, {{f, tabs}});
  EXPECT_EQ(tabbed.status, 0) << tabbed.screen;
  EXPECT_EQ(tabbed.results, clean.results);
  fs::remove_all(data);
}

}  // namespace
