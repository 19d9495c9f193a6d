/*
 * Runs the molecule and free-atom readers over fixture files and small scratch texts and compares
 * the records, positions and error messages they leave. Molecules can be read from an open unit,
 * which keeps its own position, or from a vector of lines, where the caller holds a 1-based line
 * number; several tests feed both the same text. Results come back through the record, while
 * failures show in the shared Err_Molecule and Err_Molecule_Mess, which have to be looked at
 * before the next read replaces them. Listings are captured as lines and compared with a stored
 * listing or parsed back.
 */
#include "vdl/molecules/readers.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "molecule_fixture.hpp"
#include "platform/records/records.hpp"
#include "platform/records/testing/listing_capture.hpp"
#include "vdl/molecules/conversions.hpp"
#include "vdl/molecules/listings.hpp"

namespace {

using namespace vdl::molecules;

// The tests share this one number, so each file is closed before the next is opened on it.
constexpr int Unit = 41;

// Opens a file of the given lines (or an existing file) on Unit.
std::string Scratch(const std::vector<std::string>& lines) {
  // The process id keeps test processes running side by side from overwriting each other's file.
  // Within one process the name is the same on each call, so a new text replaces the previous one,
  // which must have been read by then.
  const std::string path = ::testing::TempDir() + std::to_string(::getpid()) + "_molecule_reader.txt";
  std::ofstream out(path);
  for (const std::string& l : lines) out << l << "\n";
  // The stream is flushed and closed as the function returns, so the text is complete on disk
  // before the caller opens the path.
  return path;
}

// ASSERT_EQ needs a function returning void, which is why this is a helper without a result. A
// failure ends the helper only, and the calling test goes on.
void Open_Unit(const std::string& path) {
  records::Open_Options o;
  o.status = records::Open_Status::Old;
  o.action = records::Open_Action::Read;
  ASSERT_EQ(records::Open(Unit, path, o), records::Ok);
}

std::vector<std::string> Lines_Of(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string s; std::getline(in, s);) lines.push_back(s);
  return lines;
}

TEST(MoleculeReaders, ReadsTheWaterExampleAndTheNextBlock) {
  Open_Unit(fixture::Data("water.mol"));
  Molecule w, n;
  // The three reads share the position of the unit: each goes on where the one before stopped, so
  // the third meets the end of the file and reports that no molecule is left.
  Read_Molecule_From_Unit(Unit, w);
  ASSERT_FALSE(Err_Molecule) << Err_Molecule_Mess;
  Read_Molecule_From_Unit(Unit, n);
  ASSERT_FALSE(Err_Molecule) << Err_Molecule_Mess;
  Molecule none;
  Read_Molecule_From_Unit(Unit, none);
  EXPECT_EQ(Err_Molecule_Mess, "Molecule not found in file!");
  EXPECT_EQ(none.Atom_Count, 0);
  records::Close(Unit);

  EXPECT_EQ(w.Mol_Name, "WATER");
  EXPECT_EQ(w.Coord_Kind, "Z");
  EXPECT_TRUE(w.In_Crystal && w.Has_Matrix && w.Links_Valid);
  EXPECT_EQ(w.Angle_Kind, "P");
  EXPECT_EQ(w.Tensor_Flags, "TL-");
  EXPECT_EQ(w.Centre, (Vec3R{0.25f, 0.25f, 0.0f}));
  EXPECT_EQ(w.Centre_Codes, (Vec3R{11, 21, 31}));
  EXPECT_EQ(w.Angles, (Vec3R{0, 90, 0}));
  EXPECT_EQ(w.T_Tensor, (Tensor6{0.01f, 0.01f, 0.01f, 0, 0, 0}));
  EXPECT_EQ(w.L_Tensor, (Tensor6{0.001f, 0.001f, 0.001f, 0, 0, 0}));
  // The expected matrix is built from the angles checked above (0, 90, 0 of kind P) by the
  // library's own routine, so the comparison can be exact.
  Mat3R m{};
  Get_Matrix_PhiTheChi("P", 0, 90, 0, m);
  EXPECT_EQ(w.Orient_Matrix, m);
  EXPECT_EQ(w.Atom_Label, (std::vector<std::string>{"O1", "H1", "H2"}));
  EXPECT_EQ(w.Atom_Biso, (std::vector<float>{1.2f, 2.0f, 0.5f}));
  EXPECT_EQ(w.Atom_Occ, (std::vector<float>{1.0f, 1.0f, 1.0f}));
  EXPECT_EQ(w.Atom_Links[1], (Vec3I{1, 0, 0}));
  EXPECT_EQ(w.Atom_Links[2], (Vec3I{1, 2, 0}));
  EXPECT_EQ(w.Atom_Coord_Codes[1], (Vec3R{41, 0, 0}));
  EXPECT_FLOAT_EQ(w.Atom_Coord[2][1], 104.5f);
  EXPECT_EQ(w.Atom_Coord_Refs[1], (Vec3I{0, 0, 0}));

  EXPECT_EQ(n.Mol_Name, "ammonia");
  EXPECT_EQ(n.Coord_Kind, "C");
  EXPECT_FALSE(n.In_Crystal);
  EXPECT_EQ(n.Atom_Count, 4);
  EXPECT_EQ(n.Atom_Species[3], "DU");
  EXPECT_EQ(n.Atom_Coord[2], (Vec3R{-0.5f, 0.866f, -0.38f}));
  EXPECT_FALSE(n.Links_Valid);  // atom 3 without references
}

