// The command lines qd_studio answers with its usage rather than taking an
// option for a file.
#include <gtest/gtest.h>

#include "platform/records/testing/command_table.hpp"

TEST(QdStudio_Options, HelpAndUnknownOptionsAreAnswered) {
  fixture::Expect_Command_Table(QS_PROGRAM_PATH, {
                                                     {{"--help"}, 0, "usage: qd_studio"},
                                                     {{"-x"}, 2, "qd_studio: unknown option -x"},
                                                 });
}
