// A position whose square passes the reals gives no finite frame, a cell
// value at the edge of the reals or in the other order no cell, and a
// molecule's frame given twice one of its two: each refused naming the
// file, the line and the value, the output never written.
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

TEST(Rigidize_Values, ACellThatIsNoneAndAFrameGivenTwiceAreRefused) {
  const std::string cell = "CELL 14.93720 14.93720 6.89800 90.0000 90.0000 120.0000";
  fixture::Expect_Edits_Refused(
      QS_PROGRAM_PATH, std::filesystem::path(QS_SOURCE_DIR) / "examples/rigidize", {"caffeine.vdf"},
      {
          {"a 1e-38",
           "caffeine.vdf",
           cell,
           "CELL 1e-38 14.93720 6.89800 90.0000 90.0000 120.0000",
           {"caffeine.vdf, line 3: the CELL values make no cell: value 1 (a), '1e-38', is no length"}},
          {"c and alpha in the other order",
           "caffeine.vdf",
           cell,
           "CELL 14.93720 14.93720 90.0000 6.89800 90.0000 120.0000",
           {"caffeine.vdf, line 3: the CELL values make no cell: values 4-6 (alpha, beta, gamma), '6.89800 "
            "90.0000 120.0000', close no cell"}},
          {"frame twice",
           "caffeine.vdf",
           "xyz_frame",
           "xyz_frame 1 0 0 0 1 0 0 0 1\nxyz_frame",
           {"caffeine.vdf, line 30: XYZ_FRAME stands twice (line 29 gives it already); it may stand once"}},
      });
}
