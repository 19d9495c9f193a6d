// A job name with a blank names its control file whole; a listing its
// owner made read-only is kept, and the run says so and ends in error.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/records/testing/failure_table.hpp"

TEST(Redux_Failures, JobNamesAndProtectedOutputs) {
  const std::filesystem::path ex = std::filesystem::path(QS_SOURCE_DIR) / "examples/redux";
  const std::string control = fixture::File_Bytes(ex / "thpp.red");
  fixture::Expect_Failure_Table(QS_PROGRAM_PATH, ex,
                                {
                                    {"blank in the job name",
                                     {"thpp.hkl"},
                                     {{"my thpp.red", control}},
                                     {},
                                     {"my thpp"},
                                     0,
                                     "Program finished O.K."},
                                    {"protected listing",
                                     {"thpp.red", "thpp.hkl"},
                                     {{"thpp.out", "mine\n"}},
                                     {"thpp.out"},
                                     {"thpp"},
                                     1,
                                     "thpp.out cannot be created: permission denied"},
                                });
}
