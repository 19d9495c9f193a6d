// The magnetic block of the viewer file: MnO (k = 1/2 1/2 1/2) in a file
// of its own with its stored operators repeated under the inversion, two
// entries at one site giving one MATOM line, a group text carried on from
// an ENVELOP atom; an appended block; the identity pair without stored
// operators; the expanded variant of a basis-function phase; the files of
// the magnetic domains.
#include <cstdio>
#include <filesystem>

#include "qd/final_output/final_output.hpp"
#include "qd/final_output/tests/group_operators.hpp"
#include "qd/final_output/tests/text_lines.hpp"
#include "qd/profile_data/tests/run_fixture.hpp"
#include "vdl/cell/metrics.hpp"
#include "vdl/common/text.hpp"
#include "vdl/symmetry/builder.hpp"
#include "vdl/symmetry/op_texts.hpp"

using namespace fixture;

namespace {

// MnO fills the global phase 1 and atoms 1 to 3, a test then alters what it needs through the
// returned reference, and Written writes from those globals and hands back the text. MnO therefore
// has to run before a test changes or writes anything.
class Magnetic_Viewer_Test : public Run_Test {
 protected:
  static qd::Phase_Control& MnO() {
    qd::Pcr.File_Names[0] = "job";
    qd::Pcr.NPHASE = 1;
    qd::Phase_Control& pc = qd::Phase(1);
    // Clearing first keeps fields such as Isy or Time_Rev from an earlier setup out of this one.
    // The pattern data of the phase and the domain sets are separate objects and are not cleared
    // here.
    pc = {};
    pc.Phase_Name = "MnO magnetic";
    pc.Spg_Symbol = "F -1";
    const std::vector<std::string> ops{"x,y,z"};
    vdl::symmetry::Set_SpaceGroup("F -1", pc.Spg, std::span<const std::string>(ops), 1, "FIX");
    pc.Nsym = 1;
    pc.Cen = 2;
    pc.Jbt = 1;
    pc.Nvk = 1;
    pc.Prop_Vectors[0] = {0.5f, 0.5f, 0.5f};
    // One SYMM/MSYM pair makes two lines, so N_Sym_Lines is 2: it counts lines, not operators. The
    // blanks inside the operators are expected to vanish, "x, y, z" being written as "x,y,z".
    pc.Sym_Lines = {"SYMM  x, y, z", "MSYM  u, v, w, 0.0"};
    pc.N_Sym_Lines = 2;
    vdl::cell::Set_Crystal_Cell({4.445f, 4.445f, 4.445f}, {90.0f, 90.0f, 90.0f}, pc.Cell);
    pc.Nat = 3;
    const std::array<const char*, 3> labels{"Mn", "Mn", "V"};
    const std::array<const char*, 3> types{"MMN2", "MMN2", "MV3"};
    // The texts end up in different places: ENVELOP becomes the group text of the MATOM line,
    // RADIUS and COLOR go to the SKP line with RED turned into 1.00 0.00 0.00 1.00, and BOND stays
    // out of the magnetic block but shows in the combined file after the ATOM lines.
    const std::array<const char*, 3> info{"# ENVELOP Mn O 2.3", "# RADIUS 0.3 COLOR RED", "BOND V O 0 2.0"};
    for (int32_t k = 1; k <= 3; ++k) {
      qd::Atom_Params& a = qd::Atom(k);
      a = {};
      a.Atom_Label = labels[static_cast<std::size_t>(k - 1)];
      a.Atom_Type = types[static_cast<std::size_t>(k - 1)];
      a.Atom_Info = info[static_cast<std::size_t>(k - 1)];
      a.Mag = 1;
      // Vek 2 puts vector number 2 on the SKP line of the second atom, while 0 comes out as number
      // 1.
      a.Vek = k == 2 ? 2 : 0;
      a.N_t = 1;
      // Value[5] and Value[7] are the first and third real components, Value[9] the second
      // imaginary one and Value[11] the phase. The first component tells the atoms apart in the
      // output: 2.5, 5.0 and 7.5.
      a.Value[5] = 2.5f * static_cast<float>(k);
      a.Value[7] = -5.0f;
      a.Value[9] = 1.0f;
      a.Value[11] = 0.25f;
    }
    // Atoms 1 and 2 stay at the origin and share a site; x = 0.5 gives the third atom a site and a
    // MATOM line of its own.
    qd::Atom(3).Value[0] = 0.5f;
    return pc;
  }

