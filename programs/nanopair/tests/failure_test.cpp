// A listing its owner made read-only is kept: the run says so and ends in
// error.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/records/testing/failure_table.hpp"

TEST(Nanopair_Failures, EachIsSaidAndEndsInError) {
  const std::filesystem::path ex = std::filesystem::path(QS_SOURCE_DIR) / "examples/nanopair_ni";
  fixture::Expect_Failure_Table(QS_PROGRAM_PATH, ex,
                                {
                                    {"protected listing",
                                     {"ni.vdf"},
                                     {{"ni_pdf.out", "mine\n"}},
                                     {"ni_pdf.out"},
                                     {"ni", "calcp"},
                                     1,
                                     "ni_pdf.out: permission denied"},
                                });
}
