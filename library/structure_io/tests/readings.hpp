/*
 * Loads expected structure readings from a text file and compares them with what a reader
 * produced. Load_Readings turns the file into blocks, and Expect_Reading checks one block against
 * a cell, a group and an atom list. Op_Row puts the operators read into the same text form as the
 * file's rows, so both sides compare as sets whatever their order. Temp_File serves tests that
 * write their own input.
 */
#pragma once
// Expected readings of structure files (tools/structure_io/make_*_fixtures.py)
// and the check of a reading against them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cctype>
#include <cmath>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "vdl/atoms/records.hpp"
#include "vdl/cell/metrics.hpp"
#include "vdl/structure_io/state.hpp"
#include "vdl/symmetry/operators.hpp"

namespace structure_io_tests {

// A file of the test's own in the temporary directory; its path.
inline std::string Temp_File(const std::string& name, const std::string& text) {
  // The process number keeps test programs running at the same time from overwriting each other's
  // files. Two calls with the same name in one process do share a file.
  const std::string path = ::testing::TempDir() + std::to_string(::getpid()) + "_" + name;
  // The stream is a temporary, so it is flushed and closed at the end of this statement and the
  // file is complete before its path is returned. Binary mode keeps the line ends as given.
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

// One block of cif_readings.txt (tools/structure_io/make_cif_fixtures.py).
struct Expected_Atom {
  std::string label;
  std::array<double, 3> x{}, su{};
  double occ = 0;
  bool aniso = false;
  std::vector<double> b;  // Biso, or the six betas
};
struct Expected_Block {
  std::string file;
  int block = 1;
  // Three lengths, three angles, then the su of the lengths and the su of the angles: indices 0-2,
  // 3-5, 6-8 and 9-11.
  std::array<double, 12> cell{};
  std::set<std::string> ops;
  std::vector<Expected_Atom> atoms;
};

// A file line must come before the cell, ops and atoms lines, which all fill the last block. A
// data file that cannot be opened gives an empty result and no error, so a caller should check the
// number of blocks.
inline std::vector<Expected_Block> Load_Readings(const std::string& name) {
  std::ifstream in(std::string(QS_TEST_DATA) + "/" + name);
  std::vector<Expected_Block> out;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream s(line);
    std::string key;
    s >> key;
    if (key == "file") {
      out.emplace_back();
      s >> out.back().file >> out.back().block;
    } else if (key == "cell") {
      for (auto& v : out.back().cell) s >> v;
    } else if (key == "ops") {
      int n = 0;
      s >> n;
      // These rows are taken whole and must match the text of Op_Row character by character,
      // blanks included.
      for (int k = 0; k < n && std::getline(in, line); ++k) out.back().ops.insert(line);
    } else if (key == "atoms") {
      int n = 0;
      s >> n;
      for (int k = 0; k < n && std::getline(in, line); ++k) {
        std::istringstream a(line);
        Expected_Atom e;
        std::string kind;
        a >> e.label >> e.x[0] >> e.x[1] >> e.x[2] >> e.su[0] >> e.su[1] >> e.su[2] >> e.occ >> kind;
        e.aniso = kind == "aniso";
        // Reads until the line runs out, giving one value for Biso or six for the betas.
        for (double v; a >> v;) e.b.push_back(v);
        out.back().atoms.push_back(e);
      }
    }
  }
  return out;
}

inline std::string Op_Row(const vdl::symmetry::Sym_Op& op) {
  std::string s;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) s += std::to_string(op.Rotation[i][j]) + " ";
  for (int i = 0; i < 3; ++i) {
    const double t = op.Translation[i] - std::floor(op.Translation[i]);
    // Translations are written in 24ths of the cell, brought into 0 to 23. For -0.25, taking off
    // the floor gives 0.75 and so 18. A value just under 1 rounds to 24, which the remainder turns
    // into 0.
    s += std::to_string(static_cast<int>(std::lround(t * 24.0)) % 24) + (i < 2 ? " " : "");
  }
  return s;
}

// The two tolerances add up. When the wanted value is 0 only the absolute one is left, so values
// that may be zero need it. A NaN fails the comparison.
inline bool Near(double got, double want, double rel, double abs) {
  return std::fabs(got - want) <= abs + rel * std::fabs(want);
}

struct Reading {
  vdl::cell::Cell_Type cell;
  vdl::symmetry::Space_Group group;
  vdl::atoms::Atom_List atoms;
};

// The reading equals the expected block: cell and su, the operator set and
// per atom label (blind to case), xyz and su, occupancy as written (the
// stored one times the general over the site multiplicity), Biso or betas.
inline void Expect_Reading(const Expected_Block& e, const Reading& r) {
  using namespace vdl::structure_io;
  // A failed ASSERT leaves only this function; a caller looping over blocks goes on to the next
  // one.
  ASSERT_FALSE(Err_Formats) << Err_Formats_Mess;
  for (int k = 0; k < 3; ++k) {
    EXPECT_TRUE(Near(r.cell.Cell_Lengths[k], e.cell[k], 1e-6, 0));
    EXPECT_TRUE(Near(r.cell.Cell_Angles[k], e.cell[3 + k], 1e-6, 0));
    EXPECT_TRUE(Near(r.cell.Lengths_Sigma[k], e.cell[6 + k], 1e-5, 1e-9));
    EXPECT_TRUE(Near(r.cell.Angles_Sigma[k], e.cell[9 + k], 1e-5, 1e-9));
  }
  std::set<std::string> ops;
  for (const auto& op : r.group.Operators) ops.insert(Op_Row(op));
  EXPECT_EQ(ops, e.ops);
  // The set merges repeated rows, so the multiplicity is checked against the number of expected
  // operators as well.
  EXPECT_EQ(r.group.General_Multiplicity, static_cast<int>(e.ops.size()));
  ASSERT_EQ(r.atoms.N_Atoms, static_cast<int>(e.atoms.size()));
  const float general = static_cast<float>(r.group.General_Multiplicity);
  for (std::size_t i = 0; i < e.atoms.size(); ++i) {
    const auto& a = r.atoms.Atoms[i];
    const auto& x = e.atoms[i];
    SCOPED_TRACE(x.label);
    std::string label = a.Label;
    for (auto& c : label) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    std::string want = x.label;
    for (auto& c : want) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_EQ(label, want);
    for (int k = 0; k < 3; ++k) {
      EXPECT_TRUE(Near(a.Coords[k], x.x[k], 1e-6, 1e-7)) << a.Coords[k] << " " << x.x[k];
      EXPECT_TRUE(Near(a.Coords_Sigma[k], x.su[k], 1e-5, 1e-10)) << a.Coords_Sigma[k] << " " << x.su[k];
    }
    // For example, a fully occupied site of multiplicity 4 in a group of 8 is stored as 0.5, and
    // 0.5 * 8 / 4 gives back 1.
    EXPECT_TRUE(Near(a.Occ * general / static_cast<float>(a.Multiplicity), x.occ, 1e-5, 1e-6));
    if (x.aniso) {
      EXPECT_EQ(a.Thermal_Kind, "aniso");
      EXPECT_EQ(a.ADP_Kind, "beta");
      for (int k = 0; k < 6; ++k) EXPECT_TRUE(Near(a.U[k], x.b[k], 2e-5, 1e-9)) << k << " " << a.U[k];
    } else {
      EXPECT_EQ(a.Thermal_Kind, "isotr");
      EXPECT_TRUE(Near(a.Biso, x.b[0], 1e-5, 1e-6)) << a.Biso << " " << x.b[0];
    }
  }
}

}  // namespace structure_io_tests
