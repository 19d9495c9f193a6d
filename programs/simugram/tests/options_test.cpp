// The command lines simugram answers with its usage rather than taking an
// option for a file: the view options of every windowed program
// (-script=, -scripted, -grab=) and no arguments.
#include <gtest/gtest.h>

#include "platform/records/testing/command_table.hpp"

TEST(Simugram_Options, HelpAndUnknownOptionsAreAnswered) {
  fixture::Expect_Command_Table(QS_PROGRAM_PATH,
                                {
                                    {{"--help"}, 0, "usage: simugram"},
                                    {{"--scrpt", "x.txt"}, 2, "simugram: unknown option --scrpt"},
                                    {{"-h"}, 0, "-grab=<picture>  the window saved as a picture at the end"},
                                    {{"-scripted"}, 2, "simugram: -scripted needs a script"},
                                    {{"-grab="}, 2, "simugram: -grab= names no file"},
                                    {{"f1"}, 2, "simugram: too many arguments (1)"},
                                });
}
