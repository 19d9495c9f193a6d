// The command lines orbilat answers with its usage rather than taking an
// option for a file: the view options of every windowed program
// (-script=, -scripted, -grab=) and at most one argument.
#include <gtest/gtest.h>

#include "platform/records/testing/command_table.hpp"

TEST(Orbilat_Options, HelpAndUnknownOptionsAreAnswered) {
  fixture::Expect_Command_Table(QS_PROGRAM_PATH,
                                {
                                    {{"--help"}, 0, "usage: orbilat"},
                                    {{"-x"}, 2, "orbilat: unknown option -x"},
                                    {{"-h"}, 0, "-grab=<picture>  the window saved as a picture at the end"},
                                    {{"-scripted"}, 2, "orbilat: -scripted needs a script"},
                                    {{"-grab="}, 2, "orbilat: -grab= names no file"},
                                    {{"f1", "f2"}, 2, "orbilat: too many arguments (2)"},
                                });
}
