/*
 * Loads whole VDF texts and checks the cell, space group, atoms and job information that come out,
 * along with the exact refusals for bad input. Load turns a text into lines, reads one phase of it
 * and returns whatever was filled, even after a failure. Success is therefore judged by the global
 * Err_Formats, which the next Load overwrites. Messages name the line counted from 1 in the whole
 * text, so adding a line to a sample shifts the numbers expected. One case goes through the CIF
 * reader to compare its handling of a bad angle, and the job information is also read directly.
 */
#include "vdl/structure_io/vdf_reader.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "vdl/strings/findfmt.hpp"
#include "vdl/structure_io/cif_reader.hpp"
#include "vdl/structure_io/file_lines.hpp"

namespace {

using namespace vdl::structure_io;

struct Phase {
  vdl::cell::Cell_Type cell;
  vdl::symmetry::Space_Group group;
  vdl::atoms::Atom_List atoms;
  Job_Info job;
};

// The phase number counts from 1, and a text without PHASE lines is read as phase 1. A failed read
// does not throw: the tests look at the partly filled result to see where the reading stopped.
Phase Load(const std::string& text, int phase = 1) {
  const File_Lines f = Text_To_File_Lines(text);
  Phase p;
  Load_VDF_Structure(f.Lines, f.N_Lines, p.cell, p.group, p.atoms, std::nullopt, phase, &p.job);
  return p;
}

const char* Two_Phases =
    "TITLE Two phases\n"
    "PHASE_1 Iron\n"
    "CELL 2.8665 2.8665 2.8665 90 90 90\n"
    "SPGR I m -3 m\n"
    "ATOM Fe Fe 0 0 0 0.35\n"
    "PHASE_2 Corundum-like\n"
    "CELL 4.76 4.76 12.99 90 90 120\n"
    "SPGR R -3 c\n"
    "ATOM Al Al3+ 0 0 0.35216 0.3 0\n"
    "ATOM O O2- 0.30624 0 0.25 0.4\n"
    "B_IJ 0.4 0.4 0.4 0.2 0 0\n"
    "  ATOM X1 O 0 0 0\n";

TEST(VdfStructure, PhasesOccupanciesAndBetas) {
  const Phase p1 = Load(Two_Phases, 1);
  ASSERT_FALSE(Err_Formats) << Err_Formats_Mess;
  EXPECT_FLOAT_EQ(p1.cell.Cell_Lengths[0], 2.8665f);
  EXPECT_EQ(p1.group.General_Multiplicity, 96);
  ASSERT_EQ(p1.atoms.N_Atoms, 1);
  EXPECT_EQ(p1.atoms.Atoms[0].Multiplicity, 2);
  // With no occupancy on the line, it is set to the site multiplicity over the general one: Fe at
  // the origin has 2 of 96 positions.
  EXPECT_FLOAT_EQ(p1.atoms.Atoms[0].Occ, 2.0f / 96.0f);

  const Phase p2 = Load(Two_Phases, 2);
  ASSERT_FALSE(Err_Formats) << Err_Formats_Mess;
  EXPECT_EQ(p2.group.General_Multiplicity, 36);
  ASSERT_EQ(p2.atoms.N_Atoms, 2);  // the indented ATOM line is not read
  const auto& al = p2.atoms.Atoms[0];
  EXPECT_EQ(al.Multiplicity, 12);
  // An occupancy written as 0 is treated like one left out, which gives 12/36 here.
  EXPECT_FLOAT_EQ(al.Occ, 12.0f / 36.0f);
  EXPECT_FLOAT_EQ(al.Charge, 3.0f);
  const auto& o = p2.atoms.Atoms[1];
  EXPECT_EQ(o.ADP_Kind, "beta");
  const float astar = p2.cell.Rec_Lengths[0];
  // B_IJ values are stored as betas, so the first element is B11 times a*² / 4. The reciprocal
  // length must come from the cell of the same phase.
  EXPECT_NEAR(o.U[0], 0.25f * astar * astar * 0.4f, 1e-7f);
  // The job information comes from the phase's own lines.
  EXPECT_EQ(p2.job.Phase_Count, 1);
  EXPECT_EQ(p2.job.Phase_Name[0], "Corundum-like");
  // The TITLE line stands ahead of PHASE_1, outside the lines of phase 2, so the default title
  // appears.
  EXPECT_EQ(p2.job.Title, " General Job: Vardelo");
}

TEST(VdfStructure, GroupFromGeneratorsOrOperators) {
  const std::string gens =
      "CELL 5 5 5 90 90 90\nGEN -x,-y,z\nGEN -x,y,-z\nGEN -x,-y,-z\nATOM C C 0.1 0.2 0.3\n";
  Phase p = Load(gens);
  EXPECT_FALSE(Err_Formats) << Err_Formats_Mess;
  // The three generators are independent and of order two, so the closed group has 2 x 2 x 2 = 8
  // operators. The atom sits on a general position, hence the occupancy 8/8 = 1 below.
  EXPECT_EQ(p.group.General_Multiplicity, 8);
  ASSERT_EQ(p.atoms.N_Atoms, 1);
  EXPECT_FLOAT_EQ(p.atoms.Atoms[0].Occ, 1.0f);

  p = Load("CELL 5 5 5 90 90 90\nSYMM x,y,z\nSYMM -x,-y,-z\n");
  EXPECT_TRUE(Err_Formats);
  EXPECT_EQ(Err_Formats_Mess, " Problems reading the Space Group symbol/number");
  // The operators have filled the group although the read reports an error, so a filled group is
  // no sign of success.
  EXPECT_EQ(p.group.General_Multiplicity, 2);
}

TEST(VdfStructure, Failures) {
  Phase p = Load("SPGR P 1\nATOM C C 0 0 0\n", 2);
  EXPECT_EQ(Err_Formats_Mess, " Bad Cell Parameters... no CELL line");
  p = Load("CELL 5 5 5 90 90 90\nATOM C C 0 0 0\n");
  EXPECT_EQ(Err_Formats_Mess, " Problems reading the Space Group symbol/number");
  // Without a group the atoms are not read at all, since their multiplicities and default
  // occupancies depend on it.
  EXPECT_EQ(p.atoms.N_Atoms, 0);
  p = Load("CELL 5 5 5 90 90 90\nSPGR Q 99 z\nATOM C C 0 0 0\n");
  EXPECT_TRUE(Err_Formats);
  EXPECT_EQ(Err_Formats_Mess.rfind(" => Line 2: Space group not built: ", 0), 0u);
  EXPECT_EQ(p.atoms.N_Atoms, 0);
  p = Load("CELL 5 5 5 90 90 90\nSPGR P 1\nATOM A C 0 0 0\nATOM B C 0 0 0\nU_IJ 1 2 3 4 5\n");
  EXPECT_EQ(Err_Formats_Mess,
            " => Line 5:   Error reading the anisotropic thermal parameters of atom:B: value 6 is missing");
  // Atom A was complete before the bad line and is kept, while B is dropped with its tensor. The
  // multiplicity of 0 shows that the site symmetry step is not reached after a failure.
  ASSERT_EQ(p.atoms.N_Atoms, 1);
  EXPECT_EQ(p.atoms.Atoms[0].Multiplicity, 0);
  // Cells that are not finite or have no volume, refused by every reader.
  for (const char* cell : {"CELL 4.593 4.593 2.959 90 90 3.4e39\n", "CELL 4.593 4.593 1e308 90 90 90\n",
                           "CELL 5 5 5 120 120 120\n", "CELL 1e-30 1e-30 1e-30 90 90 90\n"}) {
    p = Load(std::string(cell) + "SPGR P 1\nATOM C C 0 0 0\n");
    EXPECT_TRUE(Err_Formats) << cell;
    EXPECT_EQ(Err_Formats_Mess.rfind(" => Line 1: Bad Cell Parameters...", 0), 0u) << Err_Formats_Mess;
  }
  // A cell value beyond the reals is no number; the others form no cell.
  p = Load("CELL 4.593 4.593 2.959 90 90 3.4e39\nSPGR P 1\nATOM C C 0 0 0\n");
  EXPECT_EQ(Err_Formats_Mess,
            " => Line 1: Bad Cell Parameters... the gamma (value 6), '3.4e39', is not a number");
  p = Load("CELL 5 5 5 120 120 120\nSPGR P 1\nATOM C C 0 0 0\n");
  EXPECT_EQ(Err_Formats_Mess.rfind(" => Line 1: Bad Cell Parameters... Bad cell parameters", 0), 0u)
      << Err_Formats_Mess;
  // An atom line that does not read stops the structure, naming its line.
  p = Load("CELL 5 5 5 90 90 90\nSPGR P 1\nATOM A C 0 0 0\nATOM B C 0 abc 0\nATOM D C 0 0 0\n");
  EXPECT_EQ(Err_Formats_Mess, " => Line 4: Error reading parameters of atom:B: the y 'abc' is not a number");
  EXPECT_EQ(p.atoms.N_Atoms, 1);
  // An eighth value is no value of an atom.
  p = Load("CELL 5 5 5 90 90 90\nSPGR P 1\nATOM A C 0 0 0 0.5 1.0 0 0 7\n");
  EXPECT_EQ(
      Err_Formats_Mess.rfind(" => Line 3: Error reading parameters of atom:A: the line holds more than its 7 "
                             "values",
                             0),
      0u)
      << Err_Formats_Mess;
  const File_Lines cif = Text_To_File_Lines(
      "data_x\n_cell_length_a 5\n_cell_length_b 5\n_cell_length_c 5\n_cell_angle_alpha 90\n"
      "_cell_angle_beta 90\n_cell_angle_gamma 3.4e39\n_symmetry_space_group_name_H-M 'P 1'\n"
      "loop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\nC 0 0 0\n");
  // Clears the error left by the failed Load above, so that the flag checked next can only come
  // from the CIF reader.
  Init_Err_Formats();
  Read_Cif_Structure(cif.Lines, cif.N_Lines, p.cell, p.group, p.atoms);
  EXPECT_TRUE(Err_Formats);
  // Beyond the reals: no CIF number.
  EXPECT_EQ(Err_Formats_Mess, " => line 7: the value 3.4e39 of _cell_angle_gamma is not a number");
}

TEST(VdfStructure, TablesFilledFromTheFileAreBounded) {
  std::string many;
  // Phase 1 is complete and is the one asked for, yet the load fails: the limit of 20 holds for
  // the whole file, not just for the phase being read.
  for (int k = 1; k <= 21; ++k) many += "PHASE_" + std::to_string(k) + "\nCELL 5 5 5 90 90 90\nSPGR P 1\n";
  Load(many, 1);
  EXPECT_EQ(Err_Formats_Mess, " => Too many phases in this file (more than 20)");
  Load(Two_Phases, 21);
  EXPECT_EQ(Err_Formats_Mess, " => Phase number out of range: 21");
  std::string ops = "CELL 5 5 5 90 90 90\n";
  // The same operator is repeated on purpose, as the limit counts lines and not distinct
  // operators.
  for (int k = 0; k < 193; ++k) ops += "SYMM x,y,z\n";
  Load(ops);
  EXPECT_EQ(Err_Formats_Mess, " => Too many GEN or SYMM lines in this phase (more than 192)");
}

TEST(JobInfo, DefaultsPatternsAndNames) {
  const std::vector<std::string> none = {"CELL 5 5 5 90 90 90"};
  Job_Info job;
  Read_Job_Info(none, 1, 1, job);
  EXPECT_EQ(job.Title, " General Job: Vardelo");
  EXPECT_EQ(job.Phase_Name[0], job.Title);
  EXPECT_EQ(job.Pattern_Kind[0], "XRAY_2THE");
  EXPECT_FLOAT_EQ(job.Sintl_Range[0][1], 0.5621716f);
  // The three ranges describe one interval, with s for sin(theta)/lambda: Q = 4 pi s, so 0.5621716
  // gives 7.064457, and d = 1/(2s) gives 0.8894081. The largest s sets the smallest d, and a lower
  // limit of s = 0 makes the upper limit of d infinite.
  EXPECT_FLOAT_EQ(job.Q_Range[0][1], 7.064457f);
  EXPECT_FLOAT_EQ(job.D_Range[0][0], 0.8894081f);
  EXPECT_EQ(job.D_Range[0][1], std::numeric_limits<float>::infinity());
  EXPECT_EQ(job.Command_Count, 0);

  const std::vector<std::string> lines = {"Title Mixed Case",
                                          "NPATT 3",
                                          "PHASE_1 Iron Alpha",
                                          "CMDL   Run fast",
                                          "PATT_1 XRAY_2THE  1.5406 0.0 0.5 10.0 5.0",
                                          "PATT_2 NEUT_TOF   1000.0 0.0 2000 10000 0",
                                          "PATT_3 XRAY_ENER  0.0 0.0 0.0 0.0 0.0"};
  Read_Job_Info(lines, 1, 7, job);
  ASSERT_EQ(vdl::strings::FindFMT_Error, 0);
  // The title is turned to capitals, while phase names and command texts keep their case.
  EXPECT_EQ(job.Title, "MIXED CASE");
  EXPECT_EQ(job.Pattern_Count, 3);
  EXPECT_EQ(job.Phase_Name[0], "Iron Alpha");
  EXPECT_EQ(job.Command_Text[0], "Run fast");
  // A second wavelength of 0 is replaced by the first, and the ratio becomes 0 although the line
  // says 0.5. The upper angle of 5.0 lies below the lower one of 10.0 and is replaced by 120.
  EXPECT_FLOAT_EQ(job.Wavelengths[0][1], 1.5406f);
  EXPECT_FLOAT_EQ(job.Wavelength_Ratio[0], 0.0f);
  EXPECT_FLOAT_EQ(job.Two_Theta_Range[0][1], 120.0f);
  EXPECT_EQ(job.Pattern_Kind[1], "NEUT_TOF");
  EXPECT_FLOAT_EQ(job.D_Range[1][0], 2.0f);  // t = Dtt1 d
  EXPECT_FLOAT_EQ(job.D_Range[1][1], 10.0f);
  // The limits swap on the way from d to s: the largest d, 10000/1000 = 10, gives the smallest s,
  // 1/(2 x 10) = 0.05.
  EXPECT_FLOAT_EQ(job.Sintl_Range[1][0], 0.05f);
  EXPECT_FLOAT_EQ(job.Energy_Range[2][1], 0.0f);
  // With all energies zero the derived limits must still be finite, with no division by 0: d
  // starts at 6.2 and s at about 0.0004.
  EXPECT_FLOAT_EQ(job.D_Range[2][0], 12.4f / 2.0f);
  EXPECT_FLOAT_EQ(job.Sintl_Range[2][0], 0.01f / (2.0f * 12.4f));
}

}  // namespace

