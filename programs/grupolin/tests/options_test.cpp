// The command lines grupolin answers with its usage rather than taking an
// option for a file.
#include <gtest/gtest.h>

#include "platform/records/testing/command_table.hpp"

TEST(Grupolin_Options, HelpAndUnknownOptionsAreAnswered) {
  fixture::Expect_Command_Table(QS_PROGRAM_PATH, {
                                                     {{"-h"}, 0, "usage: grupolin"},
                                                     {{"-scripted"}, 2, "grupolin: -scripted needs a script"},
                                                 });
}
