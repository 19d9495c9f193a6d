// A model whose atom has run far from the cell (a diverged refinement's
// O3 at x = 681129.6, y = -27725564, z = 25765148, its positions fixed):
// the run ends, and every file another program reads back holds numbers
// that read, never asterisks: the atom file (each position reduced to the
// cell), the viewer file, the SHELX file, the structure and profile CIFs
// and the distances' VDF file; importa takes the SHELX file and the CIF
// back. The job is examples/pbso4_fourier with its distances, bond
// valences, CIF reports and SHELX file asked for.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/records/testing/spawn_in.hpp"
#include "qd2k_job.hpp"

namespace fs = std::filesystem;

namespace {

using qd2k_job::Bytes;
using qd2k_job::Replace;

TEST(Far_Atom_Files, EveryFileReadBackHoldsNumbers) {
  const fs::path dir = qd2k_job::Fresh_Folder("qs-qd2k-far-atom-");
  const fs::path example = fs::path(QS_SOURCE_DIR) / "examples/pbso4_fourier";
  fs::copy_file(example / "neutron.dat", dir / "neutron.dat");
  std::string pcr = Bytes(example / "pbso4.pcr");
  Replace(pcr, "!Mat Pcr NLI Rpa Sym Sho\n   0   1   0   0   0   0",
          "!Mat Pcr NLI Rpa Sym Sho\n   0   1   0  -1   0   0");
  Replace(pcr, "   0   0   1   0   0   0   3   0   0   4   0",
          "   0   0   1   0   0   0   3   0   0   2   0");
  Replace(pcr, "\n 10  0.10", "\n  1  0.10");
  Replace(pcr, "0.0000   0   0\n!Contributions",
          "0.0000   0   1\n!Jvi Jdi Hel Sol Mom Ter Ndom\n   0   3   0   0   0   0   0\n!Contributions");
  Replace(pcr, "!\n!\nP n m a",
          "!  Max_dst(dist) (angles)  Bond-Valence Calc.\n   3.2000   3.0000  BVS\n"
          "!   N_cations   N_anions  Tolerance(%)\n   2   1  20.00\n!Cations\nPB+2 S+6\n!Anions\nO-2\n"
          "!\n!\nP n m a");
  // O3 far away, its position fixed: the codes after it move down.
  Replace(pcr,
          "O3     O       0.08100  0.02700  0.80900  1.20000   1.00000   0   0   0    0\n"
          "                201.00   211.00   221.00   231.00      0.00",
          "O3     O     681129.625 -27725564.0 25765148.0  1.20000   1.00000   0   0   0    0\n"
          "                  0.00     0.00     0.00   201.00      0.00");
  Replace(pcr, "  291.00000  301.00000  311.00000", "  211.00000  221.00000  231.00000");
  Replace(pcr, "      31    !Number", "      28    !Number");
  std::ofstream(dir / "far.pcr", std::ios::binary) << pcr;
  ASSERT_EQ(qd2k_job::Run(dir, "far"), 0) << Bytes(dir / "qd2k.screen");

  for (const char* file : {"far1.atm", "far1.qst", "far.ins", "far.cif", "neutron_prof.cif", "far_1.vdf"}) {
    SCOPED_TRACE(file);
    const std::string text = Bytes(dir / file);
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.find("**"), std::string::npos) << text;
  }
  // The atom file's copies of O3 lie in the cell.
  std::istringstream atm(Bytes(dir / "far1.atm"));
  int copies = 0;
  for (std::string line; std::getline(atm, line);) {
    if (line.rfind("O3_", 0) != 0) continue;
    ++copies;
    std::istringstream w(line.substr(line.find(' ')));
    for (int k = 0; k < 3; ++k) {
      double c = -1.0;
      w >> c;
      EXPECT_GE(c, 0.0) << line;
      EXPECT_LT(c, 1.0) << line;
    }
  }
  EXPECT_EQ(copies, 4);
  // importa reads the SHELX file and the CIF back (from a buffer file).
  for (const char* file : {"far.ins", "far.cif"}) {
    SCOPED_TRACE(file);
    const fs::path job = dir / (std::string("back_") + fs::path(file).extension().string().substr(1));
    fs::create_directories(job);
    fs::copy_file(dir / file, job / file);
    std::ofstream(job / "back.buf") << file << "\n";
    std::ofstream(job / "importa.input") << "";
    const int st = fixture::Spawn_In(job, {QS_IMPORTA_PATH, "back.buf"}, "importa.input", "importa.screen");
    EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0) << Bytes(job / "importa.screen");
  }
  if (!HasFailure()) fs::remove_all(dir);
}

}  // namespace
