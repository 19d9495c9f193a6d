// A result file its owner made read-only is kept: the run says so and
// ends in error.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/records/testing/failure_table.hpp"

TEST(Rigidize_Failures, ProtectedResultsAreKept) {
  const std::filesystem::path ex = std::filesystem::path(QS_SOURCE_DIR) / "examples/rigidize";
  fixture::Expect_Failure_Table(QS_PROGRAM_PATH, ex,
                                {
                                    {"protected result",
                                     {"caffeine.vdf"},
                                     {{"caffeine.tpcr", "mine\n"}},
                                     {"caffeine.tpcr"},
                                     {"caffeine.vdf"},
                                     1,
                                     "caffeine.tpcr cannot be created"},
                                });
}
