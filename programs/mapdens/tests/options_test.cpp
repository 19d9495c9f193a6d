// The command lines mapdens answers with its usage rather than taking an
// option for a file.
#include <gtest/gtest.h>

#include "platform/records/testing/command_table.hpp"

TEST(Mapdens_Options, HelpAndUnknownOptionsAreAnswered) {
  fixture::Expect_Command_Table(QS_PROGRAM_PATH, {
                                                     {{"--help"}, 0, "usage: mapdens"},
                                                     {{"-scripted"}, 2, "mapdens: -scripted needs a script"},
                                                 });
}
