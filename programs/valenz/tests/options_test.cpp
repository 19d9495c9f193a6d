// The command lines valenz answers with its usage rather than taking an
// option for a file.
#include <gtest/gtest.h>

#include "platform/records/testing/command_table.hpp"

TEST(Valenz_Options, HelpAndUnknownOptionsAreAnswered) {
  fixture::Expect_Command_Table(QS_PROGRAM_PATH, {
                                                     {{"--help"}, 0, "usage: valenz"},
                                                     {{"-cif", "rutile"}, 2, "valenz: unknown option -cif"},
                                                 });
}
