// The command lines runfetch answers with its usage rather than taking an
// option for a file.
#include <gtest/gtest.h>

#include "platform/records/testing/command_table.hpp"

TEST(Runfetch_Options, HelpAndUnknownOptionsAreAnswered) {
  fixture::Expect_Command_Table(QS_PROGRAM_PATH,
                                {
                                    {{"--help"}, 0, "List of possible arguments"},
                                    {{"-ins", "birch", "-nmu", "1"}, 2, "runfetch: unknown option -nmu"},
                                });
}
