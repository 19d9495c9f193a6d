// A position whose square passes the reals gives no finite frame: refused
// naming the molecule and the value, the output never written.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/records/testing/edit_table.hpp"

TEST(Rigidize_Values, APositionPastTheRealsIsRefused) {
  fixture::Expect_Edits_Refused(
      QS_PROGRAM_PATH, std::filesystem::path(QS_SOURCE_DIR) / "examples/rigidize", {"caffeine.vdf"},
      {
          {"C8 z -1e38",
           "caffeine.vdf",
           "C8 C -0.088630 -0.217780 0.132100",
           "C8 C -0.088630 -0.217780 -1e38",
           {"'-1e38' is too large a number to give results"}},
          {"C8 x 1e20", "caffeine.vdf", "C8 C -0.088630", "C8 C 1e20", {"'1e20' is too large a number"}},
      });
}