// Both readers give the same molecules from the same file (the torsions of
// the example are in range), and the listings of both are the gfortran
// listing of these molecules.
TEST(MoleculeReaders, LinesReaderAgreesAndListingsMatchGfortran) {
  const std::vector<std::string> lines = Lines_Of(fixture::Data("water.mol"));
  // Line numbers start at 1 here, so current = 1 means lines[0].
  int32_t current = 1;
  Molecule w, n;
  Read_Molecule_From_Lines(lines, current, static_cast<int32_t>(lines.size()), w);
  ASSERT_FALSE(Err_Molecule);
  EXPECT_EQ(current, 13);  // the last atom line
  // The reader stops on the last line of the block it has read, not after it, so the caller steps
  // on before asking for the next one.
  ++current;
  Read_Molecule_From_Lines(lines, current, static_cast<int32_t>(lines.size()), n);
  ASSERT_FALSE(Err_Molecule);
  EXPECT_EQ(current, static_cast<int32_t>(lines.size()));

  const std::vector<std::string> got = fixture::Capture([&](int u) {
    Write_Molecule_Info(w, u);
    Write_Molecule_Info(n, u);
  });
  std::vector<std::string> want = Lines_Of(fixture::Data("water_listing.txt"));
  // The first line of the stored file is not part of the listing.
  want.erase(want.begin());
  EXPECT_EQ(got, want);

  // Now one past the last line. The reader has to report that nothing was found and leave the
  // number where it is.
  ++current;
  Molecule none;
  Read_Molecule_From_Lines(lines, current, static_cast<int32_t>(lines.size()), none);
  EXPECT_EQ(Err_Molecule_Mess, "Not found Molecule");
  EXPECT_EQ(current, static_cast<int32_t>(lines.size()) + 1);
}

// Read, list, read the listing's atom table back: the values listed are the
// molecule's own.
TEST(MoleculeReaders, ListingReadsBackToTheMolecule) {
  for (Molecule m : fixture::Real_Molecules()) {
    const std::vector<std::string> out = fixture::Capture([&](int u) { Write_Molecule_Info(m, u); });
    std::size_t atom = 0;
    for (const std::string& l : out) {
      // An atom row is known by its label at offset 28. The length test comes first because
      // compare throws when the offset lies beyond the end of the line, and the bound on atom
      // protects the label lookup. Rows must come in the order of the molecule, as atom moves on
      // only after a match.
      if (l.size() < 30 || atom >= m.Atom_Label.size() ||
          l.compare(28, m.Atom_Label[atom].size(), m.Atom_Label[atom]) != 0)
        continue;
      std::istringstream s(l.substr(28));
      std::string label, species;
      Vec3R x{};
      Vec3I r{};
      s >> label >> species >> x[0] >> x[1] >> x[2] >> r[0] >> r[1] >> r[2];
      EXPECT_EQ(species, m.Atom_Species[atom]);
      // The tolerance admits rounding at the fifth decimal, which is off by at most 5e-6, but not
      // at the fourth.
      for (int k = 0; k < 3; ++k) EXPECT_NEAR(x[k], m.Atom_Coord[atom][k], 6e-6f) << l;
      ++atom;
    }
    // Without this count a listing whose rows were never recognised would pass unnoticed.
    EXPECT_EQ(atom, m.Atom_Label.size()) << m.Mol_Name;
  }
}

