// The end-of-run exports of the PbSO4 neutron job: with Rpa -1, Jdi 3 and
// bond-valence sums, and Fou 2, 4 and 7 in three runs, every file is
// written; the viewer scene imports the structure report the run wrote;
// the distance calculation reads its VDF file back and lists the Pb-O
// distances and the bond-valence sums; the map inputs name the run's
// reflection file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "qd2k_job.hpp"

namespace fs = std::filesystem;

namespace {

using qd2k_job::Bytes;
using qd2k_job::Lines;
using qd2k_job::Replace;

class PbSO4_Exports : public ::testing::Test {
 public:
  fs::path dir;
  std::string pcr;
  void SetUp() override {
    dir = qd2k_job::Job_Folder("qs-qd2k-exports-", pcr);
    Replace(pcr, "!Mat Pcr NLI Rpa Sym Sho\n   0   1   0   0   0   0",
            "!Mat Pcr NLI Rpa Sym Sho\n   0   1   0  -1   0   0");
    qd2k_job::Add_Distances(pcr);
  }
  void TearDown() override {
    if (!HasFailure()) fs::remove_all(dir);
  }
  int Run(int fou) const {
    std::string control = pcr;
    Replace(control, "\n   0   0   1   0   0   0   3   0   0   0   0",
            "\n   0   0   1   0   0   0   3   0   0   " + std::to_string(fou) + "   0");
    std::ofstream(dir / "pbso4.pcr", std::ios::binary) << control;
    return qd2k_job::Run(dir, "pbso4 neutron.dat");
  }
};

TEST_F(PbSO4_Exports, EveryFileIsWrittenAndReadsBack) {
  for (int fou : {2, 4, 7}) {
    for (const char* f : {"pbso4.ins", "pbso4.inp", "pbso4.spf", "edma.input"}) fs::remove(dir / f);
    ASSERT_EQ(Run(fou), 0) << Bytes(dir / "qd2k.screen");
    for (const char* f : {"pbso4.vesta", "pbso4.cif", "pbso4_1.vdf", "pbso4_1.dis", "pbso4_1_dis.cif",
                          "VDLO_Restraints_1.tpcr", "pbso4_1_sum.bvs"}) {
      EXPECT_TRUE(fs::exists(dir / f)) << f << " (Fou " << fou << ")";
    }
    EXPECT_EQ(fs::exists(dir / "pbso4.ins"), fou == 2);
    EXPECT_EQ(fs::exists(dir / "pbso4.inp"), fou == 4);
    EXPECT_EQ(fs::exists(dir / "pbso4.spf"), fou == 7);
    EXPECT_EQ(fs::exists(dir / "edma.input"), fou == 7);
  }

  // The scene: its sections in order, importing the run's structure report.
  const std::vector<std::string> vesta = Lines(Bytes(dir / "pbso4.vesta"));
  const std::vector<std::string> keys = {"CRYSTAL", "TITLE", "IMPORT_STRUCTURE", "IMPORT_DENSITY 1", "BOUND",
                                         "SBOND",   "STYLE"};
  std::size_t at = 0;
  for (const std::string& k : keys) {
    const auto it = std::find(vesta.begin() + static_cast<std::ptrdiff_t>(at), vesta.end(), k);
    ASSERT_NE(it, vesta.end()) << k;
    at = static_cast<std::size_t>(it - vesta.begin());
    if (k == "IMPORT_STRUCTURE") {
      EXPECT_TRUE(fs::exists(dir / vesta[at + 1])) << vesta[at + 1];
    }
  }
  EXPECT_EQ(vesta.back(), "POLYS  0");

  // The distance listing read the VDF file back and lists Pb-O bonds with
  // their deviations and the bond-valence sums with the coordination of each atom.
  const std::string dis = Bytes(dir / "pbso4_1.dis");
  EXPECT_NE(dis.find("====== PROGRAM VALENZ ======"), std::string::npos);
  EXPECT_NE(dis.find("         SpGR  P n m a"), std::string::npos);
  EXPECT_EQ(dis.find("finished in error"), std::string::npos) << dis;
  EXPECT_NE(Bytes(dir / "pbso4_1_dis.cif").find("_geom_bond_distance"), std::string::npos);
  const std::string bvs = Bytes(dir / "pbso4_1_sum.bvs");
  for (const char* s : {"    Pb       10.00", "    S         4.00", "    O3        4.00"})
    EXPECT_NE(bvs.find(s), std::string::npos) << s << "\n" << bvs;

  // The map inputs of the last run name the run's reflection file.
  const std::vector<std::string> spf = Lines(Bytes(dir / "pbso4.spf"));
  EXPECT_EQ(spf.back(), "endf");
  EXPECT_EQ(spf[spf.size() - 2], "fbegin  pbso4.fou");
  EXPECT_NE(std::find(spf.begin(), spf.end(), "composition   Pb4  S4  O16"), spf.end())
      << Bytes(dir / "pbso4.spf");
}

}  // namespace
