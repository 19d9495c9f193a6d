// The command lines densyn answers with its usage rather than taking an
// option for a file.
#include <gtest/gtest.h>

#include "platform/records/testing/command_table.hpp"

TEST(Densyn_Options, HelpAndUnknownOptionsAreAnswered) {
  fixture::Expect_Command_Table(QS_PROGRAM_PATH, {
                                                     {{"--help"}, 0, "usage: densyn"},
                                                     {{"-v"}, 2, "densyn: unknown option -v"},
                                                     {{"a", "b", "c"}, 2, "densyn: too many arguments (3)"},
                                                 });
}