TEST(MoleculeReaders, BadBlocksAreNamed) {
  struct Case {
    std::vector<std::string> lines;
    std::string message;
    // Tells how far the reader came: 0 when it stopped at the header line, otherwise the announced
    // number, as the molecule is sized before its coordinate type and its atoms are checked.
    int32_t atoms_sized;
  };
  const std::string info = "Error reading Molecule information!";
  // In a Z-matrix each atom hangs on earlier ones, so the three last cases fail by their
  // references: atom 1 may have none, atom 3 needs two but gives 1 0 0, and atom 4 needs three but
  // gives 3 2 0. Messages that quote the header drop its comment, as in the case of -2 atoms.
  const std::vector<Case> cases{
      {{"MOLE 3 W"}, "Instruction: MOLE[X] N_Atoms Molecule_Name Coordinates_Type, not found!", 0},
      {{"MOLE 3 W C x"}, "Instruction: MOLE[X] N_Atoms Molecule_Name Coordinates_Type, not found!", 0},
      {{"MOLE 0 W C"}, "Error reading the number of atoms in a molecule, '0': MOLE 0 W C", 0},
      {{"MOLE -2 W C ! c"}, "Error reading the number of atoms in a molecule, '-2': MOLE -2 W C", 0},
      {{"MOLE 2.5 W C"}, "Error reading the number of atoms in a molecule, '2.5': MOLE 2.5 W C", 0},
      {{"MOLE 999999999 W C"},
       "Error reading the number of atoms in a molecule, '999999999': MOLE 999999999 W C",
       0},
      {{"MOLE 3 W Q"}, "Coordinates Type for Molecule Unknown!", 3},
      {{"MOLEX 1 W C", "0 0 0 0 0 0 P"}, "Error reading the position and angles of the molecule: W", 1},
      {{"MOLEX 1 W C", "0 0 0 0 0 0 P TLS", "1 2 3 4 5 6", "1 2 3 4 5"},
       "Error reading the tensor T of the molecule: W",
       1},
      {{"MOLE 1 W C", "A C 1 2 3 0 0 0 0.5 1 9"}, "Error reading the atoms in the molecule: W", 1},
      {{"MOLE 1 W C", "A C VARY"}, "Error reading Molecule information (II)!", 1},
      {{"MOLE 1 W C", "A C 1 VARY", "1 2 3 4"},
       "Error reading the refinement codes of atoms in the molecule: W",
       1},
      {{"MOLE 1 W C", "A C 1 VARY"}, "Error reading the refinement codes of atoms in the molecule: W", 1},
      {{"MOLE 3 W C", "A C", "B C"}, info, 3},
      // A blank line, or an atom given twice, would take the place of the
      // block's last atom.
      {{"MOLE 2 W C", "A C 0.1 0.2 0.3", "", "B C 0.3 0.2 0.1"},
       "Error reading the atoms in the molecule: W: a blank line stands where atom 2 of 2 is expected",
       2},
      {{"MOLE 3 W C", "A C 0.1 0.2 0.3", "A C 0.1 0.2 0.3", "B C 0.3 0.2 0.1"},
       "Error reading the atoms in the molecule: W: the label 'A' stands twice (atom 1 gives it already)",
       3},
      {{"MOLE 1 W Z", "A C 0 0 0 1 0 0"}, "The Z-matrix connectivity is wrong: 0 0 0 1 0 0", 1},
      {{"MOLE 3 W Z", "A C", "B C 1", "C C 1 90 0 1 0 0"},
       "The Z-matrix connectivity is wrong: 1 90 0 1 0 0",
       3},
      {{"MOLE 4 W Z", "A C", "B C 1", "C C 1 90 0 1 2", "D C 1 90 0 3 2 0"},
       "The Z-matrix connectivity is wrong: 1 90 0 3 2 0",
       4},
  };
  for (const Case& c : cases) {
    int32_t current = 1;
    // A new record for each case, so that the atom count checked below cannot stem from an earlier
    // one.
    Molecule m;
    Read_Molecule_From_Lines(c.lines, current, static_cast<int32_t>(c.lines.size()), m);
    EXPECT_TRUE(Err_Molecule) << c.lines[0];
    EXPECT_EQ(Err_Molecule_Mess, c.message) << c.lines[0];
    EXPECT_EQ(m.Atom_Count, c.atoms_sized) << c.lines[0];
  }
  // The file reader's own messages.
  Open_Unit(Scratch({"no molecule here"}));
  Molecule m;
  Read_Molecule_From_Unit(Unit, m);
  EXPECT_EQ(Err_Molecule_Mess, "Molecule not found in file!");
  records::Close(Unit);
  // The same short header as in the first case of the table; read from a unit, its message ends in
  // "not found in file!".
  Open_Unit(Scratch({"MOLE 3 W"}));
  Read_Molecule_From_Unit(Unit, m);
  EXPECT_EQ(Err_Molecule_Mess,
            "Instruction: MOLE[X] N_Atoms Molecule_Name Coordinates_Type, not found in file!");
  records::Close(Unit);
}

