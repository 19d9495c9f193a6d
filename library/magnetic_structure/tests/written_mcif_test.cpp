/*
 * Writes a magnetic CIF for four crystal models and checks it three ways: against a stored
 * snapshot of the text, by reading the snapshot back, and against labels, positions and moments
 * recorded from gemmi and pymatgen. Expand serves twice, giving the multiplicities before writing
 * and the full list of sites after reading. The recorded results are lines walked by one index, so
 * their order matters. With QS_WRITE_GOLDEN set the snapshots are rewritten and the comparisons
 * skipped.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/records/records.hpp"
#include "platform/records/testing/scratch_dir.hpp"
#include "vdl/cell/metrics.hpp"
#include "vdl/magnetic/magnetic_group_db.hpp"
#include "vdl/magnetic_structure/mcif_reader.hpp"
#include "vdl/magnetic_structure/mcif_writer.hpp"

namespace ms = vdl::magnetic_structure;
namespace mg = vdl::magnetic;
using Vec3R = mg::Vec3R;

namespace {

// One site of a case, with x in fractional coordinates and m the moment components. An empty m is
// the zero vector and means a non-magnetic site.
struct Site {
  const char* label;
  const char* species;
  Vec3R x;
  Vec3R m;
};

// The name is the stem of the written file and of the snapshot and the key of the recorded
// results, so renaming a case means changing those too.
struct Case {
  const char* name;
  const char* bns;
  Vec3R lengths, angles;
  std::vector<Site> sites;
};

// Groups of the four magnetic types' kinds (a primed-element group, one with
// an anti-centring, a rhombohedral one on hexagonal axes), each with a
// magnetic atom in the general position and a non-magnetic one.
std::vector<Case> Cases() {
  return {
      {"written_pnma",
       "Pn'ma'",
       {5.5f, 7.6f, 5.4f},
       {90, 90, 90},
       {{"Mn1", "Mn3+", {0.13f, 0.04f, 0.71f}, {1.5f, -0.5f, 2.0f}}, {"O1", "O", {0.0f, 0.0f, 0.5f}, {}}}},
      {"written_p21c",
       "P2_1'/c'",
       {6.1f, 5.2f, 7.9f},
       {90, 104.5f, 90},
       {{"Fe1", "Fe3+", {0.21f, 0.37f, 0.11f}, {-1.0f, 2.5f, 0.5f}}, {"O1", "O", {0.5f, 0.5f, 0.5f}, {}}}},
      {"written_ca2c",
       "C_a2/c",
       {9.8f, 5.6f, 10.2f},
       {90, 110.0f, 90},
       {{"Co1", "Co2+", {0.11f, 0.28f, 0.39f}, {0.7f, 1.1f, -2.2f}}}},
      {"written_r3c",
       "R-3'c'",
       {5.0f, 5.0f, 13.7f},
       {90, 90, 120},
       {{"Cr1", "Cr3+", {0.05f, 0.27f, 0.12f}, {1.0f, 0.5f, 2.5f}}, {"O1", "O", {0.0f, 0.0f, 0.0f}, {}}}},
  };
}

// Brings each coordinate into the cell with floor, so negative values work as well: -0.13 becomes
// 0.87.
Vec3R Reduced(const Vec3R& v) {
  Vec3R r{};
  for (int i = 0; i < 3; ++i) r[i] = v[i] - std::floor(v[i]);
  return r;
}

// Compares modulo lattice translations by the distance to the nearest integer, so 0.99999 and
// 0.00001 count as the same coordinate. The tolerance 2e-4 applies to each fractional coordinate.
bool Same_Position(const Vec3R& a, const Vec3R& b) {
  for (int i = 0; i < 3; ++i) {
    const float d = a[i] - b[i];
    if (std::fabs(d - std::round(d)) > 2e-4f) return false;
  }
  return true;
}

struct Image {
  Vec3R x, m;
};

// Every image of every atom under the group's operators, the moments
// turned by the moment matrices.
std::vector<Image> Expand(const mg::Magnetic_Space_Group_Type& g, const ms::Magnetic_Atom_List& atoms) {
  std::vector<Image> all;
  for (const auto& a : atoms.Atoms) {
    std::vector<Image> orbit;
    for (int32_t k = 0; k < g.Multip; ++k) {
      const auto& op = g.Sym_Ops[static_cast<std::size_t>(k)];
      const auto& mag = g.Mag_Ops[static_cast<std::size_t>(k)];
      Image im{};
      for (int i = 0; i < 3; ++i) {
        im.x[i] = op.Translation[i];
        for (int j = 0; j < 3; ++j) {
          im.x[i] += static_cast<float>(op.Rotation[i][j]) * a.Coords[j];
          im.m[i] += static_cast<float>(mag.Rotation[i][j]) * a.Rk[0][j];
        }
      }
      im.x = Reduced(im.x);
      bool known = false;
      // On a special position several operators give the same point; the first image is kept with
      // its moment and the others are dropped. The orbit is per atom, so its size is the
      // multiplicity.
      for (const auto& o : orbit) known = known || Same_Position(o.x, im.x);
      if (!known) orbit.push_back(im);
    }
    all.insert(all.end(), orbit.begin(), orbit.end());
  }
  return all;
}

// A file that cannot be opened gives an empty string, which the check of the snapshot's first line
// then reports.
std::string Read_All(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The text without its date line, which changes from run to run.
std::string Without_Date(const std::string& text) {
  const auto p = text.find("#   Date: ");
  return p == std::string::npos ? text : text.substr(0, p) + text.substr(text.find('\n', p) + 1);
}

}  // namespace

// Files written here, kept as snapshots; gemmi reads them as CIF and
// pymatgen, which builds each group from its BNS number, expands them to
// the sites and moments that our operators give.
TEST(Write_Magnetic_CIF, WrittenFilesAgainstGemmiAndPymatgen) {
  const char* snapshot =
      "# Snapshot written by the library itself (QS_WRITE_GOLDEN=1 rewrites it), not an oracle result.";
  const bool golden_mode = std::getenv("QS_WRITE_GOLDEN") != nullptr;
  std::ifstream fx(std::string(QS_TEST_DATA) + "/written_oracles.txt");
  ASSERT_TRUE(fx || golden_mode);
  std::vector<std::string> oracle;
  for (std::string l; std::getline(fx, l);)
    if (!l.empty() && l[0] != '#') oracle.push_back(l);

  ::setenv("QUANDREL", QS_SUITE_FOLDER, 1);
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.name);
    mg::Magnetic_Space_Group_Type group;
    mg::Set_Magnetic_Space_Group_DB(c.bns, "", group, std::nullopt, true);
    ASSERT_FALSE(mg::Err_Magnetic_Symmetry) << mg::Err_Magnetic_Symmetry_Mess;
    vdl::cell::Cell_Type cell;
    vdl::cell::Set_Crystal_Cell(c.lengths, c.angles, cell);
    group.Magnetic_Cell_Given = true;
    ms::Magnetic_Atom_List atoms;
    vdl::atoms::Allocate_Magnetic_Atom_List(static_cast<int32_t>(c.sites.size()), atoms);
    for (std::size_t i = 0; i < c.sites.size(); ++i) {
      auto& a = atoms.Atoms[i];
      a.Label = c.sites[i].label;
      a.Scatt_Symbol = c.sites[i].species;
      a.Coords = c.sites[i].x;
      a.Rk[0] = c.sites[i].m;
      // A nonzero value marks the site as magnetic; 99 is not the length of its moment vector.
      a.Moment = a.Rk[0] == Vec3R{} ? 0.0f : 99.0f;
      a.Biso = 0.5f;
    }
    // Multiplicities from the orbits; occupancies per general position.
    ms::Magnetic_Atom_List one = atoms;
    // Expand needs a list of one atom to count a single orbit. A site with half as many images as
    // the group has operators gets occupancy 0.5.
    for (std::size_t i = 0; i < c.sites.size(); ++i) {
      one.Atoms = {atoms.Atoms[i]};
      one.N_Atoms = 1;
      auto& a = atoms.Atoms[i];
      a.Multiplicity = static_cast<int32_t>(Expand(group, one).size());
      a.Occ = static_cast<float>(a.Multiplicity) / static_cast<float>(group.Multip);
    }

    const std::string path = fixture::Scratch_Dir() + "/" + c.name + ".mcif";
    ASSERT_EQ(records::Open(42, path), records::Ok);
    ms::Write_Magnetic_CIF(42, cell, group, atoms);
    ASSERT_EQ(records::Close(42), records::Ok);
    const std::string written = Read_All(path);
    const std::string golden = std::string(QS_TEST_DATA) + "/" + c.name + ".mcif";
    if (golden_mode) {
      std::ofstream(golden) << snapshot << "\n" << written;
      // The recorded results belong to an existing snapshot, so a rewritten one is not compared
      // with them in the same run.
      continue;
    }
    const std::string expected = Read_All(golden);
    ASSERT_EQ(expected.substr(0, expected.find('\n')), snapshot);
    EXPECT_EQ(Without_Date(written), Without_Date(expected.substr(expected.find('\n') + 1)));

    // Our reading of the snapshot: the group and the moments written.
    vdl::cell::Cell_Type cell_in;
    mg::Magnetic_Space_Group_Type group_in;
    ms::Magnetic_Atom_List atoms_in;
    // Reads the stored snapshot and not the file just written, because the recorded results
    // describe the snapshot; the text comparison above ties the two together.
    ms::Read_Magnetic_CIF(golden, cell_in, group_in, atoms_in);
    ASSERT_FALSE(mg::Err_Magnetic_Symmetry) << mg::Err_Magnetic_Symmetry_Mess;
    ASSERT_EQ(group_in.Multip, group.Multip);
    const auto ours = Expand(group_in, atoms_in);

    // gemmi: the labels of the site loop.
    const std::string file = std::string(c.name) + ".mcif";
    std::size_t at = 0;
    // The name must end the line or be followed by a blank, so a longer name with the same start
    // does not match.
    while (at < oracle.size() && oracle[at] != "gemmi " + file &&
           oracle[at].rfind("gemmi " + file + " ", 0) != 0)
      ++at;
    // Both the gemmi line and the pymatgen line after it have to be there before the index moves
    // on.
    ASSERT_LT(at + 1, oracle.size());
    std::istringstream g(oracle[at++]);
    std::string key, name;
    g >> key >> name;
    for (const auto& a : atoms_in.Atoms) {
      std::string label;
      g >> label;
      EXPECT_EQ(label, a.Label);
    }
    // pymatgen: every site of the magnetic cell with its moment.
    std::istringstream p(oracle[at++]);
    std::size_t n = 0;
    p >> key >> name >> n;
    ASSERT_EQ(key + " " + name, "pymatgen " + file);
    // The loop below shows that each recorded site is among ours; equal counts keep extra sites of
    // ours from passing unnoticed.
    ASSERT_EQ(n, ours.size());
    for (std::size_t k = 0; k < n; ++k) {
      ASSERT_LT(at, oracle.size());
      std::istringstream s(oracle[at++]);
      Image im{};
      s >> im.x[0] >> im.x[1] >> im.x[2] >> im.m[0] >> im.m[1] >> im.m[2];
      bool found = false;
      for (const auto& o : ours) {
        if (!Same_Position(o.x, im.x)) continue;
        found = true;
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(o.m[i], im.m[i], 2e-4f) << k << " " << i;
      }
      EXPECT_TRUE(found) << k;
    }
  }
  ::unsetenv("QUANDREL");
}
