// The command lines gyranto answers with its usage rather than taking an
// option for a file: the view options of every windowed program
// (-script=, -scripted, -grab=) and no arguments.
#include <gtest/gtest.h>

#include "platform/records/testing/command_table.hpp"

TEST(Gyranto_Options, HelpAndUnknownOptionsAreAnswered) {
  fixture::Expect_Command_Table(
      QS_PROGRAM_PATH,
      {
          {{"-h"}, 0, "usage: gyranto"},
          {{"-scripted"}, 2, "gyranto: -scripted needs a script"},
          {{"--db"}, 2, "gyranto: unknown option --db"},
          {{"-h"}, 0, "-grab=<picture>  the window saved as a picture at the end"},
          {{"-grab="}, 2, "gyranto: -grab= names no file"},
          {{"-scripted", "-script=acts.txt", "-grab=p.png"}, 2, "gyranto: -grab= needs a window"},
          {{"-grab=/nonexistent/dir/p.png"},
           2,
           "gyranto: -grab=/nonexistent/dir/p.png: the folder /nonexistent/dir does not exist"},
          {{"f1"}, 2, "gyranto: too many arguments (1)"},
          // A folder is no script of acts.
          {{"-scripted", "-script=."}, 2, "gyranto: .: is a folder, not a script of acts"},
          {{"-script=/"}, 2, "gyranto: /: is a folder, not a script of acts"},
      });
}
