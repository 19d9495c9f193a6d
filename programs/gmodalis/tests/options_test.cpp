// The command lines gmodalis answers with its usage rather than taking an
// option for a file: the view options of every windowed program
// (-script=, -scripted, -grab=) and at most one argument.
#include <gtest/gtest.h>

#include "platform/records/testing/command_table.hpp"

TEST(Gmodalis_Options, HelpAndUnknownOptionsAreAnswered) {
  fixture::Expect_Command_Table(QS_PROGRAM_PATH,
                                {
                                    {{"--help"}, 0, "gmodalis -dialogue"},
                                    {{"-dialog"}, 2, "gmodalis: unknown option -dialog"},
                                    {{"-h"}, 0, "-grab=<picture>  the window saved as a picture at the end"},
                                    {{"-scripted"}, 2, "gmodalis: -scripted needs a script"},
                                    {{"-grab="}, 2, "gmodalis: -grab= names no file"},
                                    {{"f1", "f2"}, 2, "gmodalis: too many arguments (2)"},
                                });
}
