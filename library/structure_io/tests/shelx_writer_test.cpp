/*
 * Tests Write_Shx_Template, which writes a starting SHELX file from a cell, a group and an atom
 * list. Most tests build a structure, write it through Written and compare the records with exact
 * text, columns included. Others check that the output unit is released, read a written file back
 * with the library's own reader, or hand it to cctbx.
 */
#include "vdl/structure_io/shelx_writer.hpp"

#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "platform/records/records.hpp"
#include "vdl/structure_io/state.hpp"
#include "vdl/structure_io/structure_file.hpp"
#include "writer_fixtures.hpp"

namespace {

using namespace vdl::structure_io;
using namespace structure_io_tests;

// Test files carry the process number: other builds run the same tests at
// the same time.
std::string Path_Of(const std::string& name) {
  return ::testing::TempDir() + std::to_string(::getpid()) + "_" + name;
}

// One silicon atom in a cubic cell, under whatever group the symbol names. The group need not suit
// the cell, as with "C 1 2 1", because those tests look at the lattice and symmetry output. Cell
// and group are set before Make_Atom, which is handed the structure.
Structure Silicon(const std::string& symbol) {
  Structure s;
  vdl::cell::Set_Crystal_Cell({5.4307f, 5.4307f, 5.4307f}, {90.0f, 90.0f, 90.0f}, s.cell);
  vdl::symmetry::Set_SpaceGroup(symbol, s.group);
  s.atoms.N_Atoms = 1;
  s.atoms.Atoms = {Make_Atom("Si", "Si", {0.125f, 0.125f, 0.125f}, 1.0f, s)};
  s.atoms.Atoms[0].Atomic_Number = 14;
  return s;
}

std::vector<std::string> Written(const Structure& s, int job, const std::string& name,
                                 float lambda = 1.54056f, int z = 8) {
  const std::string path = Path_Of(name);
  // The title has trailing blanks on purpose: the TITL line is expected without them.
  Write_Shx_Template(path, job, "Silicon  ", lambda, z, s.cell, s.group, s.atoms);
  return File_Records(path);
}

TEST(ShxWriter, CentricGroupAtTheOrigin) {
  const auto s = Silicon("F d -3 m");
  // Code 2 goes with an inversion centre at the origin, the only place where a SHELX file can have
  // it. The rest of the test depends on this.
  ASSERT_EQ(s.group.Centrosymmetry_Code, 2);
  const auto lines = Written(s, 0, "si.ins");
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines[0], "TITL Silicon");
  EXPECT_EQ(lines[1], "CELL  1.54056   5.4307   5.4307   5.4307 90.000 90.000 90.000");
  EXPECT_EQ(lines[2], "ZERR   8       0.0000  0.0000  0.0000  0.000  0.000  0.000");
  EXPECT_EQ(lines[3], "LATT  4");
  // SHELX takes the identity as given, so there is one SYMM line fewer than reduced operators.
  const std::size_t n_symm = static_cast<std::size_t>(s.group.Num_Reduced_Ops - 1);
  ASSERT_EQ(lines.size(), 4 + n_symm + 5);
  for (std::size_t i = 0; i < n_symm; ++i) {
    // Five characters of "SYMM " and an operator padded to 50.
    EXPECT_EQ(lines[4 + i].size(), 55u);
    EXPECT_EQ(lines[4 + i].substr(0, 5), "SYMM ");
    EXPECT_EQ(lines[4 + i].find_first_of("xyz"), std::string::npos) << lines[4 + i];
  }
  const std::vector<std::string> tail = {"SFAC Si", "UNIT 8", "PATT ", "HKLF 4", "END "};
  EXPECT_EQ(std::vector<std::string>(lines.end() - 5, lines.end()), tail);

  // The same group with the inversion centre away from the origin.
  const auto off = Written(Silicon("F d -3 m:1"), 0, "si1.ins");
  // Writing stops after TITL, CELL and ZERR, and the error text takes the place of the LATT line.
  ASSERT_EQ(off.size(), 4u);
  EXPECT_EQ(off[3], " ERROR: Origin not at -1 ");
}

TEST(ShxWriter, LatticeCodes) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"P 1", "LATT -1"}, {"C 1 2 1", "LATT -7"}, {"I m m m", "LATT  2"}, {"R -3 c", "LATT  3"}};
  for (const auto& [symbol, latt] : cases) {
    auto s = Silicon(symbol);
    EXPECT_EQ(Written(s, 0, "latt.ins")[3], latt) << symbol;
  }
  auto s = Silicon("C 1 2 1");
  // The lattice letter is matched with its case. A small c is not known as C centring and falls
  // back to code 1, while the minus sign stays.
  s.group.Lattice_Letter = "c";
  EXPECT_EQ(Written(s, 0, "latt.ins")[3], "LATT -1");
}

