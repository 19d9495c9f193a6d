// The command lines grupolin answers with its usage rather than taking an
// option for a file: the view options of every windowed program
// (-script=, -scripted, -grab=) and no arguments.
#include <gtest/gtest.h>

#include "platform/records/testing/command_table.hpp"

TEST(Grupolin_Options, HelpAndUnknownOptionsAreAnswered) {
  fixture::Expect_Command_Table(
      QS_PROGRAM_PATH,
      {
          {{"-h"}, 0, "usage: grupolin"},
          {{"-scripted"}, 2, "grupolin: -scripted needs a script"},
          {{"-h"}, 0, "-grab=<picture>  the window saved as a picture at the end"},
          {{"-grab="}, 2, "grupolin: -grab= names no file"},
          {{"-scripted", "-script=acts.txt", "-grab=p.png"}, 2, "grupolin: -grab= needs a window"},
          {{"-grab=/nonexistent/dir/p.png"},
           2,
           "grupolin: -grab=/nonexistent/dir/p.png: the folder /nonexistent/dir does not exist"},
          {{"-verbose"}, 2, "grupolin: unknown option -verbose"},
          {{"f1"}, 2, "grupolin: too many arguments (1)"},
          // A folder is no script of acts.
          {{"-scripted", "-script=."}, 2, "grupolin: .: is a folder, not a script of acts"},
          {{"-script=/"}, 2, "grupolin: /: is a folder, not a script of acts"},
      });
}
