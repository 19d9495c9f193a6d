// The command lines orbilat answers with its usage rather than taking an
// option for a file.
#include <gtest/gtest.h>

#include "platform/records/testing/command_table.hpp"

TEST(Orbilat_Options, HelpAndUnknownOptionsAreAnswered) {
  fixture::Expect_Command_Table(QS_PROGRAM_PATH, {
                                                     {{"--help"}, 0, "usage: orbilat"},
                                                     {{"-x"}, 2, "orbilat: unknown option -x"},
                                                 });
}
