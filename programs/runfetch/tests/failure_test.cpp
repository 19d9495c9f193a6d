// The log and the pattern files their owner made read-only are kept: the
// run says so and ends in error.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/records/testing/failure_table.hpp"

// Both rows run the same command on the same inputs and differ only in which file already holds
// "mine\n", so each message is tied to one protected file.
TEST(Runfetch_Failures, ProtectedFilesAreKept) {
  // Both rows name data and run_alder from this example folder, so renaming either one there means
  // changing the rows too.
  const std::filesystem::path ex = std::filesystem::path(QS_SOURCE_DIR) / "examples/runfetch";
  // The second row depends on run_alder producing ni_0001.xys: if the instructions give another
  // output name, the protected file no longer stands in the way and the expected status 1 has no
  // cause.
  fixture::Expect_Failure_Table(QS_PROGRAM_PATH, ex,
                                {
                                    {"protected log",
                                     {"data", "run_alder"},
                                     {{"runfetch.log", "mine\n"}},
                                     {"runfetch.log"},
                                     {"-fil", "run_alder"},
                                     1,
                                     "runfetch.log cannot be created"},
                                    {"protected pattern",
                                     {"data", "run_alder"},
                                     {{"ni_0001.xys", "mine\n"}},
                                     {"ni_0001.xys"},
                                     {"-fil", "run_alder"},
                                     1,
                                     "ni_0001.xys cannot be written: permission denied"},
                                });
}
