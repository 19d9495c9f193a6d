// The job file as its authors may write it: each number of the nickel job
// written with a decimal comma, as a word, as "?", nan or infinity refused
// naming its line, with a plus sign read as without; the file with a
// byte-order mark and Windows line ends read.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/records/testing/field_table.hpp"
#include "platform/records/testing/line_table.hpp"

namespace {

const fixture::Field_Job Job = {QS_PROGRAM_PATH,
                                QS_SOURCE_DIR "/examples/nanopair_ni",
                                {"ni", "calcp"},
                                "",
                                {"ni_pdf.out", "ni_pairs.lst", "ni_cmp_gr.dat", "ni.prf"},
                                {"CPU-time", "! Created on "},
                                fixture::field_table::With_Nul_Form()};

// The refinement of the nickel G(r).
const fixture::Field_Job Refine = {QS_PROGRAM_PATH,
                                   QS_SOURCE_DIR "/examples/nanopair_refine",
                                   {"ni_fit"},
                                   "",
                                   {"ni_fit_pdf.out", "ni_fit.prf", "ni_fit_new.vdf"},
                                   {"CPU-time", "! Created on "},
                                   fixture::field_table::With_Nul_Form()};

TEST(Nanopair_Fields, EveryNumberOfTheJobFileIsReadAsWritten) {
  const std::string f = "ni.vdf";
  fixture::Expect_Fields_Read_As_Written(Job, {{f, 3, 2},     // PATTERN_1 weight
                                               {f, 6, 2},     // PDF_RANGE
                                               {f, 7, 2},     // SCALE_FACTOR
                                               {f, 8, 2},     // DAMP
                                               {f, 10, 2},    // QMAX
                                               {f, 12, 2},    // PHASE_1
                                               {f, 14, 2},    // CELL a
                                               {f, 14, 7},    // CELL gamma
                                               {f, 16, 4},    // ATOM x
                                               {f, 16, 7},    // ATOM Biso
                                               {f, 17, 2},    // DELTAS
                                               {f, 18, 3}});  // SPHSIZE diameter
  fixture::Expect_Windows_Files_Read_As_Written(Job, {f});
}

// The G(r) of a refinement as its authors may write it: each value of a
// point written with a decimal comma, as a word, as "?", nan or infinity
// refused naming its line, never read as 0; with a plus sign read as
// without; the data and job files with a byte-order mark and Windows line
// ends read.
TEST(Nanopair_Fields, EveryNumberOfTheObservedPdfIsReadAsWritten) {
  const std::string f = "ni_gr.dat";
  fixture::Expect_Fields_Read_As_Written(Refine, {{f, 4, 1},       // an r
                                                  {f, 4, 2},       // a G(r)
                                                  {f, 1000, 2},    // a G(r) amid the data
                                                  {f, 1953, 1}});  // the last r
  fixture::Expect_Windows_Files_Read_As_Written(Refine, {f, "ni_fit.vdf"});
}

// The same G(r) with a sigma to each point, read as XYSIGMA: the first
// point tells the columns, so that its sigma written wrongly is refused as
// any other, never read as a file of two columns whose sigmas are
// estimated.
TEST(Nanopair_Fields, EveryNumberOfTheObservedPdfWithSigmasIsReadAsWritten) {
  namespace ft = fixture::field_table;
  const std::filesystem::path from = QS_SOURCE_DIR "/examples/nanopair_refine";
  const std::filesystem::path data = ft::Fresh_Folder("nanopair-xysigma");
  std::string job = ft::Text_Of(from / "ni_fit.vdf");
  const std::size_t format = job.find("PDFFORMAT free");
  ASSERT_NE(format, std::string::npos);
  job.replace(format, 14, "PDFFORMAT xysigma");
  std::ofstream(data / "ni_fit.vdf", std::ios::binary) << job;
  std::string points;
  for (const std::string& line : ft::Lines_Of(ft::Text_Of(from / "ni_gr.dat")))
    points += line + (line.empty() || line[0] == '#' ? "\n" : "  0.05000\n");
  std::ofstream(data / "ni_gr.dat", std::ios::binary) << points;
  const fixture::Field_Job refine = {QS_PROGRAM_PATH,
                                     data,
                                     {"ni_fit"},
                                     "",
                                     {"ni_fit_pdf.out", "ni_fit.prf", "ni_fit_new.vdf"},
                                     {"CPU-time", "! Created on "},
                                     fixture::field_table::With_Nul_Form()};
  const std::string f = "ni_gr.dat";
  fixture::Expect_Fields_Read_As_Written(refine, {{f, 3, 3},       // the first sigma
                                                  {f, 3, 2},       // the first G(r)
                                                  {f, 1000, 3}});  // a sigma amid the data
  fixture::Expect_Windows_Files_Read_As_Written(refine, {f});
  std::filesystem::remove_all(data);
}

// A blank line among the points of the G(r) is refused by its line, never
// the end of the data.
TEST(Nanopair_Fields, ABlankLineAmongThePointsIsRefused) {
  fixture::Expect_Blank_Lines_Passed_Or_Refused(Refine, {{"ni_gr.dat", 5}, {"ni_gr.dat", 1000}});
}

// A keyword that may stand once in its block, written twice in any job file
// of the examples and fixtures, is refused naming both lines: a second
// PATTERN_1 made a second pattern, a second CELL replaced the first.
TEST(Nanopair_Fields, AKeywordGivenTwiceIsRefused) {
  const std::vector<std::string> once = {"PATTERN_1", "PHASE_1", "TITLE",  "JOBTYPE", "PDF_RANGE",
                                         "CELL",      "SPGR",    "DELTAS", "SPHSIZE"};
  for (const char* job : {"examples/nanopair_ni/ni.vdf", "examples/nanopair_refine/ni_fit.vdf",
                          "programs/nanopair/pdf/tests/data/ni_neutron.vdf",
                          "programs/nanopair/pdf/tests/data/fezn_occupancy.vdf"}) {
    const std::filesystem::path path = std::filesystem::path(QS_SOURCE_DIR) / job;
    const fixture::Field_Job run = {
        QS_PROGRAM_PATH, path.parent_path(), {path.stem().string(), "calcp"}, "", {}};
    const std::vector<fixture::Line_Spot> spots = fixture::Lines_Beginning(run, path.filename().string(),
                                                                           once);
    ASSERT_GE(spots.size(), 6u) << job;
    fixture::Expect_Repeated_Lines_Refused(run, spots);
  }
}

// A space group mistyped into no Hermann-Mauguin symbol is refused naming
// its line, never read as the Hall symbol of another group.
TEST(Nanopair_Fields, AMistypedSpaceGroupIsRefused) {
  fixture::Expect_Line_Forms_Refused(
      Job, {"ni.vdf", 15},
      {{"SPGR  F m -1 m", "'F m -1 m'"}, {"SPGR  F m +3 m", "F m +3 m"}, {"SPGR  Fm-3x", "Fm-3x"}});
}

}  // namespace
