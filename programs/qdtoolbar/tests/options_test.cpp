// The command lines qdtoolbar answers with its usage rather than taking an
// option for a file.
#include <gtest/gtest.h>

#include "platform/records/testing/command_table.hpp"

TEST(Qdtoolbar_Options, HelpAndUnknownOptionsAreAnswered) {
  fixture::Expect_Command_Table(QS_PROGRAM_PATH,
                                {
                                    {{"--help"}, 0, "usage: qdtoolbar"},
                                    {{"-scripted"}, 2, "qdtoolbar: -scripted needs a script"},
                                });
}
