// A CIF its owner made read-only is kept: the run says so and ends in
// error.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/records/testing/failure_table.hpp"

// A pbso4_gen.cif holding "mine" stands beside the two inputs before the run, which must end with
// status 1 and name that file.
TEST(Thermion_Failures, EachIsSaidAndEndsInError) {
  const std::filesystem::path ex = std::filesystem::path(QS_SOURCE_DIR) / "examples/pbso4_thermion";
  fixture::Expect_Failure_Table(QS_PROGRAM_PATH, ex,
                                {
                                    {"protected CIF",
                                     {"pbso4.vdf", "pbso4.hkl"},
                                     {{"pbso4_gen.cif", "mine\n"}},
                                     {"pbso4_gen.cif"},
                                     {"pbso4"},
                                     1,
                                     "pbso4_gen.cif cannot be written: permission denied"},
                                });
}

// Reading a pipe can wait without end for a writer, so the kind of file has to be settled before
// the job is read.
TEST(Thermion_Failures, AJobFileThatIsAPipeIsRefused) {
  fixture::Expect_Pipe_Job_Refused(QS_PROGRAM_PATH, "pbso4.vdf", {"pbso4"},
                                   "The job file pbso4.vdf is not a regular file");
}
