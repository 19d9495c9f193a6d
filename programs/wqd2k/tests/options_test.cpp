// The command lines wqd2k answers with its usage rather than taking an
// option for a file.
#include <gtest/gtest.h>

#include "platform/records/testing/command_table.hpp"

TEST(Wqd2K_Options, HelpAndUnknownOptionsAreAnswered) {
  fixture::Expect_Command_Table(QS_PROGRAM_PATH,
                                {
                                    {{"--help"}, 0, "usage: wqd2k"},
                                    {{"pbso4", "-thread=2"}, 2, "wqd2k: unknown option -thread=2"},
                                });
}
