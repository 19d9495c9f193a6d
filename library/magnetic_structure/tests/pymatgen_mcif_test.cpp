/*
 * Reads the magnetic CIF files named in pymatgen_expected.txt and compares their sites and moments
 * with the values listed there. Expected parses the list into one record per file, and the test
 * then walks the sites of both sides by index, so their order matters.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "vdl/cell/metrics.hpp"
#include "vdl/magnetic_structure/mcif_reader.hpp"

namespace ms = vdl::magnetic_structure;
namespace mg = vdl::magnetic;

namespace {

struct Site {
  std::string label;
  double x[3];
  double m[3];
};

struct Expected_File {
  std::string name;
  std::vector<Site> sites;
};

// pymatgen_expected.txt: "file <name> <n>" and n site lines, after the
// header line.
std::vector<Expected_File> Expected() {
  std::ifstream in(std::string(QS_TEST_DATA) + "/pymatgen_expected.txt");
  std::vector<Expected_File> files;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream s(line);
    // Searching backwards from position 0 can match only at the start of the line, so this is a
    // prefix test.
    if (line.rfind("file ", 0) == 0) {
      std::string word;
      int n = 0;
      files.emplace_back();
      s >> word >> files.back().name >> n;
      continue;
    }
    Site site;
    s >> site.label >> site.x[0] >> site.x[1] >> site.x[2] >> site.m[0] >> site.m[1] >> site.m[2];
    // A site belongs to the file line last seen, so the list must have a file line before its
    // first site; back on an empty vector is undefined.
    files.back().sites.push_back(site);
  }
  return files;
}

}  // namespace

// Files written by pymatgen (P1, every site listed with its moment along the
// crystal axes) read to the sites and moments that pymatgen reads from them.
TEST(Read_Magnetic_CIF, FilesWrittenByPymatgen) {
  const auto files = Expected();
  // Also catches a list that could not be opened: it gives no files, and the loop would pass
  // without checking anything.
  ASSERT_EQ(files.size(), 4u);
  for (const auto& f : files) {
    SCOPED_TRACE(f.name);
    vdl::cell::Cell_Type cell;
    mg::Magnetic_Space_Group_Type group;
    ms::Magnetic_Atom_List atoms;
    ms::Read_Magnetic_CIF(std::string(QS_TEST_DATA) + "/" + f.name, cell, group, atoms);
    ASSERT_FALSE(mg::Err_Magnetic_Symmetry) << mg::Err_Magnetic_Symmetry_Mess;
    ASSERT_EQ(group.Multip, 1);
    // The outer parentheses keep the commas in the braces from splitting the macro's arguments.
    EXPECT_EQ(group.Sym_Ops[0].Rotation, (mg::Rot3{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}));
    EXPECT_EQ(group.Mag_Ops[0].Time_Inversion, 1.0f);
    EXPECT_TRUE(group.Magnetic_Cell_Given);
    EXPECT_GT(cell.Direct_Volume, 50.0f);
    // Stops here on a mismatch, because the loop below indexes both lists.
    ASSERT_EQ(atoms.N_Atoms, static_cast<int32_t>(f.sites.size()));
    for (std::size_t i = 0; i < f.sites.size(); ++i) {
      const auto& a = atoms.Atoms[i];
      const auto& e = f.sites[i];
      EXPECT_EQ(a.Label, e.label);
      EXPECT_EQ(a.Multiplicity, 1);
      EXPECT_FLOAT_EQ(a.Occ, 1.0f);
      // pymatgen writes moment rows for the magnetic sites only.
      const bool magnetic = e.m[0] != 0.0 || e.m[1] != 0.0 || e.m[2] != 0.0;
      EXPECT_FLOAT_EQ(a.Moment, magnetic ? 99.0f : 0.0f) << a.Label;
      for (int c = 0; c < 3; ++c) {
        EXPECT_NEAR(a.Coords[c], e.x[c], 1e-6) << a.Label;
        // The tolerance grows with the moment: a component of 5 may differ by 6e-5, one of 0 by
        // 1e-5.
        EXPECT_NEAR(a.Rk[0][c], e.m[c], 1e-5 * (1.0 + std::fabs(e.m[c]))) << a.Label;
      }
    }
  }
}
