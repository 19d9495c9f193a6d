// The command lines spectrel-2006 answers with its usage rather than taking an
// option for a file: the view options of every windowed program
// (-script=, -scripted, -grab=) and at most three arguments.
#include <gtest/gtest.h>

#include "platform/records/testing/command_table.hpp"

TEST(Spectrel2006_Options, HelpAndUnknownOptionsAreAnswered) {
  fixture::Expect_Command_Table(QS_PROGRAM_PATH,
                                {
                                    {{"-h"}, 0, "usage: spectrel-2006"},
                                    {{"-x", "pbso4.prf"}, 2, "spectrel-2006: unknown option -x"},
                                    {{"-h"}, 0, "-grab=<picture>  the window saved as a picture at the end"},
                                    {{"-scripted"}, 2, "spectrel-2006: -scripted needs a script"},
                                    {{"-grab="}, 2, "spectrel-2006: -grab= names no file"},
                                    {{"f1", "f2", "f3", "f4"}, 2, "spectrel-2006: too many arguments (4)"},
                                });
}
