// The command lines qd2k answers with its usage rather than taking an
// option for a file, and a sequential line short of its words.
#include <gtest/gtest.h>

#include "platform/records/testing/command_table.hpp"

TEST(Qd2k_Options, HelpAndUnknownOptionsAreAnswered) {
  fixture::Expect_Command_Table(QS_PROGRAM_PATH, {
                                                     {{"--help"}, 0, "usage: qd2k job [data]"},
                                                     {{"pbso4", "-h"}, 0, "qd2k seq|cyc job data first last"},
                                                     {{"pbso4", "neutron.dat", "-thread=2"}, 2,
                                                      "qd2k: unknown option -thread=2"},
                                                     {{"-pbso4"}, 2, "qd2k: unknown option -pbso4"},
                                                     {{"seq", "pbso4", "-tmp", "t.txt"}, 2, "unknown option -tmp"},
                                                     {{"seq", "pbso4"}, 1, "Error in command line!"},
                                                 });
}
