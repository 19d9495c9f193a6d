// The satellite file as its authors may write it: each number written with a
// decimal comma, as a word or as "?" refused naming its line, with a plus
// sign read as without; a byte-order mark and Windows line ends read.
#include <gtest/gtest.h>

#include "platform/records/testing/field_table.hpp"

namespace {

const fixture::Field_Job Job = {
    QS_PROGRAM_PATH, QS_SOURCE_DIR "/examples/wavefind",   {"satellites"}, "", {"satellites.kup"},
    {"CPU"},         fixture::field_table::With_Nul_Form()};

TEST(Wavefind_Fields, EveryNumberOfTheSatelliteFileIsReadAsWritten) {
  fixture::Expect_Fields_Read_As_Written(Job, {{"satellites.sat", 4, 2},     // CELL a
                                               {"satellites.sat", 4, 6},     // CELL beta
                                               {"satellites.sat", 6, 2},     // NSOL
                                               {"satellites.sat", 7, 2},     // CWTOL wavelength
                                               {"satellites.sat", 7, 3},     // CWTOL tolerance
                                               {"satellites.sat", 8, 7},     // K_RANGE kzmax
                                               {"satellites.sat", 9, 4},     // K_DIV
                                               {"satellites.sat", 10, 2},    // D_LIST count
                                               {"satellites.sat", 11, 1}});  // D_LIST first value
  fixture::Expect_Windows_Files_Read_As_Written(Job, {"satellites.sat"});
}

}  // namespace
