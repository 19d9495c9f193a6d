// The instruction file of the example as its authors may write it: each
// number of its command lines written with a decimal comma, as a word, as
// "?", nan or infinity ("-inf" is an option of its own) refused naming its line, with a plus sign read as
// without; the file with a byte-order mark and Windows line ends read.
#include <gtest/gtest.h>

#include "platform/records/testing/field_table.hpp"

namespace {

const fixture::Field_Job Job = {QS_PROGRAM_PATH,
                                QS_SOURCE_DIR "/examples/runfetch",
                                {"-fil", "run_alder"},
                                "",
                                {"ni_0001.xys", "ni_000503.dat"},
                                {},
                                {"1,5", "abc", "?", "nan", "inf"}};

TEST(Runfetch_Fields, EveryNumberOfTheInstructionFileIsReadAsWritten) {
  const std::string f = "run_alder";
  fixture::Expect_Fields_Read_As_Written(Job, {{f, 1, 6},     // -num first
                                               {f, 1, 7},     // -num last
                                               {f, 2, 5},     // -zer
                                               {f, 3, 10}});  // -fmt
  fixture::Expect_Windows_Files_Read_As_Written(Job, {f});
}

}  // namespace
