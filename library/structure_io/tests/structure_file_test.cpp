/*
 * Tests Read_Crystal_Structure, which picks a CIF, SHELX, PCR or VDF reader by the kind it is
 * given and fills a cell, a group and an atom list. Further tests cover lines kept by the caller
 * for a second reading, very long lines, and the PCR reader fed with lines in memory. Results are
 * checked together with the shared error flag and message, which reflect the latest reading.
 */
#include "vdl/structure_io/structure_file.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "readings.hpp"
#include "vdl/structure_io/pcr_reader.hpp"

namespace {

using namespace vdl::structure_io;

using Structure = structure_io_tests::Reading;

const std::string Data = QS_TEST_DATA;

TEST(ReadCrystalStructure, KindsChooseTheReader) {
  // The kind is matched without regard to case. The three names ins, res and shx all lead to the
  // SHELX reader, and cifx still reads as CIF.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"cif/gemmi_rutile.cif", "CIF"}, {"cif/gemmi_rutile.cif", "Cif"}, {"shelx/thpp.ins", "INS"},
      {"shelx/sucrose_p1.res", "res"}, {"shelx/thpp.ins", "shx"},       {"pcr/pbso4.pcr", "pcr"},
      {"pcr/pbso4_single.pcr", "PCR"}, {"cif/gemmi_rutile.cif", "cifx"}};
  for (const auto& [file, kind] : cases) {
    Structure s;
    Read_Crystal_Structure(Data + "/" + file, s.cell, s.group, s.atoms, kind);
    EXPECT_FALSE(Err_Formats) << file << " " << kind << ": " << Err_Formats_Mess;
    EXPECT_GT(s.atoms.N_Atoms, 0) << file;
  }
  Structure s;
  Job_Info job;
  // A stale title, so that the check below can tell a field that was reset from one never touched.
  job.Title = "old";
  Read_Crystal_Structure(Data + "/cif/gemmi_rutile.cif", s.cell, s.group, s.atoms, "xyz", std::nullopt, &job);
  // Read as a VDF file: "_cell_length_a" is its CELL line.
  EXPECT_EQ(Err_Formats_Mess,
            " => gemmi_rutile.cif, line 2: Bad Cell Parameters... the b (value 2) is missing");
  Read_Crystal_Structure(Data + "/cif/gemmi_rutile.cif", s.cell, s.group, s.atoms, "cif", std::nullopt, &job);
  EXPECT_TRUE(job.Title.empty());  // reset, filled only from a VDF file
  Read_Crystal_Structure(Data + "/none.cif", s.cell, s.group, s.atoms, "cif");
  EXPECT_EQ(Err_Formats_Mess, "The file " + Data + "/none.cif cannot be read: no such file or directory");
}

TEST(ReadCrystalStructure, LinesKeptByTheCaller) {
  const std::string vdf = ::testing::TempDir() + std::to_string(::getpid()) + "_phase.vdf";
  std::ofstream(vdf) << "CELL 5 5 5 90 90 90\nSPGR P 1\nATOM C1 C 0.1 0.2 0.3" << std::string(140, ' ')
                     << "0.9\n";
  Structure s;
  File_Lines lines;
  // No kind is passed here, and the file is still read as VDF. The last argument receives the
  // lines of the file.
  Read_Crystal_Structure(vdf, s.cell, s.group, s.atoms, std::nullopt, std::nullopt, nullptr, &lines);
  ASSERT_FALSE(Err_Formats) << Err_Formats_Mess;
  EXPECT_EQ(lines.N_Lines, 3);
  ASSERT_EQ(s.atoms.N_Atoms, 1);
  EXPECT_FLOAT_EQ(s.atoms.Atoms[0].Biso, 0.9f);  // the line whole, beyond column 132
  // With the file gone, the second reading can only succeed from the lines kept by the first.
  std::remove(vdf.c_str());
  Read_Crystal_Structure(vdf, s.cell, s.group, s.atoms, "vdf", std::nullopt, nullptr, &lines);
  EXPECT_FALSE(Err_Formats) << Err_Formats_Mess;
  EXPECT_EQ(s.atoms.N_Atoms, 1);
}

