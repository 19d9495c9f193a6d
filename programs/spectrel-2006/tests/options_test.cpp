// The command lines spectrel-2006 answers with its usage rather than taking an
// option for a file.
#include <gtest/gtest.h>

#include "platform/records/testing/command_table.hpp"

TEST(Spectrel2006_Options, HelpAndUnknownOptionsAreAnswered) {
  fixture::Expect_Command_Table(QS_PROGRAM_PATH,
                                {
                                    {{"-h"}, 0, "usage: spectrel-2006"},
                                    {{"-x", "pbso4.prf"}, 2, "spectrel-2006: unknown option -x"},
                                });
}
