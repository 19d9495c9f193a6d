// qd2k on the PbSO4 example with a propagation vector k = (1/2, 0, 0) on a
// profile-matching phase (Jbt 2, no atoms) and on the crystal phase (Jbt
// 0): the reflections are the fundamentals and their satellites H + k and
// -H + k, each at the 2theta its d-spacing gives from the cell (computed
// here), the origin's satellite once with multiplicity 2; the rewritten
// control file keeps the vector and runs again (the profile-matching phase
// reading back the reflection file the first run wrote, its vector count
// after the label the writer gives it).
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "qd2k_job.hpp"

namespace fs = std::filesystem;

namespace {

using qd2k_job::Bytes;
using qd2k_job::Replace;
using qd2k_job::Words;

const std::string Vector_Block =
    "! Propagation vectors:\n"
    "   0.5000000   0.0000000   0.0000000          Propagation Vector  1\n"
    "    0.000000    0.000000    0.000000\n";

TEST(PbSO4_Propagation_Vector, SatellitesStandWhereTheCellPutsThemAndTheVectorIsWrittenBack) {
  for (const int jbt : {2, 0}) {
    SCOPED_TRACE("Jbt " + std::to_string(jbt));
    std::string pcr;
    const fs::path dir = qd2k_job::Job_Folder("qs-qd2k-kvec-" + std::to_string(jbt) + "-", pcr);
    Replace(pcr, "\n 15  0.10", "\n  0  0.10");
    Replace(pcr, "      31    !Number", "       0    !Number");
    if (jbt == 2) {
      const std::size_t atoms = pcr.find("\nPb     PB"), profile = pcr.find("\n!-------> Profile");
      ASSERT_LT(atoms, profile);
      pcr.erase(atoms, profile - atoms);
      Replace(pcr, "\n   5   0   0   0   0   0   0          0.0000   0   0",
              "\n   0   0   0   2   0   0   0          0.0000   1   0");
    } else {
      Replace(pcr, "\n   5   0   0   0   0   0   0          0.0000   0   0",
              "\n   5   0   0   0   0   0   0          0.0000   1   0");
    }
    pcr += Vector_Block;
    std::ofstream(dir / "pbso4.pcr", std::ios::binary) << pcr;
    ASSERT_EQ(qd2k_job::Run(dir, "pbso4 neutron.dat"), 0) << Bytes(dir / "qd2k.screen");
    // No.  Code  H K L  IVK  Mult  Hw  ETA  2theta  Icalc Iobs Sigma  H1 H2 H3  d  CORR
    int satellites = 0, fundamentals = 0, origin = 0;
    const double a = 8.482, b = 5.398, c = 6.959, lambda = 1.909;
    for (const std::string& line : qd2k_job::Lines(Bytes(dir / "pbso4.out"))) {
      const std::vector<std::string> w = Words(line);
      if (w.size() != 18 || w[0].find('.') != std::string::npos || line.find("Code") != std::string::npos)
        continue;
      const int ivk = std::stoi(w[5]);
      const double h1 = std::stod(w[13]), h2 = std::stod(w[14]), h3 = std::stod(w[15]);
      const double d = 1.0 / std::sqrt(h1 * h1 / (a * a) + h2 * h2 / (b * b) + h3 * h3 / (c * c));
      EXPECT_NEAR(std::stod(w[16]), d, 2e-5 * d) << line;
      EXPECT_NEAR(std::stod(w[9]), 2.0 * std::asin(lambda / (2.0 * d)) * 180.0 / std::acos(-1.0), 2e-3)
          << line;
      if (ivk == 0) {
        ++fundamentals;
        EXPECT_EQ(h1, std::stod(w[2])) << line;
      } else {
        ++satellites;
        EXPECT_EQ(ivk, 1) << line;
        // H + k or -H + k.
        const double h = std::stod(w[2]);
        EXPECT_TRUE(std::abs(std::abs(h1 - h) - 0.5) < 1e-6 || std::abs(std::abs(h1 + h) - 0.5) < 1e-6)
            << line;
        if (w[2] == "0" && w[3] == "0" && w[4] == "0") {
          ++origin;
          EXPECT_EQ(w[6], "2") << line;
        }
      }
    }
    EXPECT_GT(fundamentals, 100);
    EXPECT_GT(satellites, fundamentals);
    EXPECT_EQ(origin, 1);
    const std::string rewritten = Bytes(dir / "pbso4.pcr");
    EXPECT_NE(rewritten.find("   0.5000000   0.0000000   0.0000000          Propagation Vector  1\n"),
              std::string::npos);
    // The run on it (a profile-matching phase then reads its reflections,
    // satellites with their vector, from the file the first run wrote).
    ASSERT_EQ(qd2k_job::Run(dir, "pbso4 neutron.dat"), 0) << Bytes(dir / "qd2k.screen");
    const std::string again = Bytes(dir / "pbso4.prf");
    EXPECT_NE(again.find("\n   0.50000   0.00000   0.00000\n"), std::string::npos);
    if (!::testing::Test::HasFailure()) fs::remove_all(dir);
  }
}

}  // namespace
