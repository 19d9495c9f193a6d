// Without its database (no QUANDREL in a build tree) the run ends in error
// and says why on the screen as well as in its box.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/records/testing/failure_table.hpp"

TEST(Gyranto_Failures, EachIsSaidAndEndsInError) {
  const fixture::Scoped_Variable no_suite("QUANDREL", nullptr);
  fixture::Expect_Failure_Table(QS_PROGRAM_PATH, std::filesystem::path(QS_SOURCE_DIR) / "examples/gyranto",
                                {
                                    {"no QUANDREL",
                                     {"run_pnma.txt"},
                                     {},
                                     {},
                                     {"-scripted", "-script=run_pnma.txt"},
                                     1,
                                     "QUANDREL is not set"},
                                });
}