// An atom's label given twice in a phase, or a displacement line
// parted from its atom, is refused naming both lines or its own; a tab or
// blanks more between the words of a group's symbol read as one blank; a
// cell value outside its bounds is named.
TEST(VdfStructure, LinesGivenTwiceOrOutOfPlace) {
  const std::string head = "TITLE Fe and Zn\nCELL 4.1 4.1 4.1 90 90 90\nSPGR P 1\n";
  const std::string fe = "ATOM  Fe1  Fe  0.00000 0.00000 0.00000  0.4500  1.0000\n";
  const std::string u = "U_IJ  0.01000 0.01200 0.00900 0.00200 -0.00100 0.00100\n";
  const std::string zn = "ATOM  Zn1  Zn  0.50000 0.50000 0.50000  0.4500  1.0000\n";
  // Messages are compared by their start only, and an empty one means that the text must read
  // without error. A NUL is joined in as std::string(1, '\0') because a plain literal would end
  // there when made into a string, and '\0' directly before a digit would be taken as one octal
  // escape.
  const struct {
    const char* name;
    std::string text;
    const char* message;  // the start of the refusal; "" when read
  } cases[] = {
      {"clean", head + fe + u + zn, ""},
      {"atom twice", head + fe + u + fe + zn, " => Line 6: the atom label 'Fe1' stands twice (line 4 gives"},
      {"blank before its U_IJ", head + fe + "\n" + u + zn, " => Line 6: the U_IJ line follows no ATOM line"},
      {"comment before its U_IJ", head + fe + "! Fe\n" + u, " => Line 6: the U_IJ line follows no ATOM line"},
      {"an indented atom is not read", head + fe + "  " + fe, ""},
      {"a no-break space after SPGR", "CELL 4.1 4.1 4.1 90 90 90\nSPGR\u00a0P 1\n" + fe,
       " => Line 2: unknown keyword SPGR followed by U+00A0 (a no-break space), where a blank must stand"},
      {"a no-break space after ATOM", head + "ATOM\u00a0Fe1  Fe  0.0 0.0 0.0  0.45\n",
       " => Line 4: unknown keyword ATOM followed by U+00A0"},
      {"tab in the symbol", "CELL 4.1 4.1 4.1 90 90 90\nSPGR  F m \t-3  m\n" + fe, ""},
      {"angle out of bounds", "CELL 4.1 4.1 4.1 90 99999999999 90\nSPGR P 1\n" + fe,
       " => Line 1: Bad Cell Parameters... Bad cell parameters"},
      // A comment begins at a mark glued to a value too: a cell line left
      // short by it names the value missing and the word the comment
      // begins in.
      {"cell value with a glued !", "TITLE x\nCELL 4.1 4.1! 4.1 90 90 90\nSPGR P 1\n" + fe,
       " => Line 2: Bad Cell Parameters... the c (value 3) is missing (the '!' of '4.1!' begins a comment)"},
      {"last cell value with a glued #", "CELL 4.1 4.1 4.1 90 90 90#x\nSPGR P 1\n" + fe, ""},
      {"cell of five values", "CELL 4.1 4.1 4.1 90 90 ! cubic\nSPGR P 1\n" + fe,
       " => Line 1: Bad Cell Parameters... the gamma (value 6) is missing"},
      {"cell of seven values", "CELL 4.1 4.1 4.1 90 90 90 90\nSPGR P 1\n" + fe,
       " => Line 1: Bad Cell Parameters... the line holds more than the six values"},
      // An atom line holds its values up to the charge, the later ones left
      // out taking their defaults; values after a glued mark are cut off
      // with the comment, and the line says the first one missing.
      {"atom value with a glued !", head + "ATOM  Fe1  Fe  0.0 0.0 0.0  0.45!  1.0 0.0 3.0\n",
       " => Line 4: Error reading parameters of atom:Fe1: the Occ (value 5) is missing (the '!' of '0.45!' begins "
       "a comment)"},
      {"atom value with a glued #", head + "ATOM  Fe1  Fe  0.0 0.0 0.0  0.45#9\n", ""},
      {"a NUL inside a number", head + "ATOM  Fe1  Fe  0.0 0.0 0.0  0.4" + std::string(1, '\0') + "5\n",
       " => Line 4: Error reading parameters of atom:Fe1: the Biso '0.4"},
      {"comments after blanks", head + "ATOM  Fe1  Fe  0.0 0.0 0.0  0.45 ! B\n" + u + "# note\n", ""},
      // A NUL in the symbol is named by its place first, as a text shown up
      // to it stops there.
      {"a NUL inside the symbol",
       "CELL 4.1 4.1 4.1 90 90 90\nSPGR F m -" + std::string(1, '\0') + "3 m\n" + fe,
       " => Line 2: Space group not built: character 6 of the symbol (word 3) is a NUL; "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Phase p = Load(c.text);
    if (std::string_view(c.message).empty()) {
      EXPECT_FALSE(Err_Formats) << Err_Formats_Mess;
      continue;
    }
    EXPECT_TRUE(Err_Formats);
    EXPECT_EQ(Err_Formats_Mess.rfind(c.message, 0), 0u) << Err_Formats_Mess;
  }
  // Tabs and repeated blanks must not only be accepted but lead to the right group: F m -3 m is
  // number 225.
  EXPECT_EQ(Load("CELL 4.1 4.1 4.1 90 90 90\nSPGR  F m \t-3  m\n" + fe).group.Group_Number, 225);
  // The value before a glued mark is read as written.
  EXPECT_FLOAT_EQ(Load("CELL 4.1 4.1 4.1 90 90 120#x\nSPGR P 1\n" + fe).cell.Cell_Angles[2], 120.0f);
  // Loading without error is not enough here: 0.45#9 must give 0.45, with nothing behind the mark
  // joined to the number.
  for (const char* atom : {"ATOM  Fe1  Fe  0.0 0.0 0.0  0.45!\n", "ATOM  Fe1  Fe  0.0 0.0 0.0  0.45#9\n"}) {
    const Phase glued = Load(head + atom);
    ASSERT_EQ(glued.atoms.N_Atoms, 1) << atom;
    EXPECT_FLOAT_EQ(glued.atoms.Atoms[0].Biso, 0.45f) << atom;
  }
  Load("CELL 4.1 4.1 4.1 90 99999999999 90\nSPGR P 1\n" + fe);
  EXPECT_NE(Err_Formats_Mess.find("value 5 (beta), '99999999999', is no angle between 0 and 180"),
            std::string::npos)
      << Err_Formats_Mess;
  // 1e-38 is positive and can be read as a number, so it is the bounds on a cell length that
  // refuse it, naming the value by place and letter.
  Load("CELL 4.1 1e-38 4.1 90 90 90\nSPGR P 1\n" + fe);
  EXPECT_NE(Err_Formats_Mess.find("value 2 (b), '1e-38', is no length of a cell"), std::string::npos)
      << Err_Formats_Mess;
}
