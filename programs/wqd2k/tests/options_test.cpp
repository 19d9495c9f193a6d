// The command lines wqd2k answers with its usage rather than taking an
// option for a file: the view options of every windowed program
// (-script=, -scripted, -grab=) and at most two arguments.
#include <gtest/gtest.h>

#include "platform/records/testing/command_table.hpp"

TEST(Wqd2K_Options, HelpAndUnknownOptionsAreAnswered) {
  fixture::Expect_Command_Table(
      QS_PROGRAM_PATH,
      {
          {{"--help"}, 0, "usage: wqd2k"},
          {{"pbso4", "-thread=2"}, 2, "wqd2k: unknown option -thread=2"},
          {{"-h"}, 0, "-grab=<picture>  the window saved as a picture at the end"},
          {{"-scripted"}, 2, "wqd2k: -scripted needs a script"},
          {{"-grab="}, 2, "wqd2k: -grab= names no file"},
          {{"f1", "f2", "f3"}, 2, "wqd2k: too many arguments (3)"},
          // A control file that is not there ends the session in error.
          {{"nosuch", "-scripted", "-script=" QS_TEST_DATA "/no_acts.txt"}, 1, "nosuch.pcr does not exist"},
          // A device is no script (it would be read without end, or waited on).
          {{"nosuch", "-scripted", "-script=/dev/null"}, 2, "/dev/null: cannot be read"},
      });
}
