// The command lines importa answers with its usage rather than taking an
// option for a file.
#include <gtest/gtest.h>

#include "platform/records/testing/command_table.hpp"

TEST(Importa_Options, HelpAndUnknownOptionsAreAnswered) {
  fixture::Expect_Command_Table(QS_PROGRAM_PATH,
                                {
                                    {{"--help"}, 0, "usage: importa"},
                                    {{"x.cif", "-irf"}, 2, "importa: unknown option -irf"},
                                    {{"x.cif", "1", "x.irf", "y"}, 2, "importa: too many arguments (4)"},
                                });
}
