// The structure file as its authors may write it: each number of rutile's
// job written with a decimal comma, as a word, as "?", nan or infinity
// refused naming its line, with a plus sign read as without; the file with
// a byte-order mark and Windows line ends read.
#include <gtest/gtest.h>

#include "platform/records/testing/field_table.hpp"

namespace {

const fixture::Field_Job Job = {QS_PROGRAM_PATH,
                                QS_SOURCE_DIR "/examples/valenz",
                                {"rutile"},
                                "",
                                {"rutile.bvs", "rutile_sum.bvs", "rutile_gen.cif"},
                                {"CPU-time"},
                                fixture::field_table::With_Nul_Form()};

TEST(Valenz_Fields, EveryNumberOfTheStructureFileIsReadAsWritten) {
  const std::string f = "rutile.vdf";
  fixture::Expect_Fields_Read_As_Written(Job, {{f, 2, 2},      // Cell a
                                               {f, 2, 7},      // Cell gamma
                                               {f, 19, 4},     // Ti x
                                               {f, 20, 4},     // O x
                                               {f, 20, 6},     // O z
                                               {f, 20, 7},     // O Biso
                                               {f, 20, 8},     // O occupancy
                                               {f, 19, 10}});  // Ti charge
  fixture::Expect_Windows_Files_Read_As_Written(Job, {f});
}

}  // namespace
