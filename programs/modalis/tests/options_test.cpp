// The command lines modalis answers with its usage rather than taking an
// option for a file.
#include <gtest/gtest.h>

#include "platform/records/testing/command_table.hpp"

TEST(Modalis_Options, HelpAndUnknownOptionsAreAnswered) {
  fixture::Expect_Command_Table(QS_PROGRAM_PATH, {
                                                     {{"--help"}, 0, "usage: modalis"},
                                                     {{"--help=1"}, 2, "modalis: unknown option --help=1"},
                                                 });
}
