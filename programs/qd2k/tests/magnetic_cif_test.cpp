// The magnetic CIF files of qd2k runs on four magnetic states: MnO with
// k = (1/2,1/2,1/2) in the cubic cell (the P1 file of the doubled cell), a
// helix along c with k = (0,0,1/4) from real and imaginary Fourier
// components (the P1 file of the quadrupled cell), MnO in its Shubnikov
// group C_c2/c and MnF2 in P4_2'/mnm' (the files in the magnetic space
// group). Each file is compared with its snapshot (its date line apart);
// tools/qd2k/check_magnetic_cifs.py has read the snapshots with gemmi,
// PyCifRW, cif_filter, pymatgen (sites and moments equal to a numpy
// expansion of the model, operators equal to its magnetic group) and
// spglib, whose BNS number of the expanded structure must be the one the
// file gives: C_c2/c, 15.90, for both MnO files, P_c4_1, 76.10, for the
// helix (its P1 file gives none). The helix run also keeps
// its magnetic structure-factor file, against which the script checks the
// structure factors of the helix file's moments.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/records/testing/golden_listing.hpp"
#include "qd2k_job.hpp"

namespace fs = std::filesystem;

namespace {

using qd2k_job::Bytes;

struct State {
  const char* job;
  const char* control;  // in the tests' data folder
  int phase;
  const char* bns;        // the group spglib finds
  const char* also = "";  // a further file of the run kept as a snapshot
};

// The oracle line of each snapshot: "<file> readers ok sites <n> spglib <BNS>".
std::map<std::string, std::vector<std::string>> Oracle_Lines() {
  std::map<std::string, std::vector<std::string>> out;
  std::ifstream in(fs::path(QS_TEST_DATA) / "magnetic_cif_oracles.txt");
  for (std::string l; std::getline(in, l);) {
    if (l.empty() || l[0] == '#') continue;
    std::istringstream w(l);
    std::vector<std::string> words;
    for (std::string s; w >> s;) words.push_back(s);
    out[words.front()] = words;
  }
  return out;
}

std::string Item(const std::vector<std::string>& lines, const std::string& tag) {
  for (const std::string& l : lines)
    if (l.rfind(tag, 0) == 0) {
      std::istringstream w(l.substr(tag.size()));
      std::string v;
      w >> v;
      return v;
    }
  return {};
}

TEST(Magnetic_Cif, FourStatesAgainstTheirSnapshotsAndTheOutsideReaders) {
  const std::map<std::string, std::vector<std::string>> oracle = Oracle_Lines();
  for (const State& s : {State{"mnok", "mno_k_description.pcr", 2, "15.90"},
                         State{"helix", "helix_k_quarter.pcr", 1, "76.10", "helix_ph1.mstf"},
                         State{"mnoshub", "mno_shubnikov_calc.pcr", 2, "15.90"},
                         State{"mnf2", "mnf2_shubnikov.pcr", 1, "136.499"}}) {
    SCOPED_TRACE(s.job);
    const fs::path dir = qd2k_job::Fresh_Folder(std::string("qs-qd2k-mcif-") + s.job + "-");
    fs::copy_file(fs::path(QS_SOURCE_DIR) / "examples/mno_magnetic/mno.dat", dir / "mno.dat");
    std::string pcr = Bytes(fs::path(QS_TEST_DATA) / s.control);
    // A calculation: the files hold the model of the control file.
    if (pcr.find("\n   1   5   2   0") != std::string::npos)
      qd2k_job::Replace(pcr, "\n   1   5   2   0", "\n   3   5   2   0");
    std::ofstream(dir / (std::string(s.job) + ".pcr"), std::ios::binary) << pcr;
    ASSERT_EQ(qd2k_job::Run(dir, std::string(s.job) + " mno.dat"), 0) << Bytes(dir / "qd2k.screen");
    const std::string name = std::string(s.job) + std::to_string(s.phase) + ".mcif";
    ASSERT_TRUE(fs::exists(dir / name)) << Bytes(dir / "qd2k.screen");
    std::vector<std::string> lines = qd2k_job::Lines(Bytes(dir / name));
    for (std::string& l : lines)
      if (l.rfind("#   Date: ", 0) == 0) l = "#   Date: (the date of the run)";
    fixture::Expect_Golden_Listing(lines, std::string(QS_TEST_DATA) + "/golden_" + name);
    if (*s.also != '\0') {
      ASSERT_TRUE(fs::exists(dir / s.also)) << s.also;
      fixture::Expect_Golden_Listing(qd2k_job::Lines(Bytes(dir / s.also)),
                                     std::string(QS_TEST_DATA) + "/golden_" + s.also);
    }

    const auto o = oracle.find("golden_" + name);
    ASSERT_NE(o, oracle.end()) << name;
    const std::vector<std::string>& w = o->second;
    ASSERT_EQ(w.size(), 7u);
    EXPECT_EQ(w[1] + " " + w[2], "readers ok");
    EXPECT_EQ(w[6], s.bns);
    const std::string written = Item(lines, "_space_group.magn_number_BNS");
    if (written != "?") {
      EXPECT_EQ(written, w[6]);
    }
    // Every site of the file is one the readers found.
    std::size_t rows = 0;
    bool in_sites = false;
    for (const std::string& l : lines) {
      if (l.find("_atom_site_fract_x") != std::string::npos) in_sites = true;
      if (in_sites && l.empty()) break;
      if (in_sites && !l.empty() && l[0] != '_' && l.find("_atom_site") == std::string::npos) ++rows;
    }
    if (written == "?") {
      EXPECT_EQ(std::to_string(rows), w[4]);
    }
    if (!::testing::Test::HasFailure()) fs::remove_all(dir);
  }
}

// A user's own file where the P1 magnetic CIF goes (the MnO example's,
// Rpa 0 or -1 alike) is kept as its backup and said, as every CIF report
// keeps one; the next run replaces its own file and says nothing.
TEST(Magnetic_Cif, AUsersFileOfTheP1FilesNameIsKeptAside) {
  for (const char* rpa : {"0", "-1"}) {
    SCOPED_TRACE(std::string("Rpa ") + rpa);
    const fs::path dir = qd2k_job::Fresh_Folder(std::string("qs-qd2k-mcif-kept-rpa") + rpa + "-");
    fs::copy_file(fs::path(QS_SOURCE_DIR) / "examples/mno_magnetic/mno.dat", dir / "mno.dat");
    std::string pcr = Bytes(fs::path(QS_SOURCE_DIR) / "examples/mno_magnetic/mno.pcr");
    const std::string flags = "\n   0   0   1   0   1   0   0   0   0   3  10";
    qd2k_job::Replace(pcr, flags + "   0   0", flags + std::string(4 - std::strlen(rpa), ' ') + rpa + "   0");
    std::ofstream(dir / "mno.pcr", std::ios::binary) << pcr;
    std::ofstream(dir / "mno2.mcif", std::ios::binary) << "user mcif\n";
    ASSERT_EQ(qd2k_job::Run(dir, "mno mno.dat"), 0) << Bytes(dir / "qd2k.screen");
    EXPECT_NE(Bytes(dir / "qd2k.screen")
                  .find(" => mno2.mcif is no report of Quandrel: it is kept as mno2.mcif.bak\n"),
              std::string::npos)
        << Bytes(dir / "qd2k.screen");
    EXPECT_EQ(Bytes(dir / "mno2.mcif.bak"), "user mcif\n");
    EXPECT_NE(Bytes(dir / "mno2.mcif").find("Magnetic CIF file generated by Quandrel in P1"),
              std::string::npos);
    ASSERT_EQ(qd2k_job::Run(dir, "mno mno.dat"), 0) << Bytes(dir / "qd2k.screen");
    EXPECT_EQ(Bytes(dir / "qd2k.screen").find("is no report of Quandrel"), std::string::npos);
    EXPECT_FALSE(fs::exists(dir / "mno2.mcif.bak2"));
    if (!::testing::Test::HasFailure()) fs::remove_all(dir);
  }
}

}  // namespace
