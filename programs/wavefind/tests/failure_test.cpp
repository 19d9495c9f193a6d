// Runs that cannot go on say why and end in error: a closed keyboard at the
// prompts writes no file, and a result file its owner made read-only is kept.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/records/testing/failure_table.hpp"

TEST(Wavefind_Failures, EachIsSaidAndEndsInError) {
  const std::filesystem::path ex = std::filesystem::path(QS_SOURCE_DIR) / "examples/wavefind";
  fixture::Expect_Failure_Table(
      QS_PROGRAM_PATH, ex,
      {
          {"closed keyboard", {}, {}, {}, {}, 1, "the input ended before one was given", {"wavefind.kup"}},
          {"protected result",
           {"satellites.sat"},
           {{"satellites.kup", "mine\n"}},
           {"satellites.kup"},
           {"satellites"},
           1,
           "satellites.kup cannot be created"},
      });
}
