// The command lines simugram answers with its usage rather than taking an
// option for a file.
#include <gtest/gtest.h>

#include "platform/records/testing/command_table.hpp"

TEST(Simugram_Options, HelpAndUnknownOptionsAreAnswered) {
  fixture::Expect_Command_Table(QS_PROGRAM_PATH,
                                {
                                    {{"--help"}, 0, "usage: simugram"},
                                    {{"--scrpt", "x.txt"}, 2, "simugram: unknown option --scrpt"},
                                });
}
