// A control file its owner made read-only is not rewritten: the run says so
// and ends in error.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/records/testing/failure_table.hpp"

TEST(Qd2k_Failures, AProtectedControlFileIsKept) {
  // A named string, declared before the variable's guard, so the pointer from c_str() stays valid
  // for as long as the guard lives.
  const std::string data = (std::filesystem::path(QS_SOURCE_DIR) / "data").string();
  const fixture::Scoped_Variable suite("QUANDREL", data.c_str());
  // The control file stands twice in the row: among the job's files, and alone as the protected
  // one. The argument is the bare "pbso4", yet the message must name pbso4.pcr.
  fixture::Expect_Failure_Table(QS_PROGRAM_PATH, std::filesystem::path(QS_SOURCE_DIR) / "examples/pbso4",
                                {
                                    {"protected control file",
                                     {"pbso4.pcr", "neutron.dat"},
                                     {},
                                     {"pbso4.pcr"},
                                     {"pbso4", "neutron.dat"},
                                     1,
                                     "pbso4.pcr: permission denied"},
                                });
}

// Opening a pipe to read waits for a writer, so a run that did not check the file's kind first
// could hang instead of failing.
TEST(Qd2k_Failures, AJobFileThatIsAPipeIsRefused) {
  fixture::Expect_Pipe_Job_Refused(QS_PROGRAM_PATH, "pbso4.pcr", {"pbso4"},
                                   "Reason: it is not a regular file");
}