TEST(MoleculeReaders, DefaultsLinksAndTorsions) {
  // The keyword and the coordinate type are accepted in lower case and after leading blanks.
  // Behind the three references, one number is Biso (0.7 for atom 3) and two are Biso and
  // occupancy (0.5 and 0.3 for atom 4); an atom without numbers gets a Biso of 0.5.
  const std::vector<std::string> z{"  mole 4 W z",
                                   "A C",
                                   "B C 1.5 0 0 0 0 0",
                                   "C C 1.5 90 0 2 1 0 0.7",
                                   "D C 1.5 90 270 3 2 1 0.5 0.3",
                                   "! after the block"};
  int32_t current = 1;
  Molecule lines_mol;
  // The last line to read is 5, which leaves the closing comment line outside the range.
  Read_Molecule_From_Lines(z, current, 5, lines_mol);
  ASSERT_FALSE(Err_Molecule) << Err_Molecule_Mess;
  EXPECT_EQ(lines_mol.Atom_Links[1], (Vec3I{1, 0, 0}));  // atom 2 hangs on atom 1
  EXPECT_EQ(lines_mol.Atom_Coord[3][2], 270.0f);         // kept as written
  EXPECT_EQ(lines_mol.Atom_Biso[2], 0.7f);
  EXPECT_EQ(lines_mol.Atom_Occ[3], 0.3f);
  EXPECT_EQ(lines_mol.Atom_Biso[0], 0.5f);
  Open_Unit(Scratch(z));
  Molecule unit_mol;
  Read_Molecule_From_Unit(Unit, unit_mol);
  records::Close(Unit);
  ASSERT_FALSE(Err_Molecule);
  // The unit reader turns 270 into 270 - 360 = -90, whereas the lines reader above keeps 270. The
  // two agree only for torsions already in range.
  EXPECT_EQ(unit_mol.Atom_Coord[3][2], -90.0f);  // brought into range

  const std::vector<std::string> c{"MOLE 3 W C", "A C 1", "B C 1 2 0 2", "C C 1 2 3 1 2 0"};
  current = 1;
  Molecule cart;
  Read_Molecule_From_Lines(c, current, 4, cart);
  // Bad references are an error in a Z-matrix only; Cartesian atoms do not need them for their
  // positions, so the read succeeds and just Links_Valid is cleared.
  ASSERT_FALSE(Err_Molecule);
  EXPECT_FALSE(cart.Links_Valid);  // atom 2 refers to itself
  EXPECT_EQ(cart.Atom_Coord[0], (Vec3R{1, 0, 0}));
  // A "!" glued to a value begins the comment: the atom holds that value
  // alone, as a short line does.
  const std::vector<std::string> glued{"MOLE 1 W C", "A C 0.1! 0.2 0.3"};
  current = 1;
  Molecule bang;
  Read_Molecule_From_Lines(glued, current, 2, bang);
  ASSERT_FALSE(Err_Molecule) << Err_Molecule_Mess;
  EXPECT_EQ(bang.Atom_Coord[0], (Vec3R{0.1f, 0, 0}));
}

