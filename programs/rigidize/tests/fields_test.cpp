// The molecule file as its authors may write it: each number written with a
// decimal comma, as a word, as "?", nan or infinity refused naming its
// line, with a plus sign read as without; the file with a byte-order mark
// and Windows line ends read.
#include <gtest/gtest.h>

#include "platform/records/testing/field_table.hpp"

namespace {

const fixture::Field_Job Job = {QS_PROGRAM_PATH,
                                QS_SOURCE_DIR "/examples/rigidize",
                                {"caffeine.vdf"},
                                "",
                                {"caffeine.tpcr"},
                                {},
                                fixture::field_table::With_Nul_Form()};

TEST(Rigidize_Fields, EveryNumberOfTheMoleculeFileIsReadAsWritten) {
  const std::string f = "caffeine.vdf";
  fixture::Expect_Fields_Read_As_Written(Job, {{f, 3, 2},      // CELL a
                                               {f, 3, 6},      // CELL beta
                                               {f, 3, 7},      // CELL gamma
                                               {f, 4, 2},      // MOLE atom count
                                               {f, 5, 3},      // C5 x (negative)
                                               {f, 6, 3},      // C4 x
                                               {f, 6, 5},      // C4 z
                                               {f, 28, 4},     // the last atom's y
                                               {f, 29, 2},     // xyz_frame
                                               {f, 29, 10}});  // xyz_frame last value
  fixture::Expect_Windows_Files_Read_As_Written(Job, {f});
}

}  // namespace
