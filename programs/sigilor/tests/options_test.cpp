// The command lines sigilor answers with its usage rather than taking an
// option for a file.
#include <gtest/gtest.h>

#include "platform/records/testing/command_table.hpp"

TEST(Sigilor_Options, HelpAndUnknownOptionsAreAnswered) {
  fixture::Expect_Command_Table(QS_PROGRAM_PATH, {
                                                     {{"-h"}, 0, "usage: sigilor"},
                                                     {{"--list"}, 2, "sigilor: unknown option --list"},
                                                     {{"x"}, 2, "sigilor: too many arguments (1)"},
                                                 });
}
