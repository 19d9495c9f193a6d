// The SHELX instruction file of phase 1: the lattice codes of the centred
// and acentric groups, an acentric and a centric phase (with an
// anisotropic atom) written byte for byte as the committed files, which
// cctbx's xray.structure.from_shelx reads back
// (tools/final_output/shelx_ins_readback.py) into the cell, the group and
// the atoms; cell contents rounded to the nearest count, element symbols in
// SFAC and HKLF ending the atom list.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>

#include "qd/final_output/shelx_ins.hpp"
#include "qd/profile_data/tests/run_fixture.hpp"
#include "vdl/cell/metrics.hpp"
#include "vdl/common/text.hpp"
#include "vdl/symmetry/builder.hpp"

using namespace fixture;
namespace fo = qd::final_output;

namespace {

TEST(Shelx_Ins, LatticeCodes) {
  const struct {
    const char* symbol;
    int32_t cen, code;
  } cases[] = {{"P 21/c", 2, 1},
               {"P 21 21 21", 1, -1},
               {"C 2/c", 2, 7},
               {"I 41/a m d", 2, 2},
               {"R -3 m", 2, 3},
               {"F m -3 m", 2, 4},
               {"-A b m 2", 1, -5},
               {"B 1 1 2", 1, -6},
               // Rhombohedral axes: a primitive lattice.
               {"R -3 m:R", 2, 1},
               {"R 3 c :r", 1, -1}};
  for (const auto& c : cases) EXPECT_EQ(fo::Shelx_Lattice_Code(c.symbol, c.cen), c.code) << c.symbol;
  EXPECT_EQ(fo::Shelx_Element("PB"), "Pb");
  EXPECT_EQ(fo::Shelx_Element("O-2"), "O");
  EXPECT_EQ(fo::Shelx_Element("FE3+"), "Fe");
}

void Build_Group(const char* symbol, bool hall, vdl::symmetry::Space_Group& g) {
  if (hall) {
    vdl::symmetry::Set_SpaceGroup(symbol, g, std::nullopt, std::nullopt, "HAL");
  } else {
    vdl::symmetry::Set_SpaceGroup(symbol, g);
  }
}

class Shelx_Ins_Test : public Run_Test {
 protected:
  // Phase 1 in the group with the atoms (label, species, x, y, z, B, site
  // occupancy, multiplicity, N_t); species 1 Pb, 2 S, 3 O.
  struct Site {
    const char* label;
    int32_t species;
    float x, y, z, b, occ;
    int32_t mult, n_t;
  };
  // A Hall symbol (hall) gives settings outside the Hermann-Mauguin table,
  // such as a centre off the origin.
  static void Phase_Of(const char* symbol, const std::array<float, 6>& cell, const std::vector<Site>& sites,
                       bool hall = false) {
    qd::Pcr.File_Names[0] = "job";
    qd::Pcr.Pcr_Title = "COMM PbSO4 for SHELX";
    qd::Pcr.NPHASE = 1;
    qd::Pattern(1).Lambda1 = 0.71073f;
    const char* symbols[3] = {"PB", "S", "O-2"};
    for (int32_t s = 1; s <= 3; ++s) qd::Scatt(1, s).Scat_Symbol = symbols[s - 1];
    qd::Phase_Control& pc = qd::Phase(1);
    pc = {};
    pc.Spg_Symbol = symbol;
    Build_Group(symbol, hall, pc.Spg);
    // As the control-file reader sets them: a centre off the origin is
    // kept among the operators of an acentric-like list.
    pc.Cen = pc.Spg.Centrosymmetry_Code == 2 ? 2 : 1;
    pc.Nsym = pc.Spg.General_Multiplicity / std::max(1, pc.Spg.Num_Centring_Vectors) / pc.Cen;
    pc.Nat = static_cast<int32_t>(sites.size());
    qd::Phase_Pat(1, 1).Cell_Constants = cell;
    vdl::cell::Set_Crystal_Cell({cell[0], cell[1], cell[2]}, {cell[3], cell[4], cell[5]}, pc.Cell);
    for (std::size_t i = 0; i < sites.size(); ++i) {
      const Site& s = sites[i];
      const int32_t a = static_cast<int32_t>(i) + 1;
      qd::Atom(a) = {};
      qd::Atom(a).Atom_Label = s.label;
      qd::Atom(a).N_t = s.n_t;
      qd::Atom_Value(a, 1) = s.x;
      qd::Atom_Value(a, 2) = s.y;
      qd::Atom_Value(a, 3) = s.z;
      qd::Atom_Value(a, 4) = s.b;
      qd::Atom_Value(a, 5) = s.occ * static_cast<float>(s.mult) /
                             static_cast<float>(pc.Spg.General_Multiplicity);
      if (s.n_t == 2) {
        // U = 0.01, 0.02, 0.015, 0.002, 0, 0 as betas.
        const auto& r = pc.Cell.Rec_Lengths;
        const float k = 19.7392088f;
        qd::Atom_Value(a, 13) = 0.01f * k * r[0] * r[0];
        qd::Atom_Value(a, 14) = 0.02f * k * r[1] * r[1];
        qd::Atom_Value(a, 15) = 0.015f * k * r[2] * r[2];
        qd::Atom_Value(a, 16) = 0.002f * k * r[0] * r[1];
      }
      qd::Site_Mult[static_cast<std::size_t>(a - 1)] = s.mult;
      qd::Atom_Species(a, 1, 1) = s.species;
    }
  }
  static std::string Written(const std::string& fixture_name) {
    const std::string written = Bytes("job.ins");
    const std::string path = Data_Path(fixture_name);
    if (std::getenv("QS_WRITE_FIXTURES") != nullptr) std::ofstream(path, std::ios::binary) << written;
    EXPECT_EQ(written, Bytes(path));
    return written;
  }
};

TEST_F(Shelx_Ins_Test, AcentricAndCentricPhasesReadBack) {
  // Acentric: P 21 21 21, the first atom at half occupancy.
  Phase_Of("P 21 21 21", {7.1f, 8.2f, 9.3f, 90.0f, 90.0f, 90.0f},
           {{"Pb1", 1, 0.1f, 0.2f, 0.3f, 1.0f, 0.5f, 4, 0},
            {"O1", 3, 0.25f, 0.35f, 0.45f, 0.8f, 0.24999f, 4, 0},
            {"O2", 3, 0.6f, 0.7f, 0.8f, 0.0f, 1.0f, 4, 2}});
  ASSERT_TRUE(fo::Write_Shelx_Ins(1));
  std::string w = Written("shelx_acentric.ins");
  EXPECT_NE(w.find("TITL  PbSO4 for SHELX\n"), std::string::npos);
  EXPECT_NE(w.find("\nSFAC  Pb  O\n"), std::string::npos);
  // 4 x 0.5 lead, 4 x (0.24999 + 1) oxygen.
  EXPECT_NE(w.find("\nUNIT    2   5\n"), std::string::npos);
  EXPECT_NE(w.find("\nHKLF 3\nEND  \n"), std::string::npos);
  std::istringstream lines(w);
  for (std::string l; std::getline(lines, l);) EXPECT_LE(l.size(), 80u) << l;

  // Centric, off the origin: P 21/c.
  Phase_Of("P 1 21/c 1", {5.1f, 6.2f, 7.3f, 90.0f, 101.5f, 90.0f},
           {{"S1", 2, 0.11f, 0.22f, 0.33f, 0.5f, 1.0f, 4, 0}, {"O3", 3, 0.0f, 0.0f, 0.0f, 1.2f, 1.0f, 2, 0}});
  ASSERT_TRUE(fo::Write_Shelx_Ins(1));
  w = Written("shelx_centric.ins");
  EXPECT_NE(w.find("\nLATT   1\n"), std::string::npos);
}

// One phase in each centring lattice, acentric and centric (centre at the
// origin, and off it in the origin-1 settings of P n n n, I 41/a and F d d d
// given by their Hall symbols), its file and the group's full list of operators
// committed together; cctbx expands LATT and SYMM of each file and must
// find the group of the operators (tools/final_output/shelx_ins_readback.py).
struct Lattice_Case {
  const char* symbol;
  int32_t latt;
  bool hall = false;
};
constexpr Lattice_Case Lattice_Cases[] = {
    {"P 21 21 21", -1},      {"P 1 21/c 1", 1}, {"P n n n", 1},           {"P 2 2 -1n", -1, true},
    {"I 4 m m", -2},         {"I 41/a", 2},     {"I 4bw -1bw", -2, true}, {"R 3 c", -3},
    {"R -3 m", 3},           {"F -4 3 m", -4},  {"F m -3 m", 4},          {"F d d d", 4},
    {"F 2 2 -1d", -4, true}, {"A m m 2", -5},   {"A m m a", 5},           {"B 1 1 2", -6},
    {"B 1 1 2/m", 6},        {"C 2 2 21", -7},  {"C 1 2/c 1", 7}};

TEST_F(Shelx_Ins_Test, EveryCentringLatticeExpandsToItsGroup) {
  std::string all;
  for (const Lattice_Case& c : Lattice_Cases) {
    SCOPED_TRACE(c.symbol);
    // A cell of the group's system (right angles suit a monoclinic group).
    vdl::symmetry::Space_Group built;
    Build_Group(c.symbol, c.hall, built);
    const std::string& system = built.Crystal_System;
    const bool hex = system == "Trigonal" || system == "Hexagonal";
    const bool square = hex || system == "Tetragonal" || system == "Cubic";
    Phase_Of(
        c.symbol,
        {7.1f, square ? 7.1f : 8.2f, system == "Cubic" ? 7.1f : 9.3f, 90.0f, 90.0f, hex ? 120.0f : 90.0f},
        {{"Pb1", 1, 0.1f, 0.2f, 0.3f, 1.0f, 1.0f, 0, 0}, {"O1", 3, 0.15f, 0.27f, 0.39f, 0.8f, 1.0f, 0, 0}},
        c.hall);
    const vdl::symmetry::Space_Group& g = qd::Phase(1).Spg;
    for (int32_t a = 1; a <= 2; ++a) {
      qd::Site_Mult[static_cast<std::size_t>(a - 1)] = g.General_Multiplicity;
      qd::Atom_Value(a, 5) = 1.0f;
    }
    qd::Pcr.Pcr_Title = std::string("COMM ") + c.symbol;
    ASSERT_TRUE(fo::Write_Shelx_Ins(1));
    const std::string w = Bytes("job.ins");
    // The sign says whether SHELX adds the inversion at the origin: a
    // centre elsewhere is among the listed operators.
    EXPECT_EQ(std::stoi(w.substr(w.find("\nLATT") + 5)), c.latt);
    all += "#### " + std::string(c.symbol) + "\n" + w + "#### operators\n";
    for (int32_t k = 0; k < g.General_Multiplicity; ++k)
      all += std::string(vdl::Used(g.Operator_Texts[static_cast<std::size_t>(k)])) + "\n";
  }
  const std::string path = Data_Path("shelx_lattices.txt");
  if (std::getenv("QS_WRITE_FIXTURES") != nullptr) std::ofstream(path, std::ios::binary) << all;
  EXPECT_EQ(all, Bytes(path));
  // cctbx's reading: per file the LATT code, the order of the group of
  // LATT and SYMM, and whether it is the group of the listed operators.
  std::istringstream in(Bytes(Data_Path("shelx_readback.txt")));
  std::size_t seen = 0;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("lattice ", 0) != 0) continue;
    std::istringstream s(line.substr(8));
    std::string symbol, same;
    int32_t latt = 0, order = 0, atoms = 0;
    std::getline(s, symbol, '|');
    s >> latt >> order >> atoms >> same;
    ASSERT_LT(seen, std::size(Lattice_Cases));
    const Lattice_Case& c = Lattice_Cases[seen++];
    EXPECT_EQ(vdl::Used(symbol), c.symbol);
    vdl::symmetry::Space_Group g;
    Build_Group(c.symbol, c.hall, g);
    EXPECT_EQ(order, g.General_Multiplicity) << line;
    EXPECT_EQ(atoms, 2) << line;
    EXPECT_EQ(same, "same") << line;
  }
  EXPECT_EQ(seen, std::size(Lattice_Cases));
}

