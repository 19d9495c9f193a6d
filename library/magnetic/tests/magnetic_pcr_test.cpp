/*
 * Checks the reader of the magnetic space group block in a PCR file. Explicit_Block writes a block
 * that lists its own operators in one of several layouts, and Read passes it to
 * Read_Magnetic_Space_Group_PCR after clearing the shared error state. The tests follow the
 * completed operator list, the error messages with the line and count field they point to, and the
 * other form of the block, where the group is looked up in the database by its symbol. A last test
 * covers the conversion of coordinate texts to moment texts.
 */
#include "vdl/magnetic/magnetic_pcr.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "vdl/magnetic/magnetic_database.hpp"

namespace mag = vdl::magnetic;
using mag::Rot3;
using mag::Vec3R;

namespace {

// P4/mmm' like: the reduced set of 4/mmm, centred (code 2), one centring
// vector, in the magnetic-CIF layout of three words.
std::vector<std::string> Explicit_Block(int nanti, const char* layout = "mcif") {
  // Tests address these lines by index: 0 is the symbol, 5 the counts, 6 the centring title.
  // Operators start at index 9, or at 11 when the two anti-centring lines are present, so a line
  // added here shifts the indices used in the error cases.
  std::vector<std::string> b = {
      "  P4/m'm'm   number:  123.345   <--Magnetic Space Group (BNS symbol & number)",
      "Transform to standard:  a,b,c;0,0,0   <--Basis transformation from current to standard",
      "Parent Space Group: P4/mmm  IT_number:   123   <--Non-magnetic Parent Group",
      "Transform from Parent:  a,b,c;0,0,0   <--Basis transformation from parent to current",
      "   Nsym   Cen  N_Clat  N_Ant",
      nanti ? "     8     2     1     1" : "     8     2     1     0",
      " Centring vectors",
      "  0.5 0.5 0.0",
  };
  if (nanti) {
    b.push_back(" Anti-Centring vectors");
    b.push_back("  0.0 0.0 0.5");
  }
  b.push_back("! Nsym operators of the reduced set");
  // All eight rotations are proper, so the moment part is simply the rotation times the time
  // inversion: y,x,-z with -1 gives -my,-mx,mz.
  const std::vector<std::vector<std::string>> ops = {
      {"x,y,z", "mx,my,mz", "+1"},    {"-x,-y,z", "-mx,-my,mz", "+1"}, {"-y,x,z", "-my,mx,mz", "+1"},
      {"y,-x,z", "my,-mx,mz", "+1"},  {"-x,y,-z", "mx,-my,mz", "-1"},  {"x,-y,-z", "-mx,my,mz", "-1"},
      {"y,x,-z", "-my,-mx,mz", "-1"}, {"-y,-x,-z", "my,mx,mz", "-1"}};
  for (std::size_t k = 0; k < ops.size(); ++k) {
    std::string line = "SYMM_" + std::to_string(k + 1) + "  " + ops[k][0];
    if (std::string(layout) == "mcif") line += "  " + ops[k][1];
    // The fourth word is deliberately the opposite of the time inversion that the moment matrix
    // implies, so a test can tell which of the two the reader keeps.
    if (std::string(layout) == "four") line += "  " + ops[k][1] + "  " + (ops[k][2] == "+1" ? "-1" : "+1");
    if (std::string(layout) == "two") line += "," + ops[k][2];
    b.push_back(line + "   ! comment");
  }
  b.push_back("SYMM_9  x,y,z  mx,my,mz");  // beyond Nsym: ignored
  return b;
}

// The range handed to the reader counts lines from 1 and includes the last, so the fault and count
// lines it reports are one more than the vector index.
void Read(const std::vector<std::string>& lines, mag::Magnetic_Space_Group_Type& g, const char* mode = "pcr",
          bool uvw = false) {
  mag::Init_Err_Magnetic_Symmetry();
  mag::Read_Magnetic_Space_Group_PCR(lines, 1, static_cast<int32_t>(lines.size()), g, mode, uvw);
}

TEST(Pcr_Magnetic_Group, TabsSeparateAsBlanksDo) {
  // The block with its words apart by tabs reads as with blanks.
  std::vector<std::string> lines = Explicit_Block(0);
  // Each pair of blanks becomes one tab until no pair is left; single blanks, as in "Space Group",
  // stay.
  for (std::string& line : lines)
    for (std::size_t at; (at = line.find("  ")) != std::string::npos;) line.replace(at, 2, "\t");
  mag::Magnetic_Space_Group_Type g;
  // The mode is accepted with blanks around it and in capitals.
  Read(lines, g, " PCR ");
  ASSERT_FALSE(mag::Err_Magnetic_Symmetry) << mag::Err_Magnetic_Symmetry_Mess;
  EXPECT_EQ(g.BNS_Symbol, "P4/m'm'm");
  EXPECT_EQ(g.BNS_Number, "123.345");
  EXPECT_EQ(g.Parent_Number, 123);
  // 8 operators, times 2 for the centre, times 2 lattice vectors.
  EXPECT_EQ(g.Multip, 32);
}

TEST(Pcr_Magnetic_Group, ExplicitFormCompletesTheList) {
  mag::Magnetic_Space_Group_Type g;
  Read(Explicit_Block(0), g, " PCR ");
  ASSERT_FALSE(mag::Err_Magnetic_Symmetry) << mag::Err_Magnetic_Symmetry_Mess;
  EXPECT_EQ(g.BNS_Symbol, "P4/m'm'm");
  EXPECT_EQ(g.BNS_Number, "123.345");
  EXPECT_EQ(g.Parent_Symbol, "P4/mmm");
  EXPECT_EQ(g.Parent_Number, 123);
  EXPECT_EQ(g.Transform_To_Standard, "a,b,c;0,0,0");  // without the comment
  EXPECT_EQ(g.Centred, 2);
  EXPECT_EQ(g.Num_Centring, 2);
  // Without anti-translations the explicit form leaves the type at 0.
  EXPECT_EQ(g.Magnetic_Type, 0);
  EXPECT_EQ(g.Multip, 32);
  EXPECT_TRUE(g.Mcif_Op_Texts);
  // Entry 7: y,x,-z with the moment -my,-mx,mz is primed.
  EXPECT_EQ(g.Sym_Op_Texts[6], "y,x,-z");
  EXPECT_EQ(g.Mag_Op_Texts[6], "-my,-mx,mz");
  // The rotation y,x,-z has determinant 1 and the moment matrix is its negative, hence -1.
  EXPECT_EQ(g.Mag_Ops[6].Time_Inversion, -1.0f);
  // Entries 9-16 invert 1-8 with the same moment part; 17-32 are 1-16 with
  // the centring translation.
  EXPECT_EQ(g.Sym_Op_Texts[8], "-x,-y,-z");
  EXPECT_EQ(g.Mag_Ops[8].Rotation, g.Mag_Ops[0].Rotation);
  // Index 14 is the inverted partner of index 6, eight places on, so moment text and time
  // inversion repeat.
  EXPECT_EQ(g.Mag_Op_Texts[14], "-my,-mx,mz");
  EXPECT_EQ(g.Mag_Ops[14].Time_Inversion, -1.0f);
  EXPECT_EQ(g.Sym_Op_Texts[16], "x+1/2,y+1/2,z");
  // Index 31 is index 15 moved by the centring vector (1/2,1/2,0), sixteen places on.
  EXPECT_EQ(g.Sym_Ops[31].Rotation, g.Sym_Ops[15].Rotation);
  EXPECT_EQ(g.Sym_Ops[31].Translation, (Vec3R{0.5f, 0.5f, 0}));

  // With the refinement program's option the texts are u,v,w.
  Read(Explicit_Block(0), g, "pcr", true);
  EXPECT_FALSE(g.Mcif_Op_Texts);
  // The moment letters mx, my, mz are written as u, v, w, with signs and order kept.
  EXPECT_EQ(g.Mag_Op_Texts[6], "-v,-u,w");
  EXPECT_EQ(g.Mag_Op_Texts[14], "-v,-u,w");
}

TEST(Pcr_Magnetic_Group, LayoutsAndAntiTranslations) {
  mag::Magnetic_Space_Group_Type g;
  Read(Explicit_Block(1), g);
  ASSERT_FALSE(mag::Err_Magnetic_Symmetry) << mag::Err_Magnetic_Symmetry_Mess;
  EXPECT_EQ(g.Magnetic_Type, 4);
  // Lattice and anti-lattice vectors add up: 8 x 2 x (2 + 1) = 48.
  EXPECT_EQ(g.Multip, 48);
  // The last sixteen entries repeat the first sixteen with the anti-translation: same rotation,
  // opposite time inversion.
  for (int k = 32; k < 48; ++k) {
    EXPECT_EQ(g.Mag_Ops[static_cast<std::size_t>(k)].Time_Inversion,
              -g.Mag_Ops[static_cast<std::size_t>(k - 32)].Time_Inversion);
    EXPECT_EQ(g.Sym_Ops[static_cast<std::size_t>(k)].Rotation,
              g.Sym_Ops[static_cast<std::size_t>(k - 32)].Rotation);
  }
  EXPECT_EQ(g.Sym_Op_Texts[32], "x,y,z+1/2");
  EXPECT_EQ(g.Mag_Op_Texts[32], "-mx,-my,-mz");

  // Two words: the time inversion after the triplet gives the moment.
  Read(Explicit_Block(0, "two"), g);
  ASSERT_FALSE(mag::Err_Magnetic_Symmetry) << mag::Err_Magnetic_Symmetry_Mess;
  EXPECT_FALSE(g.Mcif_Op_Texts);
  // The rotation times -1 turns -x,y,-z into x,-y,z, written in moment letters.
  EXPECT_EQ(g.Mag_Op_Texts[4], "u,-v,w");  // -x,y,-z with -1
  EXPECT_EQ(g.Mag_Ops[4].Time_Inversion, -1.0f);
  // Four words: the stored time inversion is that of the moment matrix.
  Read(Explicit_Block(0, "four"), g);
  ASSERT_FALSE(mag::Err_Magnetic_Symmetry) << mag::Err_Magnetic_Symmetry_Mess;
  // The line for this operator ends in +1, but mx,-my,mz is the negative of -x,y,-z, so -1 is
  // stored.
  EXPECT_EQ(g.Mag_Ops[4].Time_Inversion, -1.0f);
  EXPECT_EQ(g.Mag_Ops[0].Time_Inversion, 1.0f);
}

TEST(Pcr_Magnetic_Group, Errors) {
  struct Case {
    const char* name;
    std::vector<std::string> lines;
    const char* message;
    int32_t count_field;  // of the count that set the block at fault (line 6), 0: none
  };
  // Both helpers take the block by value, so each case alters its own copy and b stays intact for
  // the next.
  auto without = [](std::vector<std::string> b, std::size_t i) {
    b.erase(b.begin() + static_cast<std::ptrdiff_t>(i));
    return b;
  };
  auto with = [](std::vector<std::string> b, std::size_t i, std::string line) {
    b[i] = std::move(line);
    return b;
  };
  // The anti-centring variant is used so that its title line can be removed as well.
  const auto b = Explicit_Block(1);
  // The count fields are numbered as in the heading: 1 Nsym, 2 Cen, 3 N_Clat, 4 N_Ant. An absent
  // centring title is blamed on field 3, since N_Clat = 1 announced it. The last case keeps 14
  // lines, of which indices 11 to 13 are operators, hence 3 of 8.
  const Case cases[] = {
      {"no symbol", with(b, 0, "P4/m'm'm"),
       " The Magnetic Space Group symbol is not provided in the PCR file!", 0},
      {"no counts", without(without(b, 4), 4),
       " The number of symmetry operators is not provided in the PCR file!", 0},
      {"no centring line", without(b, 6), " 'Centring vectors' line is not provided in the PCR file!", 3},
      {"no anti-centring line", without(b, 8),
       " 'Anti-Centring vectors' line is not provided in the PCR file!", 4},
      {"five words", with(b, 11, "SYMM_1 x,y,z mx,my,mz +1 9"),
       " Error in Shubnikov operator: SYMM_1 x,y,z mx,my,mz +1 9", 1},
      {"bad counts", with(b, 5, " 8 7 1 1"),
       " Wrong counts in the PCR file: field 2 of the counts after N_Clat, 7, is not within 0..2", 0},
      {"too few operators", std::vector<std::string>(b.begin(), b.begin() + 14),
       " Only 3 of the 8 symmetry operators are given in the PCR file!", 1},
  };
  for (const Case& c : cases) {
    mag::Magnetic_Space_Group_Type g;
    Read(c.lines, g);
    EXPECT_TRUE(mag::Err_Magnetic_Symmetry) << c.name;
    EXPECT_EQ(mag::Err_Magnetic_Symmetry_Mess, c.message) << c.name;
    EXPECT_EQ(mag::Magnetic_PCR_Count_Field, c.count_field) << c.name;
    EXPECT_EQ(mag::Magnetic_PCR_Count_Line, c.count_field > 0 ? 6 : 0) << c.name;
  }
  // A time inversion that does not read as an integer.
  auto two = Explicit_Block(0, "two");
  two[10] = "SYMM_2  -x,-y,z,+q";
  mag::Magnetic_Space_Group_Type g;
  Read(two, g);
  EXPECT_EQ(mag::Err_Magnetic_Symmetry_Mess,
            " The time inversion, '+q', is not +1 or -1: SYMM_2  -x,-y,z,+q");
  EXPECT_EQ(mag::Magnetic_PCR_Fault_Line, 11);
  // Unknown modes leave the initialised record without an error.
  Read(b, g, "xyz");
  EXPECT_FALSE(mag::Err_Magnetic_Symmetry);
  // The record was used by the read before, so zero shows that it was initialised again.
  EXPECT_EQ(g.Multip, 0);
  EXPECT_TRUE(g.Mcif_Op_Texts);
  EXPECT_FALSE(g.Magnetic_Cell_Given);
}

TEST(Pcr_Magnetic_Group, DatabaseForm) {
  ::setenv("QUANDREL", QS_SUITE_FOLDER, 1);
  // This form gives no operators: the symbol on the first line identifies the group, and the
  // second line carries a transformation from, not to, the standard setting.
  std::vector<std::string> b = {
      "Pn'ma'   <--Magnetic Space Group (BNS symbol, number or OG symbol)",
      "Transform from standard:  a,b,c;1/4,0,0  <--Basis transformation from standard to current setting",
      "Parent space group: Pnma  IT_number:  62  <--Non-magnetic Parent Group",
      "Transform from Parent: a,b,c;0,0,0  <--Basis transformation from parent to current setting",
      "     8     2     0     0"};
  mag::Magnetic_Space_Group_Type g;
  Read(b, g, "pcr");  // the keyword selects the database form
  ASSERT_FALSE(mag::Err_Magnetic_Symmetry) << mag::Err_Magnetic_Symmetry_Mess;
  EXPECT_EQ(g.BNS_Symbol, "Pn'ma'");
  EXPECT_EQ(g.Multip, 8);
  // The stored text drops the trailing remark of the input line and gains the determinant of the
  // transformation.
  EXPECT_EQ(g.Transform_From_Standard, "a,b,c;1/4,0,0   -> det:   1.00");
  EXPECT_EQ(g.Parent_Symbol, "Pnma");  // the parent text goes through the setting change's copy
  EXPECT_EQ(g.Parent_Number, 62);
  // The value may follow the colon directly, and the identity transformation marks the group as
  // being in its standard setting.
  b[1] = "Transform from standard:a,b,c;0,0,0";
  Read(b, g, "database");
  ASSERT_FALSE(mag::Err_Magnetic_Symmetry) << mag::Err_Magnetic_Symmetry_Mess;
  EXPECT_TRUE(g.Standard_Setting);
  EXPECT_EQ(g.Transform_From_Parent, "a,b,c;0,0,0");
  // The keyword is matched with its capital letter, so the lower-case spelling counts as absent
  // and the read fails.
  b[1] = "transform from standard: a,b,c;0,0,0";
  Read(b, g, "pcr");
  EXPECT_EQ(mag::Err_Magnetic_Symmetry_Mess,
            " The transformation from standard is needed even if it is: a,b,c;0,0,0");
  // No database may remain loaded once these reads are over, even though the last one ended in an
  // error.
  EXPECT_FALSE(mag::Mag_DB_Allocated);
  ::unsetenv("QUANDREL");
}

TEST(Pcr_Magnetic_Group, MomentTexts) {
  // Blanks are dropped and translations kept. In the second call the capital X is not taken for a
  // coordinate letter and passes through unchanged.
  EXPECT_EQ(mag::Xyz_To_Moment_Text("-x, y+1/2,z", true), "-mx,my+1/2,mz");
  EXPECT_EQ(mag::Xyz_To_Moment_Text("-x,y,X", false), "-u,v,X");
}

}  // namespace
