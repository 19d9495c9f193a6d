/*
 * Checks that Locate_Phases finds the phases of a CIF or PCR file and gives each a name and a
 * range of lines, counted from 1 with both ends included. The tests write small files with
 * Temp_File, call the locator through Locate and compare what it filled in. Failures are read from
 * the error flag and message that the readers share.
 */
#include "vdl/structure_io/phase_locators.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>
#include "readings.hpp"

namespace {

using namespace vdl::structure_io;
using structure_io_tests::Temp_File;

// The tables have four slots, the capacity quoted in the overflow message. The count starts at -1
// so that one never written cannot pass for zero phases.
struct Located {
  int32_t n = -1;
  std::vector<std::string> names = std::vector<std::string>(4);
  std::vector<Line_Range> ranges = std::vector<Line_Range>(4);
};

Located Locate(const std::string& path) {
  Located l;
  Locate_Phases(path, l.n, l.names, l.ranges);
  return l;
}

TEST(PhaseLocators, CifBlocks) {
  const std::string cif = Temp_File(
      "three.cif",
      "# powder\ndata_global\n_journal_year 2000\n  data_phase1\n_cell_length_a 5\n"
      "#data_not\nDATA_phase2\n_cell_length_a 6\n");
  Located l = Locate(cif);
  ASSERT_FALSE(Err_Formats) << Err_Formats_Mess;
  ASSERT_EQ(l.n, 2);
  EXPECT_EQ(l.names[0], "phase1");
  EXPECT_EQ(l.ranges[0], (Line_Range{4, 6}));
  EXPECT_EQ(l.names[1], "phase2");
  EXPECT_EQ(l.ranges[1], (Line_Range{7, 8}));
  l = Locate(Temp_File("global.Cif2", "data_global\n_a 1\n"));
  EXPECT_FALSE(Err_Formats);
  // A file with only the global block is no error: it has zero phases.
  EXPECT_EQ(l.n, 0);
  std::string many;
  for (int k = 0; k < 5; ++k) many += "data_b" + std::to_string(k) + "\n";
  l = Locate(Temp_File("many.cif", many));
  EXPECT_EQ(Err_Formats_Mess, " => More phases in this file than the tables hold (4)");
}

TEST(PhaseLocators, ControlFilePhases) {
  const std::string two =
      "COMM two\n!Job Npr Nph\n   1   5   2   0\n!  Data for PHASE number:   1\nFirst\n!Nat\n   2\n"
      "!  Data for PHASE number:   2\n!\nSecond phase\n!Nat\n";
  Located l = Locate(Temp_File("two.pcr", two));
  ASSERT_FALSE(Err_Formats) << Err_Formats_Mess;
  ASSERT_EQ(l.n, 2);
  EXPECT_EQ(l.names[1], "Second phase");
  EXPECT_EQ(l.ranges[0], (Line_Range{5, 9}));
  EXPECT_EQ(l.ranges[1], (Line_Range{10, 11}));
  // The slot after the last phase holds the range of the whole file.
  EXPECT_EQ(l.ranges[2], (Line_Range{1, 11}));
  const std::string multi =
      "COMM m\nNPATT 1 1\n!Nph\n 7\n!Nph Dum\n   1   0   0\n!  Data for PHASE number:   1\nPbSO4\n";
  l = Locate(Temp_File("multi.pcr", multi));
  ASSERT_FALSE(Err_Formats) << Err_Formats_Mess;
  EXPECT_EQ(l.n, 1);
  EXPECT_EQ(l.ranges[0], (Line_Range{8, 8}));
  l = Locate(Temp_File("three.pcr", "COMM\n   1   5   3   0\n!  Data for PHASE number:   1\nA\n"));
  EXPECT_EQ(Err_Formats_Mess, " Locating Phases failed in this PCR. Please, check it!");
  // Three phases are declared and one header is found. The declared count and the name already
  // located stay in place beside the error.
  EXPECT_EQ(l.n, 3);
  EXPECT_EQ(l.names[0], "A");
}

TEST(PhaseLocators, NamesAndMissingFiles) {
  const std::vector<std::pair<std::string, std::string>> bad = {
      {"noext", "No extension was found in the name of the file!"},
      {"file.pcr.bak", "Extension for this file not valid!"},
      {::testing::TempDir() + std::to_string(::getpid()) + "_missing.cif",
       "No lines were readen for " + ::testing::TempDir() + std::to_string(::getpid()) + "_missing.cif !!"}};
  for (const auto& [name, message] : bad) {
    const Located l = Locate(name);
    EXPECT_EQ(Err_Formats_Mess, message);
    // Each failure leaves zero phases and cleared ranges, not the -1 that Locate started from.
    EXPECT_EQ(l.n, 0);
    EXPECT_EQ(l.ranges[0], (Line_Range{0, 0}));
  }
}

}  // namespace
