// The command lines nkadix answers with its usage rather than taking an
// option for a file.
#include <gtest/gtest.h>

#include "platform/records/testing/command_table.hpp"

TEST(Nkadix_Options, HelpAndUnknownOptionsAreAnswered) {
  fixture::Expect_Command_Table(QS_PROGRAM_PATH, {
                                                     {{"--help"}, 0, "usage: nkadix"},
                                                     {{"-o"}, 2, "nkadix: unknown option -o"},
                                                 });
}
