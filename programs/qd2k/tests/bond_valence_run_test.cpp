// Distances, angles and bond-valence sums asked for inside a refinement of
// the PbSO4 example (More 1, Jdi 3 and the block of ions after the profile
// kind): atoms without a species index take the ion of their element, the
// distances and sums go to pbso4_1.dis, and a bond-valence failure is told
// on the screen and in the exit status.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "qd2k_job.hpp"

namespace fs = std::filesystem;

namespace {

using qd2k_job::Bytes;
using qd2k_job::Replace;

// The example with distances and angles (Jdi 3) and the ion lines given.
std::string With_Bvs_Block(std::string pcr, const std::string& cations, const std::string& anions) {
  Replace(pcr, "   5   0   0   0   0   0   0          0.0000   0   0\n",
          "   5   0   0   0   0   0   0          0.0000   0   1\n!Jvi Jdi Hel Sol Mom Ter Ndom\n"
          "   0   3   0   0   0   0   0\n");
  Replace(pcr, "  0.000  0.000  1.000  1.000  0.000  0.000  0.000\n",
          "  0.000  0.000  1.000  1.000  0.000  0.000  0.000\n"
          "!  Max_dst(dist) (angles)  Bond-Valence Calc.\n   3.2000   3.0000  BVS\n"
          "!   N_cations   N_anions  Tolerance(%)\n   2   1  20.00\n!Cations\n" +
              cations + "\n!Anions\n" + anions + "\n");
  return pcr;
}

class Bond_Valence_Run : public ::testing::Test {
 public:
  fs::path dir;
  std::string pcr;
  void SetUp() override { dir = qd2k_job::Job_Folder("qs-qd2k-bvs-", pcr); }
  void TearDown() override {
    if (!HasFailure()) fs::remove_all(dir);
  }
  int Run(const std::string& control) const {
    std::ofstream(dir / "pbso4.pcr", std::ios::binary) << control;
    return qd2k_job::Run(dir, "pbso4 neutron.dat");
  }
};

TEST_F(Bond_Valence_Run, IonsOfTheBlockReachTheSumsByElement) {
  ASSERT_EQ(Run(With_Bvs_Block(pcr, "PB+2 S+6", "O-2")), 0) << Bytes(dir / "qd2k.screen");
  const std::string vdf = Bytes(dir / "pbso4_1.vdf");
  for (const char* atom : {"Atom Pb     PB+2", "Atom S      S+6", "Atom O1     O-2", "Atom O3     O-2"})
    EXPECT_NE(vdf.find(atom), std::string::npos) << atom << "\n" << vdf;
  const std::string dis = Bytes(dir / "pbso4_1.dis");
  EXPECT_EQ(dis.find("finished in error"), std::string::npos) << dis;
  EXPECT_NE(dis.find("Distances less than"), std::string::npos);
  EXPECT_NE(dis.find("Bond-valence and coordination of atom: Pb"), std::string::npos);
  EXPECT_NE(dis.find("Global Instability Index"), std::string::npos);
  EXPECT_TRUE(fs::exists(dir / "pbso4_1_sum.bvs"));
  // The run's listing holds no distance: they are in the .dis file only.
  EXPECT_EQ(Bytes(dir / "pbso4.out").find("Distances less than"), std::string::npos);
}

TEST_F(Bond_Valence_Run, AnAtomOfNoListedIonFailsTheRun) {
  // Fluoride listed where the oxygens are: the oxygens keep their type "O",
  // which carries no charge.
  EXPECT_NE(Run(With_Bvs_Block(pcr, "PB+2 S+6", "F-1")), 0);
  const std::string screen = Bytes(dir / "qd2k.screen");
  EXPECT_NE(screen.find("has not charge"), std::string::npos) << screen;
  EXPECT_NE(screen.find("pbso4_1.dis"), std::string::npos) << screen;
  EXPECT_NE(Bytes(dir / "pbso4_1.dis").find(" => PROGRAM VALENZ finished in error!"), std::string::npos);
}

}  // namespace
