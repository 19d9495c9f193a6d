// The command lines wavefind answers with its usage rather than taking an
// option for a file.
#include <gtest/gtest.h>

#include "platform/records/testing/command_table.hpp"

TEST(Wavefind_Options, HelpAndUnknownOptionsAreAnswered) {
  fixture::Expect_Command_Table(QS_PROGRAM_PATH, {
                                                     {{"--help"}, 0, "usage: wavefind"},
                                                     {{"-k", "x.sat"}, 2, "wavefind: unknown option -k"},
                                                     {{"a", "b"}, 2, "wavefind: too many arguments (2)"},
                                                 });
}
