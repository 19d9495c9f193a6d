// A single-crystal job whose scale goes below zero: the PbSO4 single-crystal
// example as X-ray data (Job 0) from an extinction 37.5 times too large. At
// the eighth cycle the scale is held at 1e-10 and the calculated
// intensities vanish: the run says so then. Ending there, it is a
// divergence (exit 1, no Fourier file, the control file as it was) where it
// wrote asterisks into the observed amplitudes of the Fourier file and
// stopped on reading them back. Going on, the ninth cycle's shifts leave a
// model whose structure factors are not numbers: the run does not
// converge, keeps the model of the lowest Chi2 (that of the eighth cycle),
// says so, and every field of the files it writes holds a number.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>

#include "qd2k_job.hpp"

namespace fs = std::filesystem;

namespace {

using qd2k_job::Bytes;
using qd2k_job::Replace;

struct Collapse_Case {
  const char* name;
  const char* cycles;  // the line under !NCY
  int status;
};

void PrintTo(const Collapse_Case& c, std::ostream* os) { *os << c.name; }

class Sxtal_Collapse : public ::testing::TestWithParam<Collapse_Case> {};

TEST_P(Sxtal_Collapse, IsSaidWhenItHappensAndNoFileTakesItsValues) {
  const Collapse_Case& c = GetParam();
  const fs::path dir = qd2k_job::Fresh_Folder("qs-qd2k-sxtal-collapse-");
  const fs::path example = fs::path(QS_SOURCE_DIR) / "examples/pbso4_sxtal";
  fs::copy_file(example / "pbso4_sxtal.int", dir / "job.int");
  std::string pcr = Bytes(example / "pbso4_sxtal.pcr");
  Replace(pcr, "\n   1   0   1   0   0   0   0   0   0", "\n   0   0   1   0   0   0   0   0   0");
  Replace(pcr, "     0.8000     0.0000     0.0000", "    30.0000     0.0000     0.0000");
  Replace(pcr, "\n 15  0.10", std::string("\n") + c.cycles);
  std::ofstream(dir / "job.pcr", std::ios::binary) << pcr;
  EXPECT_EQ(qd2k_job::Run(dir, "job"), c.status) << Bytes(dir / "qd2k.screen");
  const std::string screen = Bytes(dir / "qd2k.screen");
  EXPECT_NE(
      screen.find(" ==> DIVERGENCE at cycle  8: the scale of phase  1 in pattern  1 has fallen to 1.000E-10: "
                  "its calculated intensities vanish"),
      std::string::npos)
      << screen;
  if (c.status != 0) {
    EXPECT_NE(screen.find("==> Strong DIVERGENCE!!, at cycle no.:       8"), std::string::npos) << screen;
    EXPECT_FALSE(fs::exists(dir / "job.fou"));
    EXPECT_EQ(Bytes(dir / "job.pcr"), pcr);
  } else {
    EXPECT_NE(screen.find(
                  "The model the last shifts leave is not kept: a value calculated from it is not a number"),
              std::string::npos)
        << screen;
    EXPECT_NE(screen.find(" => Refinement not converged"), std::string::npos) << screen;
    EXPECT_NE(screen.find(" => The model kept is that of cycle   8, of the lowest Chi2 reached:"),
              std::string::npos)
        << screen;
    for (const char* file : {"job.fou", "job.pcr"}) {
      const std::string bytes = Bytes(dir / file);
      EXPECT_FALSE(bytes.empty()) << file;
      EXPECT_EQ(bytes.find('*'), std::string::npos) << file;
      EXPECT_EQ(bytes.find("NaN"), std::string::npos) << file;
    }
  }
  if (!HasFailure()) fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Pbso4Sxtal, Sxtal_Collapse,
                         ::testing::Values(Collapse_Case{"EndingCollapsed", "  8  0.10", 1},
                                           Collapse_Case{"GoingOn", "  9  0.10", 0}),
                         [](const ::testing::TestParamInfo<Collapse_Case>& p) {
                           return std::string(p.param.name);
                         });

}  // namespace