// What cctbx read from the committed files: the cell, the group, and the
// atoms with the occupancies scaled to a full first site.
TEST(Shelx_Ins, CctbxReadsTheFilesBack) {
  std::ifstream in(Data_Path("shelx_readback.txt"));
  ASSERT_TRUE(in.good());
  std::map<std::string, std::array<float, 5>> expected{
      {"PB1", {0.1f, 0.2f, 0.3f, 1.0f, 1.0f / 78.95683f}},
      {"O1", {0.25f, 0.35f, 0.45f, 0.49998f, 0.8f / 78.95683f}},
      {"O2", {0.6f, 0.7f, 0.8f, 2.0f, 0.015f}},
      {"S1", {0.11f, 0.22f, 0.33f, 1.0f, 0.5f / 78.95683f}},
      {"O3", {0.0f, 0.0f, 0.0f, 1.0f, 1.2f / 78.95683f}}};
  int files = 0, atoms = 0;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream s(line);
    std::string what, name;
    s >> what >> name;
    if (what == "file") {
      float c[6];
      int order = 0;
      std::string group;
      for (float& x : c) s >> x;
      s >> order >> group;
      EXPECT_EQ(order, 4) << line;
      EXPECT_EQ(group, name == "shelx_acentric.ins" ? "P212121" : "P121/c1") << line;
      EXPECT_NEAR(c[4], name == "shelx_acentric.ins" ? 90.0f : 101.5f, 1.0e-3) << line;
      ++files;
    } else if (what == "atom") {
      std::string upper;
      for (char ch : name) upper += static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
      ASSERT_EQ(expected.count(upper), 1u) << line;
      std::array<float, 5> v{};
      for (float& x : v) s >> x;
      for (std::size_t k = 0; k < 5; ++k) EXPECT_NEAR(v[k], expected[upper][k], 2.0e-5) << line;
      ++atoms;
    }
  }
  EXPECT_EQ(files, 2);
  EXPECT_EQ(atoms, 5);
}

}  // namespace
