// The control file as its authors may write it: each number written with a
// decimal comma, as a word, as "?", nan or infinity refused naming its
// line, with a plus sign read as without, and so each number of a
// reflection; the control and reflection files with a byte-order mark and
// Windows line ends read.
#include <gtest/gtest.h>

#include "platform/records/testing/field_table.hpp"
#include "platform/records/testing/line_table.hpp"

namespace {

const fixture::Field_Job Job = {
    QS_PROGRAM_PATH, QS_SOURCE_DIR "/examples/redux", {"thpp"}, "", {"thpp.out", "thpp.int", "thpp.rej"}};

TEST(Redux_Fields, EveryNumberOfTheControlFileIsReadAsWritten) {
  fixture::Expect_Fields_Read_As_Written(Job, {{"thpp.red", 4, 2},    // CELL a
                                               {"thpp.red", 4, 6},    // CELL beta
                                               {"thpp.red", 6, 2},    // WAVE
                                               {"thpp.red", 7, 2}});  // HKL_T
  fixture::Expect_Windows_Files_Read_As_Written(Job, {"thpp.red", "thpp.hkl"});
}

// The reflections are in columns (3I4,2F8.2): each value written in its
// own columns, a plus sign in the blank before it.
TEST(Redux_Fields, EveryNumberOfAReflectionIsReadAsWritten) {
  fixture::Expect_Columns_Read_As_Written(Job, {{"thpp.hkl", 2, 4, 4},         // k
                                                {"thpp.hkl", 2, 12, 8},        // intensity
                                                {"thpp.hkl", 7000, 20, 8},     // sigma amid the list
                                                {"thpp.hkl", 14205, 12, 8}});  // the last intensity
}

// Fixed columns read a blank line as zeros, the null indices that close
// the list: a blank line before more reflections is refused by its line.
TEST(Redux_Fields, ABlankLineAmongTheReflectionsIsRefused) {
  fixture::Expect_Blank_Lines_Passed_Or_Refused(Job, {{"thpp.hkl", 1}, {"thpp.hkl", 7000}});
}

// Every keyword of the control file sets one thing: written twice it is
// refused naming both lines (a second INPFIL was passed over).
TEST(Redux_Fields, AKeywordGivenTwiceIsRefused) {
  fixture::Expect_Repeated_Lines_Refused(
      Job,
      {{"thpp.red", 2}, {"thpp.red", 3}, {"thpp.red", 4}, {"thpp.red", 5}, {"thpp.red", 6}, {"thpp.red", 7}});
}

// A space group mistyped into no Hermann-Mauguin symbol is refused naming
// its line, never read as the Hall symbol of another group ("P -1 21/n 1"
// reduced the data in a triclinic group).
TEST(Redux_Fields, AMistypedSpaceGroupIsRefused) {
  fixture::Expect_Line_Forms_Refused(Job, {"thpp.red", 5},
                                     {{"SPGR P -1 21/n 1", "'P -1 21/n 1'"},
                                      {"SPGR P +-1 21/n 1", "'P +-1 21/n 1'"},
                                      {"SPGR P 1 21/x 1", "'P 1 21/x 1'"},
                                      {"SPGR P121/x1", "'P121/x1'"}});
}

}  // namespace
