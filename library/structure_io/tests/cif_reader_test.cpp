#include "structure_io/cif_reader.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "structure_io/file_lines.hpp"

namespace {

using namespace vdl::structure_io;
using vdl::atoms::Atom_List;
using vdl::cell::Cell_Type;
using vdl::symmetry::Space_Group;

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
  std::array<double, 12> cell{};
  std::set<std::string> ops;
  std::vector<Expected_Atom> atoms;
};

std::vector<Expected_Block> Load_Readings() {
  std::ifstream in(std::string(QS_TEST_DATA) + "/cif_readings.txt");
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
        for (double v; a >> v;) e.b.push_back(v);
        out.back().atoms.push_back(e);
      }
    }
  }
  return out;
}

std::string Op_Row(const vdl::symmetry::Sym_Op& op) {
  std::string s;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) s += std::to_string(op.Rotation[i][j]) + " ";
  for (int i = 0; i < 3; ++i) {
    const double t = op.Translation[i] - std::floor(op.Translation[i]);
    s += std::to_string(static_cast<int>(std::lround(t * 24.0)) % 24) + (i < 2 ? " " : "");
  }
  return s;
}

bool Near(double got, double want, double rel, double abs) { return std::fabs(got - want) <= abs + rel * std::fabs(want); }

struct Reading {
  Cell_Type cell;
  Space_Group group;
  Atom_List atoms;
};

Reading Read(const std::string& file, int block) {
  File_Lines f;
  Init_Err_Formats();
  Read_File_Lines(std::string(QS_TEST_DATA) + "/cif/" + file, f);
  EXPECT_FALSE(Err_Formats) << Err_Formats_Mess;
  Reading r;
  Read_Cif_Structure(f.Lines, f.N_Lines, r.cell, r.group, r.atoms, std::nullopt, block);
  return r;
}

// Every real, written and hostile CIF reads to the cell, operators and atoms
// that gemmi and cctbx read from it (or from the file it was made from).
TEST(CifStructure, ReadsAsTheOraclesRead) {
  const std::vector<Expected_Block> blocks = Load_Readings();
  ASSERT_GE(blocks.size(), 30u);
  for (const auto& e : blocks) {
    SCOPED_TRACE(e.file + " block " + std::to_string(e.block));
    const Reading r = Read(e.file, e.block);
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
    EXPECT_EQ(r.group.General_Multiplicity, static_cast<int>(e.ops.size()));
    ASSERT_EQ(r.atoms.N_Atoms, static_cast<int>(e.atoms.size()));
    const float general = static_cast<float>(r.group.General_Multiplicity);
    for (std::size_t i = 0; i < e.atoms.size(); ++i) {
      const auto& a = r.atoms.Atoms[i];
      const auto& x = e.atoms[i];
      SCOPED_TRACE(x.label);
      EXPECT_EQ(a.Label, x.label);
      for (int k = 0; k < 3; ++k) {
        EXPECT_TRUE(Near(a.Coords[k], x.x[k], 1e-6, 1e-7)) << a.Coords[k] << " " << x.x[k];
        EXPECT_TRUE(Near(a.Coords_Sigma[k], x.su[k], 1e-5, 1e-10)) << a.Coords_Sigma[k] << " " << x.su[k];
      }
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
}

}  // namespace
