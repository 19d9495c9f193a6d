// The count of threads changes nothing in a run's results: the PbSO4
// refinement with 1, 2 and 7 threads (the option and the environment
// variable) rewrites its control file and its column profile file byte for
// byte the same.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "qd2k_job.hpp"

namespace {

namespace fs = std::filesystem;
using qd2k_job::Bytes;

struct Result {
  std::string pcr, prf;
};

Result Refine(const std::string& threads, const std::string& prefix) {
  std::string pcr;
  const fs::path dir = qd2k_job::Job_Folder(prefix, pcr);
  std::ofstream(dir / "pbso4.pcr", std::ios::binary) << pcr;
  const int rc = qd2k_job::Run(dir, threads + " pbso4 neutron.dat");
  EXPECT_EQ(rc, 0) << Bytes(dir / "qd2k.screen");
  Result r{Bytes(dir / "pbso4.pcr"), Bytes(dir / "pbso4.prf")};
  EXPECT_NE(r.pcr, pcr) << "the control file was not rewritten";
  EXPECT_FALSE(r.prf.empty());
  fs::remove_all(dir);
  return r;
}

TEST(ThreadCount, PbSO4RewritesTheSameBytesOnAnyCount) {
  const Result one = Refine("-threads=1", "qd2k_threads1_");
  for (const char* threads : {"-threads=2", "-threads 7"}) {
    SCOPED_TRACE(threads);
    const Result r = Refine(threads, "qd2k_threadsn_");
    EXPECT_EQ(r.pcr, one.pcr);
    EXPECT_EQ(r.prf, one.prf);
  }
  // The count from the environment (the program inherits the test's).
  setenv("QUANDREL_THREADS", "3", 1);
  const Result env = Refine("", "qd2k_threadsenv_");
  unsetenv("QUANDREL_THREADS");
  EXPECT_EQ(env.pcr, one.pcr);
  EXPECT_EQ(env.prf, one.prf);
}

}  // namespace