TEST(ShxWriter, JobLinesAndAtoms) {
  auto s = Monoclinic_Structure();
  const int32_t z[] = {26, 25, 8, 8, 1};
  for (std::size_t i = 0; i < 5; ++i) s.atoms.Atoms[i].Atomic_Number = z[i];
  s.atoms.Atoms[0].Label = "Fe1";
  // Longer than the four characters an atom name may have in SHELX, so it is written as O1ab.
  s.atoms.Atoms[2].Label = "O1abcde";
  s.atoms.Atoms[4].Label = "H";
  auto lines = Written(s, 2, "mono.ins", 0.7f, 4);
  // An angle of 100 degrees and more fills its 7 columns: a blank keeps it
  // apart from the field before it.
  EXPECT_EQ(lines[1], "CELL  0.70000   5.1000   6.2000   7.3000 90.000 103.500 90.000");
  EXPECT_EQ(lines[3], "LATT  1");
  // The operator has 15 characters, and blanks fill its field of 50.
  EXPECT_EQ(lines[4], "SYMM -X,Y+1/2,-Z+1/2" + std::string(50 - 15, ' '));
  // The two oxygens share one entry, so five atoms give four types. The atom lines refer to them
  // by place in this list, counted from 1.
  EXPECT_EQ(lines[5], "SFAC Fe Mn O H");
  // The counts agree with the occupancies times four: 0.3 gives 1.20, 0.7 gives 2.80, two full
  // oxygens give 8 and the half hydrogen gives 2. Whole numbers are written without decimals.
  EXPECT_EQ(lines[6], "UNIT 1.20 2.80 8 2");
  // Occupancies are written with 10 added, which holds them fixed in a refinement: 0.3 becomes
  // 10.30000.
  const std::vector<std::string> job = {"L.S. 10",
                                        "FVAR 1.0",
                                        "WGHT 0.2",
                                        "FMAP 2",
                                        "Fe1   1    0.10000    0.20000    0.30000   10.30000",
                                        "Mn1   2    0.10000    0.20000    0.30000   10.70000",
                                        "O1ab  3    0.25000    0.15000    0.05000   11.00000",
                                        "O2    3    0.40000    0.35000    0.45000   11.00000",
                                        "H     4    0.60000    0.70000    0.80000   10.50000",
                                        "HKLF 4",
                                        "END "};
  ASSERT_EQ(lines.size(), 7 + job.size());
  EXPECT_EQ(std::vector<std::string>(lines.begin() + 7, lines.end()), job);

  // No atoms: the four refinement lines alone; other job codes: no job line.
  s.atoms.N_Atoms = 0;
  // The count and the vector are emptied together, so that they still agree.
  s.atoms.Atoms.clear();
  lines = Written(s, 2, "none.ins");
  EXPECT_EQ(std::vector<std::string>(lines.begin() + 5, lines.end()),
            (std::vector<std::string>{"SFAC ", "UNIT ", "L.S. 10", "FVAR 1.0", "WGHT 0.2", "FMAP 2", "HKLF 4",
                                      "END "}));
  for (const int j : {3, -1}) {
    lines = Written(s, j, "nojob.ins");
    EXPECT_EQ(lines[lines.size() - 3], "UNIT ") << j;
  }
  // Index 7 follows four heading lines, one SYMM line, SFAC and UNIT.
  EXPECT_EQ(Written(s, 1, "tref.ins")[7], "TREF ");
}

TEST(ShxWriter, FieldsTooNarrowAreNeverWrittenAsAsterisks) {
  // The record writer refuses a number too wide for its field: no file
  // holding asterisks is left.
  auto s = Silicon("F d -3 m");
  // With four decimals this length takes ten characters, while the lengths stand nine columns
  // apart on the CELL line.
  vdl::cell::Set_Crystal_Cell({12345.6f, 5.0f, 5.0f}, {90.0f, 90.0f, 90.0f}, s.cell);
  const auto lines = Written(s, 0, "wide.ins", 1.54056f, 1000);
  for (const std::string& line : lines) EXPECT_EQ(line.find("***"), std::string::npos) << line;
}

TEST(ShxWriter, ReusesTheUnitAndRewrites) {
  const std::string path = Path_Of("open.ins");
  // Six old lines, more than the four written below, so any left over would show in the count.
  std::ofstream(path) << "REM old\nREM lines\nREM more\nREM and more\nREM still more\nREM end\n";
  records::Open_Options o;
  o.action = records::Open_Action::Read;
  // The file is already open on another unit when the writer is called. The writer has to release
  // that unit before it can write to the path.
  ASSERT_EQ(records::Open(24, path, o), records::Ok);
  const auto s = Silicon("F d -3 m:1");
  Write_Shx_Template(path, 0, "t", 1.0f, 8, s.cell, s.group, s.atoms);
  // Both units are closed afterwards, even though this group ends in the early stop for an origin
  // away from the centre.
  EXPECT_FALSE(records::Is_Connected(24));
  EXPECT_FALSE(records::Is_Connected(Shx_Writer_Unit));
  EXPECT_EQ(File_Records(path).size(), 4u);
}

