// The command lines orbicon answers with its usage rather than taking an
// option for a file.
#include <gtest/gtest.h>

#include "platform/records/testing/command_table.hpp"

TEST(Orbicon_Options, HelpAndUnknownOptionsAreAnswered) {
  fixture::Expect_Command_Table(QS_PROGRAM_PATH, {
                                                     {{"--help"}, 0, "usage: orbicon"},
                                                     {{"-q"}, 2, "orbicon: unknown option -q"},
                                                     {{"x"}, 2, "orbicon: too many arguments (1)"},
                                                 });
}
