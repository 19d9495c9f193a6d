// The command lines mapdens answers with its usage rather than taking an
// option for a file: the view options of every windowed program
// (-script=, -scripted, -grab=) and at most one argument.
#include <gtest/gtest.h>

#include "platform/records/testing/command_table.hpp"

TEST(Mapdens_Options, HelpAndUnknownOptionsAreAnswered) {
  fixture::Expect_Command_Table(QS_PROGRAM_PATH,
                                {
                                    {{"--help"}, 0, "usage: mapdens"},
                                    {{"-scripted"}, 2, "mapdens: -scripted needs a script"},
                                    {{"-h"}, 0, "-grab=<picture>  the window saved as a picture at the end"},
                                    {{"-grab="}, 2, "mapdens: -grab= names no file"},
                                    {{"-verbose"}, 2, "mapdens: unknown option -verbose"},
                                    {{"f1", "f2"}, 2, "mapdens: too many arguments (2)"},
                                });
}
