// The command lines gmodalis answers with its usage rather than taking an
// option for a file.
#include <gtest/gtest.h>

#include "platform/records/testing/command_table.hpp"

TEST(Gmodalis_Options, HelpAndUnknownOptionsAreAnswered) {
  fixture::Expect_Command_Table(QS_PROGRAM_PATH, {
                                                     {{"--help"}, 0, "gmodalis -dialogue"},
                                                     {{"-dialog"}, 2, "gmodalis: unknown option -dialog"},
                                                 });
}
