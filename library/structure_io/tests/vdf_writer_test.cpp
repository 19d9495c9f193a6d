/*
 * Writes structures and molecular crystals as VDF text and checks the result in two ways: against
 * stored files, character by character, and by reading it back and comparing numbers. Sample
 * builds the structure shared by the tests, and Write_To_Text opens a unit, lets the given
 * function write to it and returns the file's content. A change of layout shows up in the stored
 * files, while a loss of precision or a wrong conversion shows up in the reading back. The readers
 * use global error flags, which are checked before the values.
 */
#include "vdl/structure_io/vdf_writer.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/records/records.hpp"
#include "platform/records/testing/scratch_dir.hpp"
#include "vdl/cell/displacement.hpp"
#include "vdl/molecules/readers.hpp"
#include "vdl/structure_io/file_lines.hpp"
#include "vdl/structure_io/vdf_reader.hpp"
#include "vdl/symmetry/builder.hpp"

namespace {

using fixture::Scratch_Dir;

using namespace vdl::structure_io;
using vdl::atoms::Atom;

struct Structure {
  vdl::cell::Cell_Type cell;
  vdl::symmetry::Space_Group group;
  vdl::atoms::Atom_List atoms;
};

Atom Make_Atom(const char* label, const char* chem, vdl::cell::Vec3R x, vdl::cell::Vec3R sx, float b,
               float sb, float occ) {
  Atom a;
  // Initialising comes first, as it would otherwise undo the fields set below. The scattering
  // symbol is the bare element, so a charge has to be set separately by the caller.
  vdl::atoms::Init_Atom(a);
  a.Label = label;
  a.Chem_Symbol = chem;
  a.Scatt_Symbol = chem;
  a.Coords = x;
  a.Coords_Sigma = sx;
  a.Biso = b;
  a.Biso_Sigma = sb;
  a.Occ = occ;
  return a;
}

// PbSO4-like: an isotropic atom, one with betas, one with U_ij and a long
// label, one anisotropic without a tensor kind.
Structure Sample() {
  Structure s;
  // The last two vectors are the standard deviations of the lengths and angles; those of the
  // lengths must survive the round trip through the file.
  vdl::cell::Set_Crystal_Cell({8.482f, 5.398f, 6.959f}, {90.0f, 90.0f, 90.0f}, s.cell, std::nullopt,
                              vdl::cell::Vec3R{0.0005f, 0.0003f, 0.0004f},
                              vdl::cell::Vec3R{0.0f, 0.0f, 0.0f});
  vdl::symmetry::Set_SpaceGroup("P n m a", s.group);
  // The places are allocated once, before any atom is stored: s1, o and x below are references
  // into this list, and allocating again could leave them dangling.
  vdl::atoms::Allocate_Atom_List(4, s.atoms);
  s.atoms.Atoms[0] = Make_Atom("Pb", "Pb", {0.188f, 0.25f, 0.167f}, {0.0001f, 0.0f, 0.0002f}, 1.4f, 0.05f,
                               0.5f);
  s.atoms.Atoms[0].Charge = 2.0f;
  // The assignment yields the stored element, so changes through s1 reach the list and not a
  // temporary copy.
  Atom& s1 = s.atoms.Atoms[1] = Make_Atom("S", "S", {0.063f, 0.25f, 0.684f}, {0.0004f, 0.0f, 0.0005f}, 0.4f,
                                          0.1f, 0.5f);
  s1.Thermal_Kind = "aniso";
  s1.ADP_Kind = "beta";
  s1.U = {0.002f, 0.004f, 0.003f, 0.0f, 0.0005f, 0.0f};
  s1.U_Sigma = {0.0002f, 0.0004f, 0.0003f, 0.0f, 0.0001f, 0.0f};
  Atom& o = s.atoms.Atoms[2] = Make_Atom("O3_apical_12", "O", {0.081f, 0.027f, 0.809f},
                                         {0.0003f, 0.0004f, 0.0003f}, 1.2f, 0.0f, 1.0f);
  o.Thermal_Kind = "aniso";
  o.ADP_Kind = "u_ij";
  o.U = {0.015f, 0.02f, 0.012f, 0.001f, -0.002f, 0.0f};
  o.U_Sigma = {0.001f, 0.002f, 0.001f, 0.0005f, 0.0005f, 0.0f};
  o.Info = "apical oxygen";
  Atom& x = s.atoms.Atoms[3] = Make_Atom("O1", "O", {0.908f, 0.25f, 0.595f}, {}, 1.9f, 0.0f, 0.5f);
  // The kind says aniso but no tensor kind or values follow, a mixed state that the writer must
  // cope with.
  x.Thermal_Kind = "aniso";
  return s;
}

// Tests run side by side in one temporary folder: each writes its own files.
std::string Write_To_Text(const std::function<void(int)>& write, const std::string& name = "out.vdf") {
  const std::string path = Scratch_Dir() + "/" +
                           testing::UnitTest::GetInstance()->current_test_info()->name() + "_" + name;
  // Replace lets a repeated run overwrite the file left by an earlier one. The unit number 31 must
  // match the one passed to the writer and closed afterwards.
  EXPECT_EQ(::records::Open(31, path, {::records::Open_Status::Replace, ::records::Open_Action::Write}),
            ::records::Ok);
  write(31);
  ::records::Close(31);
  // The file is read only after the unit is closed, so that the text holds everything written.
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// A file that cannot be opened gives an empty string, so a missing one appears as a failed
// comparison and not as an error of its own.
std::string Golden(const std::string& name) {
  std::ifstream in(std::string(QS_TEST_DATA) + "/" + name);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(VdfWriter, StructureFileAsLaidOut) {
  const Structure s = Sample();
  const std::string text = Write_To_Text(
      [&](int u) { Write_VDF(u, s.cell, s.group, s.atoms, "PbSO4 test"); });
  EXPECT_EQ(text, Golden("written.vdf"));
}

TEST(VdfWriter, ReadsBackToTheSameStructure) {
  Structure s = Sample();
  s.atoms.Atoms[2].Label = "O3";  // the reader keeps five characters of a label
  const std::string text = Write_To_Text([&](int u) { Write_VDF(u, s.cell, s.group, s.atoms); });
  const File_Lines f = Text_To_File_Lines(text);
  Structure r;
  Load_VDF_Structure(f.Lines, f.N_Lines, r.cell, r.group, r.atoms);
  ASSERT_FALSE(Err_Formats) << Err_Formats_Mess;
  for (int i = 0; i < 3; ++i) {
    EXPECT_FLOAT_EQ(r.cell.Cell_Lengths[i], s.cell.Cell_Lengths[i]);
    EXPECT_FLOAT_EQ(r.cell.Lengths_Sigma[i], s.cell.Lengths_Sigma[i]);
  }
  EXPECT_EQ(r.group.HM_Symbol, s.group.HM_Symbol);
  ASSERT_EQ(r.atoms.N_Atoms, 4);
  for (int n = 0; n < 4; ++n) {
    const Atom& a = s.atoms.Atoms[n];
    const Atom& b = r.atoms.Atoms[n];
    SCOPED_TRACE(a.Label);
    EXPECT_EQ(b.Label, a.Label);
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(b.Coords[i], a.Coords[i], 1e-6f);
      EXPECT_NEAR(b.Coords_Sigma[i], a.Coords_Sigma[i], 1e-6f);
    }
    EXPECT_NEAR(b.Biso, a.Biso, 1e-6f);
  }
  // The betas come back as written; the U_ij atom's values as betas.
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(r.atoms.Atoms[1].U[i], s.atoms.Atoms[1].U[i], 1e-7f);
  // The reader turns U_ij into betas, so the expected values are converted with the same cell
  // before comparing.
  const vdl::atoms::Tensor6 beta = vdl::cell::Convert_U_Betas(s.atoms.Atoms[2].U, s.cell);
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(r.atoms.Atoms[2].U[i], beta[i], 1e-6f);
}

TEST(VdfWriter, EmptyListsAndAtomsWithoutCell) {
  Structure s = Sample();
  vdl::atoms::Atom_List none;
  const std::string empty = Write_To_Text([&](int u) { Write_VDF(u, s.cell, s.group, none); });
  // Six lines include the remark that there are no atoms. An empty molecular crystal, checked
  // further down, has five, as it gets the header alone.
  EXPECT_EQ(std::count(empty.begin(), empty.end(), '\n'), 6);
  EXPECT_NE(empty.find("\n!  No atoms ...\n"), std::string::npos);
  // Without a cell the beta atom gets its Beta line and no converted comment.
  const std::string atoms = Write_To_Text([&](int u) { Write_VDF_Atoms(s.atoms, u); });
  EXPECT_NE(atoms.find("\nBeta   "), std::string::npos);
  EXPECT_EQ(atoms.find("!U_ij"), std::string::npos);
  EXPECT_NE(atoms.find("\nU_ij  "), std::string::npos);
}

TEST(VdfWriter, MolecularCrystalBlocksReadBack) {
  vdl::molecules::Molecular_Crystal c;
  vdl::molecules::Init_Molecular_Crystal(c, 1, 1);
  const Structure s = Sample();
  c.Cell = s.cell;
  c.Spg = s.group;
  c.Free_Atoms[0] = s.atoms.Atoms[0];
  vdl::molecules::Molecule& m = c.Molecules[0];
  // The per-atom arrays get their size here and must have it before the loop below fills them by
  // index.
  vdl::molecules::Allocate_Molecule_Atoms(m, 3);
  m.Mol_Name = "Water";
  m.Coord_Kind = "Z";
  m.Angle_Kind = "E";
  m.Tensor_Flags = "---";
  m.Centre = {0.25f, 0.5f, 0.125f};
  m.Angles = {10.0f, 20.0f, 30.0f};
  m.Centre_Refs = {11, 21, 31};
  const char* labels[] = {"O1", "H1", "H2"};
  const char* species[] = {"O", "H", "H"};
  // Together with the links these are internal coordinates: H1 lies 0.9572 from atom 1, and H2
  // lies 0.9572 from atom 1 at an angle of 104.52 with atom 2. Links count atoms from 1, and 0
  // means no reference, which is why the first atom has none.
  const vdl::cell::Vec3R coords[] = {{0.0f, 0.0f, 0.0f}, {0.9572f, 0.0f, 0.0f}, {0.9572f, 104.52f, 0.0f}};
  const vdl::molecules::Vec3I links[] = {{0, 0, 0}, {1, 0, 0}, {1, 2, 0}};
  for (int i = 0; i < 3; ++i) {
    m.Atom_Label[i] = labels[i];
    m.Atom_Species[i] = species[i];
    m.Atom_Coord[i] = coords[i];
    m.Atom_Links[i] = links[i];
    m.Atom_Biso[i] = 1.5f;
    m.Atom_Occ[i] = 1.0f;
  }
  const std::string text = Write_To_Text([&](int u) { Write_VDF(u, c, "water crystal"); }, "molecule.vdf");
  EXPECT_EQ(text, Golden("written_molecule.vdf"));
  // The MOLEX block reads back as the molecule it came from.
  const File_Lines f = Text_To_File_Lines(text);
  // The reader expects the number of the MOLEX line, counted from 1, hence the -1 for the index.
  // Without such a line the search ends at N_Lines + 1.
  int32_t current = 1;
  while (current <= f.N_Lines && f.Lines[static_cast<std::size_t>(current - 1)].rfind("MOLEX", 0) != 0)
    ++current;
  vdl::molecules::Molecule back;
  vdl::molecules::Read_Molecule_From_Lines(f.Lines, current, f.N_Lines, back);
  // Molecules have their own error flag and message; Err_Formats would not show a failure here.
  ASSERT_FALSE(vdl::molecules::Err_Molecule) << vdl::molecules::Err_Molecule_Mess;
  EXPECT_EQ(back.Mol_Name, "Water");
  ASSERT_EQ(back.Atom_Count, 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(back.Atom_Label[i], labels[i]);
    for (int k = 0; k < 3; ++k) {
      EXPECT_NEAR(back.Atom_Coord[i][k], coords[i][k], 1e-5f);
      EXPECT_EQ(back.Atom_Links[i][k], links[i][k]);
    }
  }
  for (int k = 0; k < 3; ++k) {
    EXPECT_NEAR(back.Centre[k], m.Centre[k], 1e-5f);
    EXPECT_NEAR(back.Angles[k], m.Angles[k], 1e-5f);
    // The integer references given to the writer come back as floating-point codes, so they are
    // converted before the exact comparison.
    EXPECT_EQ(back.Centre_Codes[k], static_cast<float>(m.Centre_Refs[k]));
  }
  // Without free atoms and molecules only the header is written.
  vdl::molecules::Molecular_Crystal bare;
  bare.Cell = s.cell;
  bare.Spg = s.group;
  const std::string header = Write_To_Text([&](int u) { Write_VDF(u, bare); });
  EXPECT_EQ(std::count(header.begin(), header.end(), '\n'), 5);
}

}  // namespace
