// The command lines laminar answers with its usage rather than taking an
// option for a file.
#include <gtest/gtest.h>

#include "platform/records/testing/command_table.hpp"

TEST(Laminar_Options, HelpAndUnknownOptionsAreAnswered) {
  fixture::Expect_Command_Table(QS_PROGRAM_PATH,
                                {
                                    {{"-h"}, 0, "usage: laminar"},
                                    {{"--out", "zns.lmnr"}, 2, "laminar: unknown option --out"},
                                });
}
