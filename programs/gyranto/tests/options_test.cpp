// The command lines gyranto answers with its usage rather than taking an
// option for a file.
#include <gtest/gtest.h>

#include "platform/records/testing/command_table.hpp"

TEST(Gyranto_Options, HelpAndUnknownOptionsAreAnswered) {
  fixture::Expect_Command_Table(QS_PROGRAM_PATH, {
                                                     {{"-h"}, 0, "usage: gyranto"},
                                                     {{"-scripted"}, 2, "gyranto: -scripted needs a script"},
                                                     {{"--db"}, 2, "gyranto: unknown option --db"},
                                                 });
}
