// The command lines nanopair answers with its usage rather than taking an
// option for a file.
#include <gtest/gtest.h>

#include "platform/records/testing/command_table.hpp"

TEST(Nanopair_Options, HelpAndUnknownOptionsAreAnswered) {
  fixture::Expect_Command_Table(QS_PROGRAM_PATH, {
                                                     {{"--help"}, 0, "usage: nanopair"},
                                                     {{"--help"}, 0, "calcp calculate only as calc"},
                                                     {{"-x"}, 2, "nanopair: unknown option -x"},
                                                     {{"job", "--calc"}, 2, "unknown option --calc"},
                                                 });
}
