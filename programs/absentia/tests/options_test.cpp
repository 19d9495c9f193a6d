// The command lines absentia answers with its usage rather than taking an
// option for a file: the view options of every windowed program
// (-script=, -scripted, -grab=) and at most one argument.
#include <gtest/gtest.h>

#include "platform/records/testing/command_table.hpp"

TEST(Absentia_Options, HelpAndUnknownOptionsAreAnswered) {
  fixture::Expect_Command_Table(QS_PROGRAM_PATH,
                                {
                                    {{"--help"}, 0, "-scripted        on the scripted view"},
                                    {{"-scripted"}, 2, "absentia: -scripted needs a script"},
                                    {{"-script="}, 2, "absentia: -script= names no file"},
                                    {{"-verbose"}, 2, "absentia: unknown option -verbose"},
                                    {{"-h"}, 0, "-grab=<picture>  the window saved as a picture at the end"},
                                    {{"f1", "f2"}, 2, "absentia: too many arguments (2)"},
                                });
}
