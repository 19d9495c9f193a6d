// The command lines thermion answers with its usage rather than taking an
// option for a file.
#include <gtest/gtest.h>

#include "platform/records/testing/command_table.hpp"

TEST(Thermion_Options, HelpAndUnknownOptionsAreAnswered) {
  fixture::Expect_Command_Table(QS_PROGRAM_PATH, {
                                                     {{"--help"}, 0, "usage: thermion"},
                                                     {{"-h", "pbso4"}, 0, "usage: thermion"},
                                                     {{"--help.vdf"}, 2, "unknown option --help.vdf"},
                                                     {{"pbso4", "-v"}, 2, "thermion: unknown option -v"},
                                                     {{"pbso4", "x"}, 2, "thermion: too many arguments (2)"},
                                                 });
}
