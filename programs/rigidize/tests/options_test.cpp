// The command lines rigidize answers with its usage rather than taking an
// option for a file.
#include <gtest/gtest.h>

#include "platform/records/testing/command_table.hpp"

TEST(Rigidize_Options, HelpAndUnknownOptionsAreAnswered) {
  fixture::Expect_Command_Table(QS_PROGRAM_PATH, {
                                                     {{"--help"}, 0, "usage: rigidize"},
                                                     {{"in.vdf", "-o"}, 2, "rigidize: unknown option -o"},
                                                 });
}
