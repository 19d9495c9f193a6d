// The job file as its authors may write it: each number of the nickel job
// written with a decimal comma, as a word, as "?", nan or infinity refused
// naming its line, with a plus sign read as without; the file with a
// byte-order mark and Windows line ends read.
#include <gtest/gtest.h>

#include "platform/records/testing/field_table.hpp"

namespace {

const fixture::Field_Job Job = {QS_PROGRAM_PATH,
                                QS_SOURCE_DIR "/examples/nanopair_ni",
                                {"ni", "calcp"},
                                "",
                                {"ni_pdf.out", "ni_pairs.lst", "ni_cmp_gr.dat", "ni.prf"},
                                {"CPU-time"}};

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
  const fixture::Field_Job refine = {QS_PROGRAM_PATH,
                                     QS_SOURCE_DIR "/examples/nanopair_refine",
                                     {"ni_fit"},
                                     "",
                                     {"ni_fit_pdf.out", "ni_fit.prf", "ni_fit_new.vdf"},
                                     {"CPU-time"}};
  const std::string f = "ni_gr.dat";
  fixture::Expect_Fields_Read_As_Written(refine, {{f, 4, 1},       // an r
                                                  {f, 4, 2},       // a G(r)
                                                  {f, 1000, 2},    // a G(r) amid the data
                                                  {f, 1953, 1}});  // the last r
  fixture::Expect_Windows_Files_Read_As_Written(refine, {f, "ni_fit.vdf"});
}

}  // namespace
