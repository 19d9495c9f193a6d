// The command lines redux answers with its usage rather than taking an
// option for a file.
#include <gtest/gtest.h>

#include "platform/records/testing/command_table.hpp"

TEST(Redux_Options, HelpAndUnknownOptionsAreAnswered) {
  fixture::Expect_Command_Table(QS_PROGRAM_PATH, {
                                                     {{"-h"}, 0, "usage: redux"},
                                                     {{"-thpp"}, 2, "redux: unknown option -thpp"},
                                                 });
}