// The text of a file with 600 blanks put before word `word` (0-based) of
// the first line that begins with `start`.
std::string Widened(const std::string& path, const std::string& start, std::size_t word) {
  std::ifstream in(path, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()), out;
  std::size_t at = 0;
  bool done = false;
  while (at < text.size()) {
    // A last line without a line end makes find return npos, which min brings back to the end of
    // the text.
    const std::size_t end = std::min(text.find('\n', at), text.size());
    std::string line = text.substr(at, end - at);
    if (!done && line.rfind(start, 0) == 0) {
      std::size_t k = line.find_first_not_of(' ');
      // Each round skips to the next blank and then to the word after it. Word 0 is the first text
      // on the line even when the line is indented. A word number past the end of the line gives
      // npos, and the insert then throws.
      for (std::size_t w = 0; w < word; ++w) k = line.find_first_not_of(' ', line.find(' ', k));
      line.insert(k, std::string(600, ' '));
      done = true;
    }
    // The line end is put back only where there was one, so apart from the blanks the copy equals
    // the source.
    out += line + (end < text.size() ? "\n" : "");
    at = end + 1;
  }
  // If no line matched, the copy would equal the clean file and the comparison would prove
  // nothing.
  EXPECT_TRUE(done) << path << ": no line begins with " << start;
  return out;
}

// A line of a structure file is read whole, whatever its length: the values
// pushed past column 600 by blanks read as the clean file's, in the VDF,
// control-file and SHELX readers.
TEST(ReadCrystalStructure, LongLinesReadAsTheCleanFile) {
  struct Case {
    std::string file, kind, start;
    // The keyword counts as word 0: for "Cell" the 3 puts the blanks before the third length. A
    // line that starts with numbers counts from its first number, so 2 is the third value.
    std::size_t word;
  };
  const std::vector<Case> cases = {
      {"written.vdf", "vdf", "Cell", 3},        {"written.vdf", "vdf", "Atom              Pb", 5},
      {"written.vdf", "vdf", "Beta", 4},        {"written.vdf", "vdf", "U_ij", 3},
      {"pcr/pbso4.pcr", "pcr", "Pb     PB", 5}, {"pcr/pbso4.pcr", "pcr", "   8.482", 2},
      {"shelx/thpp.ins", "ins", "CELL", 4},     {"shelx/thpp.ins", "ins", "C1 ", 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file + ": " + c.start);
    Structure clean, wide;
    Read_Crystal_Structure(Data + "/" + c.file, clean.cell, clean.group, clean.atoms, c.kind);
    ASSERT_FALSE(Err_Formats) << Err_Formats_Mess;
    // Temp_File needs a bare name, so the directory is cut off. Without a slash rfind gives npos,
    // and npos + 1 wraps to 0, which keeps the whole name.
    const std::string path = structure_io_tests::Temp_File("wide_" + c.file.substr(c.file.rfind('/') + 1),
                                                           Widened(Data + "/" + c.file, c.start, c.word));
    Read_Crystal_Structure(path, wide.cell, wide.group, wide.atoms, c.kind);
    ASSERT_FALSE(Err_Formats) << Err_Formats_Mess;
    // Exact equality is right here, with no tolerance: the same digits must give the same floats.
    EXPECT_EQ(wide.cell.Cell_Lengths, clean.cell.Cell_Lengths);
    EXPECT_EQ(wide.cell.Cell_Angles, clean.cell.Cell_Angles);
    // The loop indexes both lists by the clean count, so the sizes have to agree first.
    ASSERT_EQ(wide.atoms.N_Atoms, clean.atoms.N_Atoms);
    for (std::size_t k = 0; k < static_cast<std::size_t>(clean.atoms.N_Atoms); ++k) {
      const auto &a = wide.atoms.Atoms[k], &b = clean.atoms.Atoms[k];
      EXPECT_EQ(a.Label, b.Label);
      EXPECT_EQ(a.Coords, b.Coords) << b.Label;
      EXPECT_EQ(a.Biso, b.Biso) << b.Label;
      EXPECT_EQ(a.Occ, b.Occ) << b.Label;
      EXPECT_EQ(a.U, b.U) << b.Label;
    }
    std::remove(path.c_str());
  }
}