TEST(ShxWriter, ReadBackByTheShelxReader) {
  auto s = Monoclinic_Structure();
  const int32_t z[] = {26, 25, 8, 8, 1};
  for (std::size_t i = 0; i < 5; ++i) s.atoms.Atoms[i].Atomic_Number = z[i];
  const std::string path = Path_Of("rt.ins");
  Write_Shx_Template(path, 2, "rt", 0.7f, 4, s.cell, s.group, s.atoms);
  Structure r;
  Init_Err_Formats();
  Read_Crystal_Structure(path, r.cell, r.group, r.atoms, "ins");
  ASSERT_FALSE(Err_Formats) << Err_Formats_Mess;
  for (std::size_t k = 0; k < 3; ++k) {
    // Lengths are written with four decimals and angles with three, so each tolerance is one unit
    // of the last digit.
    EXPECT_NEAR(r.cell.Cell_Lengths[k], s.cell.Cell_Lengths[k], 1e-4);
    EXPECT_NEAR(r.cell.Cell_Angles[k], s.cell.Cell_Angles[k], 1e-3);
  }
  EXPECT_EQ(r.group.General_Multiplicity, s.group.General_Multiplicity);
  EXPECT_EQ(r.group.Centrosymmetry_Code, s.group.Centrosymmetry_Code);
  ASSERT_EQ(r.atoms.N_Atoms, s.atoms.N_Atoms);
  for (std::size_t i = 0; i < s.atoms.Atoms.size(); ++i) {
    const auto& a = s.atoms.Atoms[i];
    const auto& b = r.atoms.Atoms[i];
    // The file keeps only the first four characters of a label.
    EXPECT_EQ(vdl::Used(b.Label), a.Label.substr(0, 4));
    EXPECT_EQ(b.Chem_Symbol, a.Chem_Symbol);
    for (std::size_t k = 0; k < 3; ++k) EXPECT_NEAR(b.Coords[k], a.Coords[k], 1e-5);
    EXPECT_NEAR(b.Occ, a.Occ, 1e-5) << a.Label;
  }
}

// cctbx reads the files we write to the same cell and group, SFAC and UNIT
// included (tools/structure_io/check_written_shelx.py); skipped without
// cctbx. Its parser wants a U on every atom line, which a starting file does
// not carry, and it takes PATT and TREF for atom names, so the files checked
// are those without job lines (job 3).
TEST(ShxWriter, CctbxReadsTheStructure) {
  // A missing interpreter also gives a status other than 0, and so a skip rather than a failure.
  if (std::system("/usr/bin/python3 -c 'import cctbx.xray' >/dev/null 2>&1") != 0) GTEST_SKIP() << "no cctbx";
  const std::string script = std::string(QS_TEST_DATA) +
                             "/../../../../tools/structure_io/check_written_shelx.py";
  auto mono = Monoclinic_Structure();
  const int32_t z[] = {26, 25, 8, 8, 1};
  for (std::size_t i = 0; i < 5; ++i) mono.atoms.Atoms[i].Atomic_Number = z[i];
  for (const auto& s : {Silicon("F d -3 m"), Silicon("C 1 2 1"), mono}) {
    const std::string path = Path_Of("cctbx.ins");
    Write_Shx_Template(path, 3, "cctbx", 0.7f, 4, s.cell, s.group, s.atoms);
    const std::string out = Path_Of("cctbx.txt");
    // Error output goes into the same file, so a stray message there is met as an unknown key
    // below.
    ASSERT_EQ(std::system(("/usr/bin/python3 " + script + " " + path + " > " + out + " 2>&1").c_str()), 0);
    std::size_t atom = 0;
    for (const auto& line : File_Records(out)) {
      std::istringstream in(line);
      std::string key;
      in >> key;
      if (key == "cell") {
        double v[6];
        for (double& x : v) in >> x;
        for (std::size_t k = 0; k < 3; ++k) {
          EXPECT_NEAR(v[k], s.cell.Cell_Lengths[k], 1e-4);
          EXPECT_NEAR(v[k + 3], s.cell.Cell_Angles[k], 1e-3);
        }
      } else if (key == "group") {
        int number = 0, order = 0;
        in >> number >> order;
        EXPECT_EQ(number, s.group.Group_Number) << line;
        EXPECT_EQ(order, s.group.General_Multiplicity) << line;
      } else if (key == "atom") {
        ASSERT_LT(atom, s.atoms.Atoms.size());
        const auto& a = s.atoms.Atoms[atom++];
        std::string label, element;
        double x[3], occ;
        in >> label >> x[0] >> x[1] >> x[2] >> occ >> element;
        EXPECT_EQ(label, a.Label.substr(0, 4));
        for (std::size_t k = 0; k < 3; ++k) EXPECT_NEAR(x[k], a.Coords[k], 1e-5);
        EXPECT_NEAR(occ, a.Occ * s.group.General_Multiplicity / a.Multiplicity, 1e-5) << line;
        EXPECT_EQ(element, a.Chem_Symbol);
      } else {
        // The script may print only cell, group, atom and file lines; another key fails here.
        EXPECT_EQ(key, "file") << line;
      }
    }
    // Job 3 writes no atom lines, so cctbx has none to report.
    EXPECT_EQ(atom, 0u);
  }
}

}  // namespace