TEST(FreeAtomReader, ReadsAtomsAndCodes) {
  // Covers the two forms of refinement codes, five numbers after O1 and three after C1. They stand
  // on the line after the one ending in VARY, and a comment line in between is skipped.
  Open_Unit(Scratch({"text", " atoms 3 free", "Fe12345678 Fe2+ 0.1 0.2 0.3 0.4 0.5 0.6",
                     "O1 O 0.5 vary ! codes follow", "! comment before the codes", "11 21 31 0 0",
                     "C1 C 0.1 0.2 0.3 1.1 VARY", "1 2 3"}));
  std::vector<vdl::atoms::Atom> atoms(3);
  for (auto& a : atoms) vdl::atoms::Init_Atom(a);
  int32_t n = -1;
  Read_Free_Atom_Lines(Unit, atoms, n);
  records::Close(Unit);
  ASSERT_FALSE(Err_Molecule) << Err_Molecule_Mess;
  EXPECT_EQ(n, 3);
  // The label Fe12345678 is cut to six characters, and the species Fe2+ gives the symbol Fe.
  EXPECT_EQ(atoms[0].Label, "Fe1234");
  EXPECT_EQ(atoms[0].Chem_Symbol, "Fe");
  EXPECT_EQ(atoms[0].Coords, (Vec3R{0.1f, 0.2f, 0.3f}));
  // The fifth number of the line; the fourth is Biso, as the third atom shows with 1.1.
  EXPECT_EQ(atoms[0].Occ, 0.5f);
  EXPECT_EQ(atoms[1].Coords, (Vec3R{0, 0, 0}));  // one number: at the origin
  EXPECT_EQ(atoms[1].Occ, 1.0f);
  EXPECT_EQ(atoms[1].Coords_Multiplier, (Vec3R{11, 21, 31}));
  EXPECT_EQ(atoms[2].Biso, 1.1f);
  EXPECT_EQ(atoms[2].Coords_Multiplier, (Vec3R{1, 2, 3}));

  struct Case {
    std::vector<std::string> lines;
    std::size_t room;
    std::string message;
    int32_t n;
  };
  // The count returned is the announced one even when the list ends early: 2 for a block with a
  // single atom. It is 0 when the count is missing or exceeds the room, which is checked before an
  // atom is stored. Four codes are refused, since neither three nor five are given.
  const std::vector<Case> bad{
      {{"nothing"}, 3, "Atoms Information not found in file!", 0},
      {{"ATOM"}, 3, "Number of Free atoms not found in file!", 0},
      {{"ATOM 2", "A A 1 2 3"}, 3, "Free atoms Information was incomplete", 2},
      {{"ATOM 1", "A A 1 2 3 VARY"}, 3, "Error reading the refinement codes of free atoms", 1},
      {{"ATOM 1", "A A 1 2 3 VARY", "1 2 3 4"}, 3, "Error reading the refinement codes of free atoms", 1},
      {{"ATOM 4", "A A 1 2 3"}, 3, "Too many free atoms for the atom list: 4 announced, room for 3", 0},
  };
  for (const Case& c : bad) {
    Open_Unit(Scratch(c.lines));
    std::vector<vdl::atoms::Atom> room(c.room);
    Read_Free_Atom_Lines(Unit, room, n);
    records::Close(Unit);
    EXPECT_TRUE(Err_Molecule) << c.lines[0];
    EXPECT_EQ(Err_Molecule_Mess, c.message) << c.lines[0];
    EXPECT_EQ(n, c.n) << c.lines[0];
  }
  // A negative count is handed back without an error. The last case above left n = 0 and the error
  // set, so both checks below prove that this call wrote n and cleared the state.
  Open_Unit(Scratch({"ATOM -1"}));
  Read_Free_Atom_Lines(Unit, atoms, n);
  records::Close(Unit);
  EXPECT_FALSE(Err_Molecule);
  EXPECT_EQ(n, -1);
}

}  // namespace