  // Replace makes each call start from an empty file, and the unit is closed before reading so
  // that the text is complete. The modes used here are -1 for a file with its own header, 2 for
  // the bare block and -10 for the combined file. The checks are EXPECT because ASSERT cannot be
  // used in a function that returns a value.
  static std::string Written(int32_t mode) {
    records::Open_Options o;
    o.status = records::Open_Status::Replace;
    o.action = records::Open_Action::Write;
    EXPECT_EQ(records::Open(131, "job1.qst", o), 0);
    qd::final_output::Write_Qst_File(1, 0, 131, mode);
    EXPECT_EQ(records::Close(131), 0);
    return Bytes("job1.qst");
  }
};

// The comparison is by whole text, so the blanks that pad the title to 164 characters and those
// after the group symbol count.
const std::string Header =
    "!   FILE for QD_Studio: generated automatically by Quandrel \n"
    "!Title: " +
    vdl::Padded("MnO magnetic", 164) +
    "\n"
    "SPACEG F -1                \n"
    "CELL     4.445000    4.445000    4.445000  90.0000  90.0000  90.0000   DISPLAY MULTIPLE\n"
    "BOX   -0.15  1.15   -0.15  1.15    -0.15  1.15 \n";

// Three atoms give two MATOM lines and three SKP lines. The V line repeats the ENVELOP text of the
// first Mn although the V atom's own text is a BOND.
const std::string Atoms =
    "MATOM Mn      Mn      0.00000  0.00000  0.00000  SCALE 1.0 GROUP ENVELOP Mn O 2.3\n"
    "SKP           1  1  2.50000  0.00000 -5.00000    0.00000  1.00000  0.00000    0.25000  \n"
    "SKP           2  1  5.00000  0.00000 -5.00000    0.00000  1.00000  0.00000    0.25000   RADIUS 0.3 COLOR  "
    "1.00 0.00 0.00 1.00\n"
    "MATOM V       V       0.50000  0.00000  0.00000  SCALE 1.0 GROUP ENVELOP Mn O 2.3\n"
    "SKP           1  1  7.50000  0.00000 -5.00000    0.00000  1.00000  0.00000    0.25000  \n";

TEST_F(Magnetic_Viewer_Test, OwnFileWithStoredOperatorsUnderTheInversion) {
  MnO();
  // The inversion negates x,y,z but leaves u,v,w as they are, since a moment is an axial vector.
  EXPECT_EQ(Written(-1), Header +
                             " \n{\nLATTICE F\nK     0.50000   0.50000   0.50000\n"
                             "SYMM x,y,z\nMSYM u,v,w,0.0\nSYMM -x,-y,-z\nMSYM u,v,w,0.0\n" +
                             Atoms + "}\n");
}

TEST_F(Magnetic_Viewer_Test, AppendedBlockAndIdentityOperators) {
  qd::Phase_Control& pc = MnO();
  pc.Sym_Lines.clear();
  pc.N_Sym_Lines = 0;
  // With Nvk at 0 the stored vector (1/2,1/2,1/2) must be ignored, and the K line shows zeros.
  pc.Nvk = 0;
  pc.Cen = 1;
  // Mode 2 starts at the brace block without title, cell or box. The substituted identity pair has
  // two blanks after SYMM, the stored operators one.
  EXPECT_EQ(Written(2), " \n{\nLATTICE F\nK     0.00000   0.00000   0.00000\nSYMM  x,y,z\nMSYM  u,v,w,0.0\n" +
                            Atoms + "}\n");
  // In a file of its own an acentric phase names only its lattice.
  EXPECT_NE(Written(-1).find("SPACEG F 1\n"), std::string::npos);
}

TEST_F(Magnetic_Viewer_Test, ExpandedVariant) {
  qd::Phase_Control& pc = MnO();
  pc.Isy = -2;
  pc.MagMat = 1;
  pc.N_Bas = 2;
  // The index counts from zero, so entry 1 belongs to C2. The expected vector is 2 x (1,0,0) + i 3
  // x (0,1,0): real part (2,0,0), imaginary part (0,3,0).
  pc.Ri_Indicator[1] = 1;  // the second coefficient is imaginary
  pc.Nat = 1;
  // The tables need their full size before Basis_Index is used to write into them.
  qd::Basr.assign(qd::Basis_Table_Size, {});
  qd::Basi.assign(qd::Basis_Table_Size, {});
  qd::Basr[qd::Basis_Index(1, 1, 1)] = {1.0f, 0.0f, 0.0f};
  qd::Basr[qd::Basis_Index(1, 2, 1)] = {0.0f, 1.0f, 0.0f};
  qd::Atom(1).Value[5] = 2.0f;  // C1
  qd::Atom(1).Value[6] = 3.0f;  // C2
  const std::string file = Written(-1);
  EXPECT_NE(
      file.find(
          "SYMM  x,y,z\nMSYM  u,v,w,0.0\n"
          "MATOM Mn_1        Mn      0.00000  0.00000  0.00000  SCALE 1.0 GROUP ENVELOP Mn O 2.3\n"
          "SKP           1  1  2.00000  0.00000  0.00000    0.00000  3.00000  0.00000    0.25000  \n}\n"),
      std::string::npos)
      << file;
}

TEST_F(Magnetic_Viewer_Test, CombinedFileFromStoredGenerators) {
  qd::Phase_Control& pc = MnO();
  pc.Jbt = 10;
  pc.Isy = -1;
  // The symbol alone is changed; pc.Spg still holds F -1. The R translations and LATTICE R
  // expected below therefore follow the letter of the symbol.
  pc.Spg_Symbol = "R -3 m";
  pc.Cell_Info = "# MULTIPLE BOX -1 2 -1 2 -1 2";
  // A crystal atom: only its ATOM line, and no site shared with the
  // magnetic atom after it.
  qd::Atom(1).N_t = 0;
  const std::string file = Written(-10);
  // The text up to the first ATOM line is compared whole: the identity, the inversion from Cen 2
  // and two R translations as generators, an unpadded title, and MULTIPLE and BOX taken from the
  // cell text instead of the defaults.
  EXPECT_EQ(file.substr(0, file.find("ATOM ")),
            "!   FILE for QD_Studio: generated automatically by Quandrel \n"
            "!Title: MnO magnetic\n"
            "GENR x,y,z\nGENR -x,-y,-z\nGENR x+2/3,y+1/3,z+1/3\nGENR x+1/3 ,y+2/3,z+2/3\n"
            "CELL     4.445000    4.445000    4.445000  90.0000  90.0000  90.0000   MULTIPLE\n"
            "BOX -1 2 -1 2 -1 2\n");
  EXPECT_NE(
      file.find("ATOM Mn      MmN2    0.00000  0.00000  0.00000   ENVELOP Mn O 2.3\n"
                "ATOM Mn      Mn      0.00000  0.00000  0.00000   RADIUS 0.3 COLOR  1.00 0.00 0.00 1.00\n"
                "ATOM V       V       0.50000  0.00000  0.00000  \n"
                "BOND V O 0 2.0"),
      std::string::npos)
      << file;
  // The ENVELOP text belongs to the crystal atom, which has no place in this block, so the group
  // text of the first MATOM line is empty.
  EXPECT_NE(file.find("{\nLATTICE R\nK     0.50000   0.50000   0.50000\n"
                      "SYMM x,y,z\nMSYM u,v,w,0.0\nSYMM -x,-y,-z\nMSYM u,v,w,0.0\n"
                      "MATOM Mn      Mn      0.00000  0.00000  0.00000  SCALE 1.0 GROUP \n"
                      "SKP           2  1"),
            std::string::npos)
      << file;
}

// The generator lines of the combined file of a phase whose operators are
// stored (Isy -1): the stored operators, the inversion of a centric phase
// and the centring translations of its lattice letter generate the phase's
// group (python3-cctbx's general positions).
TEST_F(Magnetic_Viewer_Test, CombinedFileGeneratorsCloseToTheGroup) {
  const std::vector<Group_Ops> groups = Read_Groups(Data_Path("combined_viewer_operators_cctbx.txt"));
  // Without this count an empty data file would let the loop below pass with nothing checked.
  EXPECT_EQ(groups.size(), 8u);
  for (const Group_Ops& g : groups) {
    qd::Phase_Control& pc = MnO();
    pc.Jbt = 10;
    pc.Isy = -1;
    pc.Spg_Symbol = g.symbol;
    vdl::symmetry::Set_SpaceGroup(g.symbol, pc.Spg);
    pc.Nsym = pc.Spg.Num_Reduced_Ops;
    // Code 2 alone switches the added inversion on; with another code the stored operators and the
    // centring must generate the group by themselves.
    pc.Cen = pc.Spg.Centrosymmetry_Code == 2 ? 2 : 1;
    pc.Sym_Lines.clear();
    for (int32_t i = 0; i < pc.Nsym; ++i) {
      pc.Sym_Lines.push_back("SYMM " + pc.Spg.Operator_Texts[static_cast<std::size_t>(i)]);
      pc.Sym_Lines.push_back("MSYM u,v,w,0.0");
    }
    pc.N_Sym_Lines = static_cast<int32_t>(pc.Sym_Lines.size());
    std::vector<Op> generators;
    for (const std::string& line : Lines(Written(-10))) {
      // rfind with position 0 is a test for the prefix; substr(5) below then drops the same five
      // characters.
      if (line.rfind("GENR ", 0) != 0) continue;
      vdl::symmetry::Rot3 r{};
      vdl::math3d::Vec3<float> t{};
      vdl::symmetry::Read_Op_String(line.substr(5), 1, r, &t, false);
      std::array<int, 9> rot{};
      // The nine elements are laid out row by row: i = 5 is row 1, column 2.
      for (std::size_t i = 0; i < 9; ++i) rot[i] = r[i / 3][i % 3];
      generators.push_back(Make_Op(rot, {t[0], t[1], t[2]}));
    }
    // Comparing the closure rather than the lines leaves the choice of generators free, as long as
    // they produce the same operators.
    EXPECT_EQ(Closure(generators), g.ops) << g.symbol;
  }
}

TEST_F(Magnetic_Viewer_Test, CombinedFileFromTimeReversals) {
  qd::Phase_Control& pc = MnO();
  pc.Jbt = 10;
  pc.Sym_Lines.clear();
  pc.N_Sym_Lines = 0;
  pc.Spg_Symbol = "P -1";
  vdl::symmetry::Set_SpaceGroup("P -1", pc.Spg);
  pc.Nsym = 1;
  // Entry 0 belongs to the identity; the entry after the Nsym operators, here 1, belongs to the
  // inversion.
  pc.Time_Rev[0] = 1;
  pc.Time_Rev[1] = -1;  // the inversion reverses time
  const std::string file = Written(-10);
  EXPECT_NE(file.find("SPACEG P -1                \n"), std::string::npos) << file;
  EXPECT_NE(file.find("K     0.50000   0.50000   0.50000\n"
                      "SYMM x,y,z\nMSYM u,v,w,0.0\nSYMM -x,-y,-z\nMSYM -u,-v,-w,0.0\nMATOM Mn "),
            std::string::npos)
      << file;
  // Without the time reversals only the identity pair.
  pc.Time_Rev[0] = 0;
  // Time_Rev[1] is still -1, so it is the zero in the first entry that switches the stored
  // reversals off.
  EXPECT_NE(Written(-10).find("SYMM  x,y,z\nMSYM  u,v,w,0.0\nMATOM"), std::string::npos);
}

TEST_F(Magnetic_Viewer_Test, UserModelCones) {
  qd::Phase_Control& pc = MnO();
  pc.Jbt = 5;
  pc.Nat = 1;
  pc.Prop_Vectors[0] = {0.0f, 0.0f, 0.25f};
  qd::Atom_Params& a = qd::Atom(1);
  // The moments that MnO set have to go, because Value[5] to Value[7] mean amplitude, angle and
  // phase in this model.
  a.Value = {};
  a.Value[2] = 0.5f;    // z
  a.Value[5] = 2.0f;    // amplitude
  a.Value[6] = 30.0f;   // cone angle
  a.Value[7] = 0.125f;  // additional phase
  a.Value[11] = 0.25f;  // MagPh
  const std::string block =
      "{\nLATTICE F\nK     0.00000   0.00000   0.00000\nK     0.00000   0.00000   0.25000\n"
      "SYMM  x,y,z\nMSYM  u,v,w,0.0\n"
      "MATOM Mn      Mn      0.00000  0.00000  0.50000  SCALE 1.0 GROUP ENVELOP Mn O 2.3\n";
  // Amplitude 2 at 30 degrees splits into an axial 2 cos 30 = 1.73205 on the zero vector and a
  // transverse 2 sin 30 = 1 on k. The phases 0.125 and 0.25 and k.r = 0.25 x 0.5 = 0.125 add up to
  // the expected 0.50000.
  qd::Phase_Pat(1, 1).Irf = 0;  // with the axial component as a vector of its own
  EXPECT_NE(Written(-1).find(
                block +
                "SKP           1  1  0.00000  0.00000  1.73205    0.00000  0.00000  0.00000    0.00000  \n"
                "SKP           2  1  1.00000 -0.00000 -0.00000    0.00000  1.00000 -0.00000    0.50000\n}\n"),
            std::string::npos)
      << Written(-1);
  qd::Phase_Pat(1, 1).Irf = 1;
  EXPECT_NE(Written(-1).find("K     0.00000   0.00000   0.25000\nSYMM  x,y,z\nMSYM  u,v,w,0.0\nMATOM Mn "),
            std::string::npos);
  // Without the separate axial vector the transverse part is number 1 instead of 2.
  EXPECT_NE(
      Written(-1).find(
          "SKP           1  1  1.00000 -0.00000 -0.00000    0.00000  1.00000 -0.00000    0.50000  \n}\n"),
      std::string::npos)
      << Written(-1);
}

// Two domains, the second turned by 90 degrees about c and moved by a/2:
// its moments turn, its positions move with MAGDOMT, each atom gets its own
// MATOM line and group text, the stored operators are written once; a twin
// set gets no files.
TEST_F(Magnetic_Viewer_Test, DomainFiles) {
  qd::Phase_Control& pc = MnO();
  pc.Dom_Set = 1;
  qd::Magnetic_Domain_Set& set = qd::MagDom(1);
  set = {};
  set.N_Dom = 2;
  set.Dom_Rot[0] = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  // This matrix takes (x,y,z) to (-y,x,z): the real part (2.5,0,-5) becomes (0,2.5,-5) and the
  // imaginary (0,1,0) becomes (-1,0,0). V at (0.5,0,0) turns to (0,0.5,0) and the translation
  // brings it to (0.5,0.5,0).
  set.Dom_Rot[1] = {{{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}};
  set.Dom_Trans_Given = true;
  set.Dom_Trans[1] = {0.5f, 0.0f, 0.0f};
  // Files left by an earlier run are removed, so what is read below comes from this call.
  std::remove("job_ph1_dom1.qst");
  std::remove("job_ph1_dom2.qst");
  EXPECT_TRUE(qd::final_output::Write_Domain_Qst_Files(1, 0));
  EXPECT_EQ(
      Bytes("job_ph1_dom2.qst"),
      "!   FILE for QD_Studio: Magnetic Domain # 2\n!Title: " + vdl::Padded("MnO magnetic", 164) +
          "\nSPACEG F -1                \n"
          "CELL     4.445000    4.445000    4.445000  90.0000  90.0000  90.0000   DISPLAY MULTIPLE\n"
          "BOX   -0.15  1.15   -0.15  1.15    -0.15  1.15 \n"
          " \n{\nLATTICE F\nK     0.50000   0.50000   0.50000\nSYMM x,y,z\nMSYM u,v,w,0.0\n"
          "MATOM Mn      Mn      0.50000  0.00000  0.00000  SCALE 1.0 GROUP ENVELOP Mn O 2.3\n"
          "SKP           1  1  0.00000  2.50000 -5.00000   -1.00000  0.00000  0.00000    0.25000  \n"
          "MATOM Mn      Mn      0.50000  0.00000  0.00000  SCALE 1.0 GROUP \n"
          "SKP           2  1  0.00000  5.00000 -5.00000   -1.00000  0.00000  0.00000    0.25000   "
          "RADIUS 0.3 COLOR  1.00 0.00 0.00 1.00\n"
          "MATOM V       V       0.50000  0.50000  0.00000  SCALE 1.0 GROUP \n"
          "SKP           1  1  0.00000  7.50000 -5.00000   -1.00000  0.00000  0.00000    0.25000  \n}\n");
  EXPECT_NE(Bytes("job_ph1_dom1.qst").find("MATOM V       V       0.50000  0.00000  0.00000"),
            std::string::npos);
  EXPECT_EQ(qd::final_output::Domain_Qst_Name(12, 24), "job_ph12_dom24.qst");
  // The first call wrote this file; it must be gone for the check on the twin set to mean
  // anything.
  std::remove("job_ph1_dom1.qst");
  set.Dom_Twin = true;
  EXPECT_TRUE(qd::final_output::Write_Domain_Qst_Files(1, 0));
  EXPECT_FALSE(std::filesystem::exists("job_ph1_dom1.qst"));
  // The domain set is global and MnO does not clear it, so the test does.
  set = {};
}

}  // namespace
