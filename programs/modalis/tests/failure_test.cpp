// A result file its owner made read-only is kept: the run says so and
// ends in error.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/records/testing/failure_table.hpp"

TEST(Modalis_Failures, ProtectedResultsAreKept) {
  const std::filesystem::path ex = std::filesystem::path(QS_SOURCE_DIR) / "examples/modalis";
  fixture::Expect_Failure_Table(QS_PROGRAM_PATH, ex,
                                {
                                    {"protected result",
                                     {"mno.smb"},
                                     {{"mno.bsr", "mine\n"}},
                                     {"mno.bsr"},
                                     {"mno"},
                                     1,
                                     "cannot be created"},
                                });
}
