// The end-of-run exports that prepare other programs' inputs: the 3D
// viewer scene with its names, box, bonds and polyhedra; the Fourier-map
// template by kind of synthesis with its site occupancies; the
// charge-flipping and density-analysis inputs with their composition and
// operators; the VDF file of the distance calculation.
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>

#include "qd/final_output/final_output.hpp"
#include "qd/final_output/tests/text_lines.hpp"
#include "qd/intensities/int_reader.hpp"
#include "qd/profile_data/tests/run_fixture.hpp"
#include "vdl/cell/metrics.hpp"
#include "vdl/symmetry/builder.hpp"

using namespace fixture;
namespace fo = qd::final_output;

namespace {

// Whole lines are compared, trailing blanks included.
bool Has(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// Phase_Of loads the global phase 1, its species and its atoms; a test then sets the names,
// pattern count or options it needs and calls an export, which reads those globals.
class Map_Exports_Test : public Run_Test {
 protected:
  // occ is the refined occupancy, which includes the site multiplicity: a full site of
  // multiplicity 4 in a group of 8 general positions has 0.5, not 1.
  struct Site {
    const char* label;
    int32_t species;
    float x, y, z, occ;
    int32_t mult;
  };
  // Phase 1 of the group with the sites; species 1 FE, 2 O-2, 3 CA.
  static void Phase_Of(const char* symbol, const std::vector<Site>& sites) {
    qd::Pcr.File_Names[0] = "abc";
    // The COMM keyword is dropped when the title is exported; the tests expect the words after it.
    qd::Pcr.Pcr_Title = "COMM Exports of phase 1";
    qd::Pcr.NPHASE = 1;
    const char* symbols[3] = {"FE", "O-2", "CA"};
    // Species and cell are filled for two patterns because some tests export for pattern 2.
    for (int32_t p = 1; p <= 2; ++p)
      for (int32_t s = 1; s <= 3; ++s) qd::Scatt(p, s).Scat_Symbol = symbols[s - 1];
    qd::Phase_Control& pc = qd::Phase(1);
    pc = {};
    pc.Spg_Symbol = symbol;
    vdl::symmetry::Set_SpaceGroup(symbol, pc.Spg);
    // The exports get the symmetry of the built group: the reduced operators in Nsym, with Cen 2
    // for the codes other than 1.
    pc.Nsym = pc.Spg.Num_Reduced_Ops;
    pc.Cen = pc.Spg.Centrosymmetry_Code == 1 ? 1 : 2;
    // An empty list is allowed and gives a phase without atoms, which the composition test uses.
    pc.Nat = static_cast<int32_t>(sites.size());
    for (int32_t p = 1; p <= 2; ++p)
      qd::Phase_Pat(1, p).Cell_Constants = {8.482f, 5.398f, 6.959f, 90.0f, 90.0f, 90.0f};
    for (std::size_t i = 0; i < sites.size(); ++i) {
      const Site& s = sites[i];
      // Atoms are numbered from one through Atom and Atom_Value, while Site_Mult is a plain array
      // from zero, hence the a - 1 below.
      const int32_t a = static_cast<int32_t>(i) + 1;
      qd::Atom(a) = {};
      qd::Atom(a).Atom_Label = s.label;
      qd::Atom(a).Atom_Type = s.species == 1 ? "FE" : s.species == 2 ? "O" : "CA";
      qd::Atom_Value(a, 1) = s.x;
      qd::Atom_Value(a, 2) = s.y;
      qd::Atom_Value(a, 3) = s.z;
      qd::Atom_Value(a, 4) = 0.5f;
      qd::Atom_Value(a, 5) = s.occ;
      qd::Site_Mult[static_cast<std::size_t>(a - 1)] = s.mult;
      for (int32_t p = 1; p <= 2; ++p) qd::Atom_Species(a, 1, p) = s.species;
    }
  }
};

TEST_F(Map_Exports_Test, ViewerSceneNamesTheRunsFiles) {
  Phase_Of("P n m a", {{"Pb", 1, 0.188f, 0.25f, 0.167f, 0.5f, 4}, {"O1", 2, 0.9f, 0.25f, 0.6f, 0.5f, 4}});
  qd::Pcr.File_Names[0] = "job";
  qd::Pcr.File_Names[1] = "../data/run7.dat";
  qd::Pcr.File_Names[2] = "run8.dat";
  // Pattern 2 is set for plotting throughout, yet the cases with one pattern expect names without
  // a pattern number.
  qd::Pcr.Plot_Pattern = 2;
  struct Case {
    int32_t npatt, rpa, phase;
    const char* structure;
    const char* density;
    int32_t data_kind = 0;  // of phase 1 in pattern 1; 2 flipping ratios
  };
  // Phase 0 names a .cif and another phase a .mcif with its number. With rpa -4 or -5 the .cif
  // takes the name of the data file, its directory removed: ../data/run7.dat gives run7.dat.cif.
  // Of two patterns, the second supplies the data file name and the suffix _2.
  const std::vector<Case> cases = {
      {1, -1, 0, "job.cif", "+1.000000E+000 job.pgrid"},
      {1, -1, 2, "job2.mcif", "+1.000000E+000 job.pgrid"},
      {1, -1, 12, "job12.mcif", "+1.000000E+000 job.pgrid"},
      {1, -4, 0, "run7.dat.cif", "+1.000000E+000 job.pgrid"},
      {2, -1, 0, "job_2.cif", "+1.000000E+000 job_2.pgrid"},
      {2, -5, 0, "run8.dat_2.cif", "+1.000000E+000 job_2.pgrid"},
      // A magnetic CIF never carries a pattern number.
      {2, -1, 3, "job3.mcif", "+1.000000E+000 job_2.pgrid"},
      // Flipping ratios: the spin-density grid, pattern or not.
      {1, -1, 0, "job.cif", "+1.000000E+000 job_dens.pgrid", 2},
      {2, -1, 3, "job3.mcif", "+1.000000E+000 job_dens.pgrid", 2},
  };
  for (const Case& c : cases) {
    qd::Dim.NPATT = c.npatt;
    qd::Pcr.JCIL = c.rpa;
    qd::intensities::Int_Data(1, 1).Itypdata = c.data_kind;
    const std::vector<std::string> v = fo::Vesta_Lines(c.phase);
    ASSERT_GE(v.size(), 24u);
    EXPECT_EQ(v[8], c.structure) << c.npatt << " " << c.rpa << " " << c.phase;
    EXPECT_EQ(v[11], c.density) << c.npatt << " " << c.rpa << " " << c.phase;
  }
  // The last cases leave the flipping-ratio kind set, which would put the _dens grid into the
  // scenes that follow.
  qd::intensities::Reset_Int_Data();
  qd::Dim.NPATT = 1;
  qd::Pcr.JCIL = -1;
  // Without texts: the default box, no bonds, no polyhedra.
  std::vector<std::string> v = fo::Vesta_Lines(0);
  const std::vector<std::string> plain = {"#VESTA_FORMAT_VERSION 3.1.9",
                                          " ",
                                          " ",
                                          "CRYSTAL",
                                          "TITLE",
                                          "   Exports of phase 1",
                                          " ",
                                          "IMPORT_STRUCTURE",
                                          "job.cif",
                                          " ",
                                          "IMPORT_DENSITY 1",
                                          "+1.000000E+000 job.pgrid",
                                          " ",
                                          "BOUND",
                                          "    -0.1      1.1      -0.1      1.1      -0.1     1.1 ",
                                          "  0   0   0   0  0",
                                          "SBOND",
                                          "  0 0 0 0",
                                          " ",
                                          "STYLE",
                                          "MODEL   2  1  0",
                                          "SURFS   0  1  1",
                                          "SECTS  96  0",
                                          "POLYS  0"};
  EXPECT_EQ(v, plain);
  // The box after BOX in the cell text; a bond from an atom whose species
  // another atom asks polyhedra for, and one from a species without them.
  qd::Phase(1).Cell_Info = "# box  -0.5 1.5 -0.5 1.5 0 1";
  qd::Atom(1).Atom_Info = "# CONN Pb O 0.0 3.2";
  // The keyword poly is in lower case and stands on the O atom but names Pb. It has to reach the
  // bond of atom 1, whose third flag below becomes 1, while the O-O bond keeps 0 there.
  qd::Atom(2).Atom_Info = "# poly Pb  CONN O  O  0.0 2.0";
  v = fo::Vesta_Lines(0);
  EXPECT_EQ(v[14], "  -0.5 1.5 -0.5 1.5 0 1");
  EXPECT_EQ(v[17], "  1  Pb  O   0.0 3.2  0  1  1  0  1");
  EXPECT_EQ(v[18], "  2  O   O    0.0 2.0  0  1  0  0  1");
  EXPECT_EQ(v[19], "  0 0 0 0");
  // One species was asked for, so the scene turns polyhedra on.
  EXPECT_EQ(v.back(), "POLYS  1");
  // The phase number goes both into the name of the scene file and into the structure file it
  // imports.
  ASSERT_TRUE(fo::Write_Vesta_File(4));
  EXPECT_EQ(Lines(Bytes("job4.vesta"))[8], "job4.mcif");
}

TEST_F(Map_Exports_Test, FourierTemplateByKindOfSynthesis) {
  // Two atoms sharing the first site keep 0.6 and 0.4; the third atom is
  // on a site of half the general multiplicity.
  Phase_Of("P n m a", {{"Fe1", 1, 0.1f, 0.25f, 0.2f, 0.3f, 4},
                       {"Ca1", 3, 0.1f, 0.25f, 0.2f, 0.2f, 4},
                       {"O1", 2, 0.0f, 0.0f, 0.0f, 0.5f, 4}});
  const std::vector<float> c = fo::Template_Occupancies();
  ASSERT_EQ(c.size(), 3u);
  // The occupancy is multiplied by 8 general positions over the site multiplicity 4: 0.3 gives
  // 0.6, 0.2 gives 0.4 and 0.5 gives 1. The first atom shares its site, so the list is not
  // rescaled to make it full.
  EXPECT_NEAR(c[0], 0.6f, 1e-6f);
  EXPECT_NEAR(c[1], 0.4f, 1e-6f);
  EXPECT_NEAR(c[2], 1.0f, 1e-6f);
  struct Case {
    int32_t fou, jbt, npatt, pattern;
    const char* kind;
    const char* form;  // nullptr: no format line
    const char* file;
  };
  // The kinds are told apart by JFOU, and by the phase type for the Patterson case; 5 is the value
  // that must come without a format line. The file name gets _2 when there are two patterns.
  const std::vector<Case> cases = {
      {-3, 0, 1, 1, "Fourier Diff ", "Form    h k l   A  B  fo ", "File  fou abc.fou"},
      {4, 0, 1, 1, "Fourier Fobs ", "Form    h k l fo fc phase", "File  fou abc.fou"},
      {5, 0, 2, 2, "Fourier Fobs ", nullptr, "File  fou abc_2.fou"},
      {-4, 2, 1, 1, "Fourier Patt FOSQ", "Form    h k l fo fc phase", "File  fou abc.fou"},
  };
  for (const Case& k : cases) {
    qd::Dim.NPATT = k.npatt;
    qd::Pcr_Pat(k.pattern).JFOU = k.fou;
    qd::Phase(1).Jbt = k.jbt;
    const std::vector<std::string> v = fo::Fourier_Template_Lines(k.pattern);
    EXPECT_TRUE(Has(v, k.kind)) << k.fou;
    EXPECT_TRUE(Has(v, k.file)) << k.fou;
    EXPECT_EQ(Has(v, "  ! Format of the Fourier-reflection file"), true);
    if (k.form != nullptr)
      EXPECT_TRUE(Has(v, k.form)) << k.fou;
    else
      EXPECT_FALSE(Has(v, "Form    h k l   A  B  fo ") || Has(v, "Form    h k l fo fc phase")) << k.fou;
  }
  // The loop leaves a Patterson setup behind; the file test needs a difference synthesis of
  // pattern 1 alone.
  qd::Dim.NPATT = 1;
  qd::Pcr_Pat(1).JFOU = 3;
  qd::Phase(1).Jbt = 0;
  ASSERT_TRUE(fo::Write_Fourier_Template(1));
  const std::vector<std::string> v = Lines(Bytes("abc.inp"));
  ASSERT_GE(v.size(), 16u);
  EXPECT_EQ(v[2], "Titl   Exports of phase 1");
  EXPECT_EQ(v[5], "Cell      8.4820    5.3980    6.9590   90.0000   90.0000   90.0000");
  EXPECT_EQ(v[8], "Atom  Fe1      0.10000   0.25000   0.20000   0.60000");
  // The symbol fills a field of 20 characters: 7 of its own and 13 blanks.
  EXPECT_EQ(v[13], "Spgr P n m a" + std::string(13, ' '));
  // Three atoms still ask for five peaks, so the number is not simply the atom count.
  EXPECT_EQ(v[v.size() - 4], "Scan   5");
  EXPECT_EQ(v.back(), "End ");
  // A lone first atom at half occupancy is written full and scales the
  // rest; forty atoms ask for forty peaks.
  std::vector<Site> many;
  // The x values differ by 0.01, which keeps the atoms on separate sites; a shared first site
  // would prevent the scaling tested here.
  for (int i = 0; i < 40; ++i) many.push_back({"O", 2, 0.01f * static_cast<float>(i), 0.25f, 0.5f, 0.25f, 4});
  many[0].occ = 0.125f;
  Phase_Of("P n m a", many);
  EXPECT_NEAR(fo::Template_Occupancies()[0], 1.0f, 1e-6f);
  // The first atom has 0.125 against 0.25 for the others, so once it is raised to 1 they stand at
  // 2.
  EXPECT_NEAR(fo::Template_Occupancies()[1], 2.0f, 1e-6f);
  EXPECT_TRUE(Has(fo::Fourier_Template_Lines(1), "Scan  40"));
}

TEST_F(Map_Exports_Test, ChargeFlippingAndDensityAnalysisInputs) {
  // Two Fe of Occ 0.5 and one O of Occ 0.75 in a group of four general
  // positions, centre at no origin, no centring: Fe4 O3.
  Phase_Of("P 21 21 21", {{"Fe1", 1, 0.1f, 0.2f, 0.3f, 0.5f, 4},
                          {"Fe2", 1, 0.2f, 0.3f, 0.4f, 0.5f, 4},
                          {"O1", 2, 0.3f, 0.4f, 0.5f, 0.75f, 4}});
  // The occupancies of a species are summed and multiplied by the general positions: Fe (0.5 +
  // 0.5) x 4 = 4, O 0.75 x 4 = 3.
  EXPECT_EQ(fo::Composition_Text(1), "composition   Fe4  O3");
  // 4 x 0.24999 is one atom; a two-letter species keeps one capital.
  qd::Atom_Value(3, 5) = 0.24999f;
  qd::Atom_Species(3, 1, 1) = 3;
  EXPECT_EQ(fo::Composition_Text(1), "composition   Fe4  Ca1");
  // An I-centred description doubles every count.
  Phase_Of("I m m a", {{"O1", 2, 0.0f, 0.25f, 0.1f, 0.5f, 8}});
  EXPECT_EQ(fo::Composition_Text(1), "composition   O8");
  Phase_Of("P n m a", {});
  // Without atoms there is nothing to count, and a commented placeholder line takes the place of
  // the composition.
  EXPECT_EQ(fo::Composition_Text(1), "#composition C62 H46 N14 (cell content !)");

  std::string t = "x,y,z";
  // The text behaves as a field of 48 characters: 7 are used after the replacement and 41 blanks
  // fill the rest.
  fo::Replace_All_Text(t, 48, ",", "  ");
  EXPECT_EQ(t, "x  y  z" + std::string(41, ' '));
  t = std::string(46, 'a') + ",b,c";
  fo::Replace_All_Text(t, 48, ",", "  ");
  // Two blanks for the first comma already reach 48 characters, so the letters behind it are cut
  // off.
  EXPECT_EQ(t, std::string(46, 'a') + "  ");

  // Eight operators of a centric group, in both files; the reflection file
  // of the pattern's own name.
  Phase_Of("P n m a", {{"Fe1", 1, 0.1f, 0.25f, 0.2f, 0.5f, 4}});
  qd::Dim.NPATT = 2;
  ASSERT_TRUE(fo::Write_Superflip_Input(2));
  ASSERT_TRUE(fo::Write_Edma_Input(2));
  const std::vector<std::string> spf = Lines(Bytes("abc.spf")), edma = Lines(Bytes("edma.input"));
  // The constant part counts one operator line; the other seven of the eight operators make the 7.
  ASSERT_EQ(spf.size(), 46u + 7);
  ASSERT_EQ(edma.size(), 21u + 7);
  EXPECT_EQ(spf[2], "title  Exports of phase 1");
  EXPECT_EQ(spf[15], "cell     8.4820    5.3980    6.9590   90.0000   90.0000   90.0000");
  EXPECT_EQ(spf[17], "# Space group  P n m a");
  EXPECT_EQ(spf[20], "x  y  z" + std::string(41, ' '));
  EXPECT_EQ(spf[28], "endsymmetry");
  EXPECT_EQ(spf[40], "composition   Fe4");
  // With two patterns the reflection file carries the pattern number, although the input files
  // themselves do not.
  EXPECT_EQ(spf[51], "fbegin  abc_2.fou");
  EXPECT_EQ(spf.back(), "endf");
  EXPECT_EQ(edma[9], "composition   Fe4");
  EXPECT_EQ(edma[19], "x  y  z" + std::string(41, ' '));
  EXPECT_EQ(edma.back(), "endsymmetry");
}

TEST_F(Map_Exports_Test, VdfFileOfTheDistanceCalculation) {
  // A positive value keeps a blank where a negative one has its sign, so the columns line up. A
  // value too long for its column is written in full and still followed by one blank.
  EXPECT_EQ(fo::Vdf_Atom_Line("Pb1bis", "PB", {" 0.18800(12)", " 0.25000", "-0.1234567890123(45)", " 1"}),
            "Atom Pb1bis PB   0.18800(12)   0.25000      -0.1234567890123(45) 1");
  // A four-character species and a negative coordinate stay apart.
  EXPECT_EQ(fo::Vdf_Atom_Line("O1", "O-2", {"-0.5"}), "Atom O1     O-2 -0.5");
  EXPECT_EQ(fo::Vdf_Atom_Line("O1", "FE+3", {"-0.5"}), "Atom O1     FE+3 -0.5");
  Phase_Of("P n m a", {{"Fe1", 1, 0.1f, 0.25f, 0.2f, 0.5f, 4}});
  qd::Phase(1).Phase_Name = "Iron phase";
  qd::Phase(1).Jdi = 4;
  qd::Phase(1).Max_Dst_Dist = 3.2f;
  qd::Phase(1).Max_Dst_Ang = 2.8f;
  qd::Phase(1).Bvs_Tolerance = 20.0f;
  qd::Phase(1).Bvs_Word = "BVS";
  qd::Phase(1).N_Cations = 1;
  qd::Phase(1).Cation_Names[0] = "FE+3";
  // Spc points into the list of ions, so the Atom line must show FE+3 and not the scattering
  // symbol FE.
  qd::Atom(1).Spc = 1;
  std::vector<std::string> v = fo::Vdf_Lines(1);
  EXPECT_EQ(v[1], "Title  VDF-file generated from Quandrel for phase: Iron phase");
  EXPECT_EQ(v[3], "Cell   8.48200 5.39800 6.95900 90.00000 90.00000 90.00000");
  EXPECT_EQ(v[5], "SpGR  P n m a");
  EXPECT_EQ(v[8], "Atom Fe1    FE+3 0.10000       0.25000       0.20000       0.50000       0.50000");
  // Jdi 4 asks for bond valences without a distance table.
  EXPECT_FALSE(Has(v, "DISTANCE "));
  EXPECT_EQ(v.back(), "TOL   20.0000");
  EXPECT_EQ(v[v.size() - 2], "DMAX   3.2000  2.8000");
  // A group without a symbol is given by its operators; Jdi 3 asks for
  // distances and restraints.
  qd::Phase(1).Spg_Symbol = "";
  qd::Phase(1).Jdi = 3;
  v = fo::Vdf_Lines(1);
  EXPECT_EQ(v[5], "Symm  x,y,z");
  // Clearing the symbol leaves the built group in place, and its 8 operators are written instead.
  EXPECT_EQ(std::count_if(v.begin(), v.end(), [](const std::string& l) { return l.rfind("Symm  ", 0) == 0; }),
            8);
  EXPECT_TRUE(Has(v, "DISTANCE "));
  EXPECT_TRUE(Has(v, "RESTRAINTS "));
  EXPECT_EQ(fo::Distance_Base_Name(12), "abc_12");
}

// The PbSO4 phase's inputs as committed; cctbx builds the group of P n m a
// from their operators and the same cell content
// (tools/final_output/map_inputs_readback.py).
TEST_F(Map_Exports_Test, PbSO4InputsAgreeWithCctbx) {
  Phase_Of("P n m a", {{"Pb", 1, 0.188f, 0.25f, 0.167f, 0.5f, 4},
                       {"S", 1, 0.063f, 0.25f, 0.684f, 0.5f, 4},
                       {"O1", 2, 0.908f, 0.25f, 0.595f, 0.5f, 4},
                       {"O2", 2, 0.194f, 0.25f, 0.543f, 0.5f, 4},
                       {"O3", 2, 0.081f, 0.027f, 0.809f, 1.0f, 8}});
  // Species 1 and 3 are renamed to PB and S after Phase_Of has set the default symbols, and the S
  // atom is moved to species 3 below. Without that move it would be counted as Pb.
  for (int32_t p = 1; p <= 2; ++p) {
    qd::Scatt(p, 1).Scat_Symbol = "PB";
    qd::Scatt(p, 3).Scat_Symbol = "S";
  }
  qd::Atom_Species(2, 1, 1) = 3;
  qd::Pcr.File_Names[0] = "pbso4";
  ASSERT_TRUE(fo::Write_Superflip_Input(1));
  ASSERT_TRUE(fo::Write_Edma_Input(1));
  const struct {
    const char* written;
    const char* fixture;
  } files[] = {{"pbso4.spf", "superflip_pbso4.spf"}, {"edma.input", "edma_pbso4.input"}};
  for (const auto& f : files) {
    const std::string path = Data_Path(f.fixture);
    // With this variable set the committed file is overwritten first, and the comparison after it
    // then reads back what was just written. It tests something only when the variable is unset.
    if (std::getenv("QS_WRITE_FIXTURES") != nullptr)
      std::ofstream(path, std::ios::binary) << Bytes(f.written);
    EXPECT_EQ(Bytes(f.written), Bytes(path)) << f.fixture;
  }
  // Eight general positions give 0.5 x 8 = 4 for Pb and for S, and (0.5 + 0.5 + 1.0) x 8 = 16 for
  // the three O sites.
  EXPECT_EQ(fo::Composition_Text(1), "composition   Pb4  S4  O16");
  std::ifstream in(Data_Path("map_inputs_readback.txt"));
  ASSERT_TRUE(in.good());
  int files_read = 0;
  std::map<std::string, int> content;
  for (std::string line; std::getline(in, line);) {
    std::istringstream l(line);
    std::string what, name;
    l >> what;
    if (what == "file") {
      // The counts start at zero, so a truncated line fails the checks instead of passing.
      int ops = 0, same = 0;
      l >> name >> ops >> same;
      EXPECT_EQ(ops, 8) << line;
      EXPECT_EQ(same, 1) << line;
      ++files_read;
    } else if (what == "content") {
      int count = 0;
      while (l >> name >> count) content[name] = count;
    }
  }
  // This catches a readback file without its file lines, for which the checks in the loop would
  // never run.
  EXPECT_EQ(files_read, 2);
  EXPECT_EQ(content, (std::map<std::string, int>{{"Pb", 4}, {"S", 4}, {"O", 16}}));
}

// Distances and bond-valence sums of the PbSO4 phase: the VDF file as
// committed, read back and listed; cctbx's pair tables give the same
// neighbours and distances, and the sums of the listed parameters over them
// (tools/final_output/distances_bvs_readback.py).
TEST_F(Map_Exports_Test, DistancesAndBondValenceSumsAgreeWithCctbx) {
  Phase_Of("P n m a", {{"Pb", 1, 0.188f, 0.25f, 0.167f, 0.5f, 4},
                       {"S", 1, 0.063f, 0.25f, 0.684f, 0.5f, 4},
                       {"O1", 2, 0.908f, 0.25f, 0.595f, 0.5f, 4},
                       {"O2", 2, 0.194f, 0.25f, 0.543f, 0.5f, 4},
                       {"O3", 2, 0.081f, 0.027f, 0.809f, 1.0f, 8}});
  qd::Phase_Control& pc = qd::Phase(1);
  pc.Phase_Name = "PbSO4";
  pc.Jdi = 3;
  pc.Max_Dst_Dist = 3.2f;
  pc.Max_Dst_Ang = 3.0f;
  pc.Bvs_Word = "BVS";
  pc.Bvs_Tolerance = 20.0f;
  pc.N_Cations = 2;
  pc.N_Anions = 1;
  pc.Cation_Names[0] = "PB+2";
  pc.Cation_Names[1] = "S+6";
  pc.Anion_Names[0] = "O-2";
  // The ion numbers run through the cations first and go on with the anions: 1 is PB+2, 2 is S+6
  // and 3 is O-2, shared by the three oxygen atoms.
  const int32_t spc[5] = {1, 2, 3, 3, 3};
  for (int32_t a = 1; a <= 5; ++a) qd::Atom(a).Spc = spc[a - 1];
  qd::Pcr.JCIL = -1;
  ASSERT_TRUE(fo::Calc_Distances_BVS(1));
  const std::string path = Data_Path("distances_pbso4.vdf");
  if (std::getenv("QS_WRITE_FIXTURES") != nullptr)
    std::ofstream(path, std::ios::binary) << Bytes("abc_1.vdf");
  EXPECT_EQ(Bytes("abc_1.vdf"), Bytes(path));
  for (const char* f : {"abc_1.dis", "abc_1_dis.cif", "VDLO_Restraints_1.tpcr", "abc_1_sum.bvs"})
    EXPECT_TRUE(fs::exists(f)) << f;

  // The listed neighbours: "  i  j  k  (Pb   )-( O1   ): 2.60890 ..."
  std::map<std::pair<std::string, std::string>, std::vector<double>> listed, expected;
  // The pattern captures the two labels without their padding and the distance after the colon; a
  // line of another form is skipped.
  const std::regex row(R"(^\s+\d+\s+\d+\s+\d+\s+\(\s*(\S+)\s*\)-\(\s*(\S+)\s*\):\s*([0-9.]+))");
  for (const std::string& l : Lines(Bytes("abc_1.dis"))) {
    std::smatch m;
    if (std::regex_search(l, m, row)) listed[{m[1], m[2]}].push_back(std::stod(m[3]));
  }
  std::map<std::string, double> sums, expected_sums;
  for (const std::string& l : Lines(Bytes("abc_1_sum.bvs"))) {
    std::istringstream w(l);
    std::string label;
    double coord = 0.0;
    // Headings and text are skipped because a row needs a label followed by a number.
    if (!(w >> label >> coord) || label == "Atom") continue;
    const std::size_t open = l.rfind('(');
    if (open == std::string::npos) continue;
    // The sum is the number directly before the last bracket, without its deviation: from a field
    // such as 2.013(25) the text between the blank and the bracket is 2.013.
    const std::size_t start = l.find_last_of(' ', open - 1);
    sums[label] = std::stod(l.substr(start + 1, open - start - 1));
  }
  for (const std::string& l : Lines(Bytes(Data_Path("distances_bvs_readback.txt")))) {
    std::istringstream w(l);
    std::string what, a, b;
    w >> what;
    if (what == "dist") {
      w >> a >> b;
      // A dist line holds two labels and then as many distances as there are neighbours.
      for (double d; w >> d;) expected[{a, b}].push_back(d);
    } else if (what == "bvs") {
      double v = 0.0;
      w >> a >> v;
      expected_sums[a] = v;
    }
  }
  ASSERT_EQ(expected.size(), listed.size());
  for (auto& [key, ds] : listed) {
    // The listed distances alone are sorted, so the readback file has to give its own in ascending
    // order.
    std::sort(ds.begin(), ds.end());
    // A pair absent from the readback is created empty by expected[key] and fails here, before the
    // loop below could index past its end.
    ASSERT_EQ(ds.size(), expected[key].size()) << key.first << "-" << key.second;
    for (std::size_t k = 0; k < ds.size(); ++k)
      EXPECT_NEAR(ds[k], expected[key][k], 1e-4) << key.first << "-" << key.second;
  }
  ASSERT_EQ(sums.size(), 5u);
  // A label missing from the listing would be created with 0 and fail against its expected sum.
  for (const auto& [label, v] : expected_sums) EXPECT_NEAR(sums[label], v, 1e-3) << label;

  // Jdi 4: the bond valences alone, no table of distances and no restraints.
  fs::remove("VDLO_Restraints_1.tpcr");
  pc.Jdi = 4;
  ASSERT_TRUE(fo::Calc_Distances_BVS(1));
  EXPECT_FALSE(fs::exists("VDLO_Restraints_1.tpcr"));
  const std::string dis = Bytes("abc_1.dis");
  EXPECT_EQ(dis.find("Distances less than"), std::string::npos);
  EXPECT_NE(dis.find("Bond-valence and coordination of atom: Pb"), std::string::npos);
}

}  // namespace
