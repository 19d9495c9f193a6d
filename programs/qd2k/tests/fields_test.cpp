// The control and data files of the PbSO4 refinement as their authors may
// write them: each number of the control file written with a decimal comma,
// as a word, as "?", nan or infinity refused naming its line, with a plus
// sign read as without; the same for the numbers of the data file; the
// control and data files with a byte-order mark and Windows line ends read.
#include <gtest/gtest.h>

#include "platform/records/testing/field_table.hpp"
#include "platform/records/testing/line_table.hpp"

namespace {

const fixture::Field_Job Job = {QS_PROGRAM_PATH,
                                QS_SOURCE_DIR "/examples/pbso4",
                                {"pbso4"},
                                "",
                                {"pbso4.pcr", "pbso4.prf", "pbso4.sum"},
                                {"Date:", "CPU Time", " minutes"}};

TEST(Qd2k_Fields, EveryNumberOfTheControlFileIsReadAsWritten) {
  const std::string f = "pbso4.pcr";
  fixture::Expect_Fields_Read_As_Written(Job, {{f, 3, 2},     // W_PAT
                                               {f, 18, 1},    // Lambda1
                                               {f, 21, 2},    // Eps
                                               {f, 30, 1},    // a background coefficient
                                               {f, 49, 3},    // Pb x
                                               {f, 57, 7}});  // O3 occupancy
  fixture::Expect_Windows_Files_Read_As_Written(Job, {f, "neutron.dat"});
}

// The data file: its range line and its counts, a decimal comma among them
// ending the run with the file and the line on the screen.
TEST(Qd2k_Fields, EveryNumberOfTheDataFileIsReadAsWritten) {
  const std::string f = "neutron.dat";
  fixture::Expect_Fields_Read_As_Written(Job, {{f, 1, 1},      // the start
                                               {f, 1, 3},      // the end
                                               {f, 2, 2},      // a count
                                               {f, 60, 10}});  // the last count of a line
}

// A blank line among the reflections of a single-crystal or a Laue job,
// which fixed columns read as the null indices that end the data, is
// refused by its line, never the end of the data.
TEST(Qd2k_Fields, ABlankLineAmongTheReflectionsIsRefused) {
  const fixture::Field_Job sxtal = {QS_PROGRAM_PATH,     QS_SOURCE_DIR "/examples/pbso4_sxtal",
                                    {"pbso4_sxtal"},     "",
                                    {"pbso4_sxtal.sum"}, {"Date:", "CPU Time", " minutes"}};
  fixture::Expect_Blank_Lines_Passed_Or_Refused(sxtal, {{"pbso4_sxtal.int", 4}, {"pbso4_sxtal.int", 60}});
  const fixture::Field_Job laue = {QS_PROGRAM_PATH,    QS_SOURCE_DIR "/examples/pbso4_laue",
                                   {"pbso4_laue"},     "",
                                   {"pbso4_laue.sum"}, {"Date:", "CPU Time", " minutes"}};
  fixture::Expect_Blank_Lines_Passed_Or_Refused(laue, {{"laue_a.hkl", 3}, {"laue_b.hkl", 60}});
}

// A space group mistyped into no Hermann-Mauguin symbol is refused naming
// its line, never read as the Hall symbol of another group.
TEST(Qd2k_Fields, AMistypedSpaceGroupIsRefused) {
  fixture::Expect_Line_Forms_Refused(Job, {"pbso4.pcr", 47},
                                     {{"P -1 n m a               <--Space group symbol", "P -1 n m a"},
                                      {"P +n m a                 <--Space group symbol", "P +n m a"},
                                      {"P n m x                  <--Space group symbol", "P n m x"}});
}

}  // namespace
