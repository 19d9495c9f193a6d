// Runs that cannot go on say why and end in error: a closed keyboard at the
// prompt, and a listing its owner made read-only, which is kept.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/records/testing/failure_table.hpp"

TEST(Nanopair_Failures, EachIsSaidAndEndsInError) {
  const std::filesystem::path ex = std::filesystem::path(QS_SOURCE_DIR) / "examples/nanopair_ni";
  fixture::Expect_Failure_Table(QS_PROGRAM_PATH, ex,
                                {
                                    {"closed keyboard", {}, {}, {}, {}, 1, "the input ended before one was given"},
                                    {"protected listing",
                                     {"ni.vdf"},
                                     {{"ni_pdf.out", "mine\n"}},
                                     {"ni_pdf.out"},
                                     {"ni", "calcp"},
                                     1,
                                     "ni_pdf.out: permission denied"},
                                });
}
