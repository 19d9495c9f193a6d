// The command lines qdtoolbar answers with its usage rather than taking an
// option for a file: the view options of every windowed program
// (-script=, -scripted, -grab=) and at most one argument, the job file.
#include <gtest/gtest.h>

#include "platform/records/testing/command_table.hpp"

TEST(Qdtoolbar_Options, HelpAndUnknownOptionsAreAnswered) {
  fixture::Expect_Command_Table(QS_PROGRAM_PATH,
                                {
                                    {{"--help"}, 0, "usage: qdtoolbar"},
                                    {{"-scripted"}, 2, "qdtoolbar: -scripted needs a script"},
                                    {{"-h"}, 0, "-grab=<picture>  the window saved as a picture at the end"},
                                    {{"-grab="}, 2, "qdtoolbar: -grab= names no file"},
                                    {{"-verbose"}, 2, "qdtoolbar: unknown option -verbose"},
                                    {{"f1", "f2", "f3"}, 2, "qdtoolbar: too many arguments (3)"},
                                    {{"a", "b"}, 2, "qdtoolbar: too many arguments (2): b is not taken"},
                                });
}