TEST(PcrStructure, PhasesCellGroupAndAtoms) {
  Structure s;
  Read_Crystal_Structure(Data + "/pcr/pbso4.pcr", s.cell, s.group, s.atoms, "pcr");
  ASSERT_FALSE(Err_Formats) << Err_Formats_Mess;
  EXPECT_FLOAT_EQ(s.cell.Cell_Lengths[0], 8.482f);
  EXPECT_EQ(s.group.General_Multiplicity, 8);
  ASSERT_EQ(s.atoms.N_Atoms, 5);
  const auto& pb = s.atoms.Atoms[0];
  EXPECT_EQ(pb.Label, "Pb");
  EXPECT_EQ(pb.Chem_Symbol, "Pb");
  EXPECT_EQ(pb.Multiplicity, 4);
  EXPECT_FLOAT_EQ(pb.Biso, 1.4f);
  // A full site of multiplicity 4 in a group of 8: 4 / 8 = 0.5.
  EXPECT_FLOAT_EQ(pb.Occ, 0.5f);
  EXPECT_EQ(s.atoms.Atoms[4].Label, "O3");

  const std::vector<std::string> two = {
      "COMM two phases",
      "!Job Npr Nph",
      "   1   5   2   0",
      "!  Data for PHASE number:   1",
      "First",
      "!Nat",
      "   2",
      "P 1                      <--Space group symbol",
      "!Atom   Typ       X        Y        Z     Biso       Occ     In Fin N_t",
      "Fe1    FE+3    0.1 0.2 0.3 0.5 1.0 0 0 2 # an iron",
      "          0.0 0.0 0.0 0.0 0.0",
      "         0.01 0.02 0.03 0.0 0.0 0.0",
      "          0.0 0.0 0.0 0.0 0.0 0.0",
      "O1     O-2     0.5 0.5 0.5 0.4 1.0 0 0 0",
      "!     a          b         c        alpha      beta       gamma      #Cell Info",
      "   5.0 6.0 7.0 90.0 90.0 90.0 # cell",
      "!  Data for PHASE number:   2",
      "Second",
      "!     a          b         c        alpha      beta       gamma",
      "   4.0 4.0 4.0 90.0 90.0 90.0 91.0"};
  vdl::cell::Cell_Type cell;
  vdl::symmetry::Space_Group group;
  vdl::atoms::Atom_List atoms;
  Init_Err_Formats();
  Load_Pcr_Structure(two, static_cast<int32_t>(two.size()), cell, group, atoms);
  ASSERT_FALSE(Err_Formats) << Err_Formats_Mess;
  // Without a phase number the first phase is read, so c is 7.0 and not the 4.0 of phase 2. The
  // remark after "#" on the cell line is ignored.
  EXPECT_FLOAT_EQ(cell.Cell_Lengths[2], 7.0f);
  ASSERT_EQ(atoms.N_Atoms, 2);
  // The type FE+3 loses its charge and takes the usual letter case; O-2 likewise becomes O.
  EXPECT_EQ(atoms.Atoms[0].Chem_Symbol, "Fe");
  EXPECT_EQ(atoms.Atoms[0].Thermal_Kind, "aniso");
  // An atom line ending in 2 is followed by three more lines, the second of which holds the six
  // anisotropic values; 0.03 is the third of them. O1 ends in 0 and has no such values.
  EXPECT_FLOAT_EQ(atoms.Atoms[0].U[2], 0.03f);
  EXPECT_EQ(atoms.Atoms[1].Chem_Symbol, "O");
  EXPECT_FLOAT_EQ(atoms.Atoms[1].Biso, 0.4f);
  // Phase 2 has seven numbers on its cell line, one more than a cell takes, and is refused.
  Load_Pcr_Structure(two, static_cast<int32_t>(two.size()), cell, group, atoms, std::nullopt, 2);
  EXPECT_EQ(Err_Formats_Mess, " => Problems reading Cell Parameters on PCR file");
  const std::vector<std::string> none = {"COMM", "no numbers here"};
  // No line of numbers gives a phase count, which is reported differently from a count that the
  // headers do not bear out.
  Load_Pcr_Structure(none, 2, cell, group, atoms);
  EXPECT_EQ(Err_Formats_Mess, " No Phase information was found in this PCR file. Please, check it!");
  const std::vector<std::string> lost = {"COMM", "   1   5   2   0", "!  Data for PHASE number:   1",
                                         "First"};
  // The count line declares two phases but only one header follows, so the locating step fails and
  // its message is passed on.
  Load_Pcr_Structure(lost, 4, cell, group, atoms);
  EXPECT_EQ(Err_Formats_Mess, " Locating Phases failed in this PCR. Please, check it!");
}

}  // namespace
