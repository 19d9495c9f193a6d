// The command lines qd_studio answers with its usage rather than taking an
// option for a file: the view options of every windowed program
// (-script=, -scripted, -grab=) and at most one argument.
#include <gtest/gtest.h>

#include "platform/records/testing/command_table.hpp"

TEST(QdStudio_Options, HelpAndUnknownOptionsAreAnswered) {
  fixture::Expect_Command_Table(
      QS_PROGRAM_PATH, {
                           {{"--help"}, 0, "usage: qd_studio"},
                           {{"-x"}, 2, "qd_studio: unknown option -x"},
                           {{"-h"}, 0, "-grab=<picture>  the window saved as a picture at the end"},
                           {{"-scripted"}, 2, "qd_studio: -scripted needs a script"},
                           {{"-grab="}, 2, "qd_studio: -grab= names no file"},
                           {{"-grab=/nonexistent/dir/x.png"},
                            2,
                            "qd_studio: -grab=/nonexistent/dir/x.png: the folder /nonexistent/dir does "
                            "not exist"},
                           {{"f1", "f2"}, 2, "qd_studio: too many arguments (2)"},
                       });
}
