// The stacked crystal of the viewer commands: its atoms, labels and cell,
// the removal of impossible stackings, and the three files — the viewer
// commands, the CIF read back by the library's reader and the VESTA scene
// read by a reader of the scene's grammar.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "laminar/input/input.hpp"
#include "laminar/kernel/model.hpp"
#include "laminar/viewer/viewer.hpp"
#include "platform/records/records.hpp"
#include "platform/records/testing/golden_listing.hpp"
#include "vdl/structure_io/cif_reader.hpp"
#include "vdl/structure_io/file_lines.hpp"
#include "vdl/structure_io/state.hpp"

namespace {

namespace lk = laminar::kernel;
namespace lv = laminar::viewer;
namespace sio = vdl::structure_io;

// Two layer types: layer 1 of three atoms, layer 2 of two, each reached
// from the other by (1/3, 2/3, 0.5); a layer may follow itself only when
// self is set.
void Two_Layers(bool centrosymmetric, double self = 0.0) {
  lk::Reset_Model();
  auto& L = lk::layer;
  L.title = " two layers ";
  L.cell_a = L.cell_b = 3.0, L.cell_c = 4.0, L.cell_gamma = 120.0 * lk::constants.deg2rad;
  L.n_layers = L.n_unique_layers = 2;
  L.layer_equiv = {1, 2};
  L.layer_n_atoms = {3, 2};
  L.layer_symmetry = {centrosymmetric ? lk::CENTROSYMMETRIC : lk::NONE, lk::NONE};
  const char* names[2][3] = {{"Fe1", "O1", "O2"}, {"Zn", "S1", ""}};
  const double z[2][3] = {{0.0, 0.1, -0.1}, {0.05, 0.2, 0.0}};
  for (int u = 0; u < 2; ++u)
    for (int a = 0; a < L.layer_n_atoms[u]; ++a) {
      L.atom_name[u][a] = names[u][a];
      L.atom_pos[u][a] = {0.1 * (a + 1) * lk::constants.pi2, 0.0, z[u][a] * lk::constants.pi2};
      L.Biso[u][a] = 0.5 + a, L.Occ[u][a] = 1.0;
    }
  lk::setup.atoms_scaled = true;
  auto& S = lk::stacking;
  S.alpha[0] = {self, 1.0 - self};
  S.alpha[1] = {1.0, 0.0};
  S.R_ij[0][1] = S.R_ij[1][0] = {1.0 / 3.0, 2.0 / 3.0, 0.5};
  S.R_ij[0][0] = {0.0, 0.0, 0.5};
}

std::vector<std::string> Lines_Of(const std::string& name) {
  std::ifstream in(name);
  std::vector<std::string> out;
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

TEST(Viewer, StackAtomsLabelsAndCell) {
  struct Case {
    bool centro;
    int atoms;
    const char* second_label;  // label text of the stack's second atom
  };
  for (const Case& c : {Case{false, 10, "O2_1_1          O "}, Case{true, 16, "Fe1_1_1c        Fe"}}) {
    Two_Layers(c.centro);
    lv::Stack s;
    ASSERT_TRUE(lv::Build_Stack({"SEQ 4 1 2 1 2", "STACK_VECT 0 0 0.25"}, s));
    ASSERT_EQ(static_cast<int>(s.positions.size()), c.atoms);
    EXPECT_EQ(s.labels[1], c.second_label);
    // t = 0.25 + 3 x 0.5 + 0.25 = 2: c' = 2c and layer 1's atoms at z/2 + 0.125.
    EXPECT_DOUBLE_EQ(s.cell[2], 8.0);
    EXPECT_NEAR(s.cell[5], 120.0, 1e-9);
    EXPECT_NEAR(s.positions[0][2], 0.125, 1e-6);
    EXPECT_NEAR(s.positions[c.centro ? 2 : 1][2], 0.05 + 0.125, 1e-6);
    // The second layer (type 2) moved by (1/3, 2/3, 0.5), x and y reduced to 0..1.
    const int second = c.centro ? 6 : 3;
    EXPECT_EQ(s.labels[second].substr(0, 8), "Zn1_2_2 ");
    EXPECT_NEAR(s.positions[second][0], 0.1 + 1.0 / 3.0, 1e-6);
    EXPECT_NEAR(s.positions[second][1], 2.0 / 3.0, 1e-6);
    EXPECT_NEAR(s.positions[second][2], (0.75 + 0.05) / 2.0, 1e-6);
    if (c.centro) {  // the inverted copy: x reduced from -0.1
      EXPECT_NEAR(s.positions[1][0], 0.9, 1e-6);
      EXPECT_NEAR(s.positions[1][2], 0.125, 1e-6);
    }
  }
}

TEST(Viewer, ImpossibleStackingsAreRemovedAndBadSequencesRefused) {
  // Layer 2 never follows layer 1: 1 2 1 becomes 1 1 when 1 may follow
  // itself, else 1.
  for (const double self : {0.5, 0.0}) {
    Two_Layers(false, self);
    lv::Stack s;
    testing::internal::CaptureStdout();
    lk::stacking.alpha[0][1] = 0.0;
    ASSERT_TRUE(lv::Build_Stack({"seq 3 1 2 1"}, s));
    const std::string console = testing::internal::GetCapturedStdout();
    EXPECT_EQ(s.sequence, (self > 0 ? std::vector<int32_t>{1, 1} : std::vector<int32_t>{1}));
    EXPECT_NE(console.find(self > 0 ? "    SEQ:   1  1\n" : "    SEQ:   1\n"), std::string::npos) << console;
  }
  struct Refusal {
    std::vector<std::string> commands;
    const char* message;
  };
  std::string seq600 = "SEQ 600";
  for (int k = 0; k < 300; ++k) seq600 += " 1 2";
  for (const Refusal& r : {Refusal{{"SEQ 3 1 x 1"}, "Error reading the sequence"},
                           Refusal{{"SEQ 2 1,2"}, "Error reading the sequence"},
                           Refusal{{"SEQ 2 1 2 2"}, "Error reading the sequence"},
                           Refusal{{"SEQ 2 1 3"}, "Layer 3 of the viewer sequence is not a layer"},
                           Refusal{{seq600, seq600}, "exceeds 1000 layers"},
                           Refusal{{"BOX 0 1 0 1 0 1", "a view of the  SEQ 2 1 2"}, "No sequence of layers"},
                           Refusal{{"SEQ 1 1", "STACK_VECT 0 0 0"}, "has no height"}}) {
    Two_Layers(false, 0.5);
    lv::Stack s;
    testing::internal::CaptureStdout();
    EXPECT_FALSE(lv::Build_Stack(r.commands, s)) << r.message;
    const std::string console = testing::internal::GetCapturedStdout();
    EXPECT_NE(console.find(r.message), std::string::npos) << console;
  }
  // A stacking vector written with a decimal comma is said and replaced by
  // the default, never read as (0, 1, 0).
  Two_Layers(false, 0.5);
  lv::Stack s;
  testing::internal::CaptureStdout();
  EXPECT_TRUE(lv::Build_Stack({"SEQ 2 1 2", "STACK_VECT 0,1 0 0.5"}, s));
  const std::string console = testing::internal::GetCapturedStdout();
  EXPECT_NE(console.find("Error reading the initial stacking vector"), std::string::npos) << console;
  EXPECT_EQ(s.s0, (std::array<float, 3>{0.0f, 0.0f, 0.25f}));
}

// The VESTA scene as its grammar reads it: fixed records around the title,
// the imported file, the six bound values, the bond entries (number,
// two species, two distances and five flags) and the polyhedron switch.
struct Scene {
  std::string title, file;
  std::vector<double> bound;
  struct Bond {
    std::string a, b;
    double d0, d1;
    std::vector<int> flags;
  };
  std::vector<Bond> bonds;
  int polys = -1;
};

bool Read_Scene(const std::vector<std::string>& in, Scene& s) {
  std::size_t i = 0;
  auto expect = [&](const std::string& want) { return i < in.size() && in[i++] == want; };
  if (!expect("#VESTA_FORMAT_VERSION 3.1.9") || !expect(" ") || !expect(" ") || !expect("CRYSTAL") ||
      !expect("TITLE") || i >= in.size() || in[i].rfind("  ", 0) != 0)
    return false;
  s.title = in[i++].substr(2);
  if (!expect(" ") || !expect("IMPORT_STRUCTURE") || i >= in.size()) return false;
  s.file = in[i++];
  if (!expect(" ") || !expect(" ") || !expect("BOUND") || i >= in.size()) return false;
  std::istringstream b(in[i++]);
  for (double v; b >> v;) s.bound.push_back(v);
  if (s.bound.size() != 6 || !expect("  0   0   0   0  0") || !expect("SBOND")) return false;
  for (int n = 1; i < in.size() && in[i] != "  0 0 0 0"; ++n) {
    std::istringstream e(in[i++]);
    Scene::Bond bond;
    int number = 0;
    if (!(e >> number >> bond.a >> bond.b >> bond.d0 >> bond.d1) || number != n) return false;
    for (int f; e >> f;) bond.flags.push_back(f);
    if (bond.flags.size() != 5) return false;
    s.bonds.push_back(bond);
  }
  if (!expect("  0 0 0 0") || !expect(" ") || !expect("STYLE") || !expect("MODEL   2  1  0") ||
      !expect("SURFS   0  1  1") || !expect("SECTS  96  0") || i + 1 != in.size() ||
      in[i].rfind("POLYS  ", 0) != 0 || in[i].size() != 8)
    return false;
  s.polys = in[i][7] - '0';
  return true;
}

TEST(Viewer, FilesReadBackAsTheStack) {
  const std::string base = "l3_viewer_" + std::to_string(getpid());
  const std::string qst = base + ".qst", cif = base + "_lmnr.cif", vesta = base + "_lmnr.vesta";
  struct Case {
    std::vector<std::string> commands;
    std::vector<std::string> copied;  // the viewer file's lines after the atoms
    std::vector<double> bound;
    std::size_t bonds;
    int polys;
  };
  const std::vector<Case> cases = {
      {{"SEQ 2 1 2", "CONN Fe O 0.0 2.5", "POLY Fe", "label \"a;b\"; color red;fit", "BOX -1 2 -1 2 0 1"},
       {"CONN Fe O 0.0 2.5", "POLY Fe", "label \"a;b\"", " color red", "fit"},
       {-1, 2, -1, 2, 0, 1},
       1,
       1},
      {{"Seq 2 1 2", "CONN Zn S 0 3"}, {"CONN Zn S 0 3"}, {-0.1, 1.1, -0.1, 1.1, -0.1, 1.1}, 1, 0},
  };
  for (const Case& c : cases) {
    Two_Layers(false, 0.5);
    laminar::input::model.qst_commands = c.commands;
    ASSERT_EQ(records::Open(34, qst, {records::Open_Status::Replace, records::Open_Action::Write}),
              records::Ok);
    testing::internal::CaptureStdout();
    lv::Write_Laminar_Qst_File(34, cif, vesta);
    const std::string console = testing::internal::GetCapturedStdout();
    records::Close(34);
    EXPECT_NE(console.find(" => Number of layers and atoms for QD_Studio:     2    5"), std::string::npos)
        << console;

    // The viewer file: head, cell, box, atoms, a blank, the other commands.
    const std::vector<std::string> q = Lines_Of(qst);
    ASSERT_EQ(q.size(), 4 + 2 + 5 + 1 + c.copied.size());
    EXPECT_EQ(q[2], "!Title: two layers");
    EXPECT_EQ(q[4], "CELL      3.00000     3.00000     4.00000    90.00000    90.00000   120.00000");
    EXPECT_EQ(q[5], c.bound[0] == -1 ? "BOX -1 2 -1 2 0 1" : "box -1.30 1.30  -1.30 1.30 -0.1 1.1");
    EXPECT_EQ(q[6], "Atom Fe1_1_1         Fe       0.10000     0.00000     0.25000");
    EXPECT_EQ(std::vector<std::string>(q.begin() + 12, q.end()), c.copied);

    if (c.bound[0] == -1) {
      // The CIF as python3-gemmi read it (tools/laminar/read_stack_cif.py):
      // the file is the snapshot it read, and holds the stack's atoms.
      fixture::Expect_Golden_Listing(Lines_Of(cif),
                                     std::string(QS_TEST_DATA) + "/../golden/viewer_stack_lmnr.cif");
      std::ifstream oracle(std::string(QS_TEST_DATA) + "/viewer_stack_gemmi.txt");
      lv::Stack stack;
      ASSERT_TRUE(lv::Build_Stack(c.commands, stack));
      std::size_t n = 0;
      for (std::string line; std::getline(oracle, line);) {
        std::istringstream w(line);
        std::string tag, label, element;
        w >> tag;
        if (tag == "group") {
          std::string group;
          w >> group;
          EXPECT_EQ(group, "P1");
        } else if (tag == "cell") {
          double v[6];
          for (double& x : v) w >> x;
          for (int k = 0; k < 6; ++k) EXPECT_NEAR(v[k], stack.cell[k], 1e-4) << k;
        } else if (tag == "atom") {
          double x[3];
          w >> label >> element >> x[0] >> x[1] >> x[2];
          ASSERT_LT(n, stack.positions.size());
          EXPECT_EQ(label, stack.labels[n].substr(0, stack.labels[n].find(' ')));
          for (int d = 0; d < 3; ++d) EXPECT_NEAR(x[d], stack.positions[n][d], 1e-4) << label;
          ++n;
        }
      }
      EXPECT_EQ(n, stack.positions.size());
    }

    // The CIF, read back by the library: P 1, the stack cell, the atoms.
    sio::File_Lines f;
    sio::Init_Err_Formats();
    sio::Read_File_Lines(cif, f);
    vdl::cell::Cell_Type cell;
    vdl::symmetry::Space_Group group;
    vdl::atoms::Atom_List atoms;
    sio::Read_Cif_Structure(f.Lines, f.N_Lines, cell, group, atoms);
    ASSERT_FALSE(sio::Err_Formats) << sio::Err_Formats_Mess;
    EXPECT_EQ(group.General_Multiplicity, 1);
    EXPECT_NEAR(cell.Cell_Lengths[2], 4.0, 1e-4);
    EXPECT_NEAR(cell.Cell_Angles[2], 120.0, 1e-3);
    ASSERT_EQ(atoms.N_Atoms, 5);
    EXPECT_EQ(atoms.Atoms[3].Label, "Zn1_2_2");
    EXPECT_EQ(atoms.Atoms[1].Chem_Symbol, "O");
    EXPECT_NEAR(atoms.Atoms[3].Coords[0], 0.1 + 1.0 / 3.0, 1e-4);
    EXPECT_NEAR(atoms.Atoms[3].Coords[2], (0.75 + 0.05), 1e-4);
    EXPECT_NEAR(atoms.Atoms[2].Biso, 2.5, 1e-2);

    Scene s;
    ASSERT_TRUE(Read_Scene(Lines_Of(vesta), s));
    EXPECT_EQ(s.title, "two layers");
    EXPECT_EQ(s.file, cif);
    EXPECT_EQ(s.bound, c.bound);
    ASSERT_EQ(s.bonds.size(), c.bonds);
    EXPECT_EQ(s.bonds[0].flags, (std::vector<int>{0, 1, c.polys, 0, 1}));
    EXPECT_EQ(s.polys, c.polys);
  }
  for (const std::string& n : {qst, cif, vesta}) std::remove(n.c_str());
}

}  // namespace
