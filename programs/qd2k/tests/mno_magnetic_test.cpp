// qd2k on the MnO example (examples/mno_magnetic, written by
// tools/qd2k/mno_magnetic_pattern.py from cctbx nuclear structure factors
// and magnetic interaction vectors summed over the magnetic supercell): a
// pattern calculation gives the script's pattern; refined from a moment of
// 3.5 instead of 4.6 Bohr magnetons, with the zero, background, scale and
// cell free, the exact pattern gives the moment back to 1e-3 and the noisy
// one lands within three standard deviations of the model. The magnetic
// structure-factor file and the magnetic reflection list of the run are
// compared with snapshots (laid out as their writer's formats say, checked
// by eye; the values are those of the calculation above). The same magnetic
// phase described in the cubic cell with its propagation vector gives the
// same pattern and, reflection by reflection, the supercell's list; so does
// the moment written as one basis function along [1,1,-2] with its
// coefficient, which refines back as the moment does; and so does the whole
// example written as one crystal+magnetic phase in its magnetic space group
// C_c2/c, or as one crystal+magnetic phase with its own operator and the
// propagation vector.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/records/testing/golden_listing.hpp"
#include "qd2k_job.hpp"

namespace fs = std::filesystem;

namespace {

using qd2k_job::Bytes;
using qd2k_job::Estimate;
using qd2k_job::Replace;

const fs::path Example = fs::path(QS_SOURCE_DIR) / "examples/mno_magnetic";
// Rx of the first Mn: the moment 4.6 along [1,1,-2] has Rx = 4.6 / sqrt(6).
const double Rx_Model = 4.6 / std::sqrt(6.0);

class MnO_Magnetic : public ::testing::Test {
 public:
  fs::path dir;
  std::string pcr;
  void SetUp() override {
    dir = qd2k_job::Fresh_Folder("qs-qd2k-mno-");
    for (const char* f : {"mno.dat", "mno_noisy.dat"}) fs::copy_file(Example / f, dir / f);
    pcr = Bytes(Example / "mno.pcr");
  }
  void TearDown() override {
    if (!HasFailure()) fs::remove_all(dir);
  }
  int Run(const std::string& control, const std::string& data) const {
    std::ofstream(dir / "mno.pcr", std::ios::binary) << control;
    return qd2k_job::Run(dir, "mno " + data);
  }
  // The pattern that a calculation (Job 3) of the control file gives is
  // the example's.
  void Expect_Calculated_Pattern(std::string control) const;
  // Refined from the start on the noisy pattern, every parameter of the
  // model lands within three standard deviations of it.
  void Expect_Noisy_Fit(const std::string& start, const std::map<std::string, double>& model) const {
    ASSERT_EQ(Run(start, "mno_noisy.dat"), 0) << Bytes(dir / "qd2k.screen");
    qd2k_job::Expect_Within_Three_Sigma(qd2k_job::Final_Parameters(dir / "mno.out"), model);
  }
  // The example's control file with every moment at 3.5 Bohr magnetons.
  std::string Moved_Start() const {
    std::string start = pcr;
    for (std::size_t at = start.find("1.877942"); at != std::string::npos; at = start.find("1.877942"))
      start.replace(at, 8, "1.428869");
    for (std::size_t at = start.find("3.755884"); at != std::string::npos; at = start.find("3.755884"))
      start.replace(at, 8, "2.857738");
    return start;
  }
};

// The calculated pattern of a control file against the example's data.
void Expect_Example_Pattern(const fs::path& dir) {
  const std::vector<std::pair<double, double>> want = qd2k_job::Data_Columns(dir / "mno.dat");
  double top = 0.0;
  for (const auto& [t, y] : want) top = std::max(top, y);
  const std::vector<double> got = qd2k_job::Calculated_Column(Bytes(dir / "mno.prf"));
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i)
    EXPECT_NEAR(got[i], want[i].second, 2e-5 * top) << "2theta = " << want[i].first;
}

void MnO_Magnetic::Expect_Calculated_Pattern(std::string control) const {
  Replace(control, "\n   1   5   ", "\n   3   5   ");
  ASSERT_EQ(Run(control, "mno.dat"), 0) << Bytes(dir / "qd2k.screen");
  Expect_Example_Pattern(dir);
}

const std::map<std::string, double> Model = {{"Zero_pat1", 0.0},
                                             {"Bck_0_pat1", 100.0},
                                             {"Scale_ph1_pat1", 400.0},
                                             {"Cell_A_ph1_pat1", 4.445},
                                             {"Rx_Mn1_ph2", Rx_Model}};

TEST_F(MnO_Magnetic, CalculationGivesTheScriptsPattern) {
  ASSERT_EQ(qd2k_job::Data_Columns(dir / "mno.dat").size(), 2001u);
  Expect_Calculated_Pattern(pcr);
  // The magnetic peak (1/2 1/2 1/2) at 27 degrees is there.
  EXPECT_GT(qd2k_job::Calculated_Column(Bytes(dir / "mno.prf"))[241], 1.0e5);
}

TEST_F(MnO_Magnetic, ExactPatternGivesTheMomentBack) {
  ASSERT_EQ(Run(Moved_Start(), "mno.dat"), 0) << Bytes(dir / "qd2k.screen");
  const std::map<std::string, Estimate> got = qd2k_job::Final_Parameters(dir / "mno.out");
  ASSERT_EQ(got.size(), Model.size());
  EXPECT_NEAR(got.at("Rx_Mn1_ph2").value, Rx_Model, 1e-3 * Rx_Model);
  EXPECT_NEAR(got.at("Scale_ph1_pat1").value, 400.0, 1e-3 * 400.0);
  EXPECT_NEAR(got.at("Cell_A_ph1_pat1").value, 4.445, 1e-4);
  EXPECT_NEAR(got.at("Bck_0_pat1").value, 100.0, 1e-3 * 100.0);
  EXPECT_NEAR(got.at("Zero_pat1").value, 0.0, 1e-4);
}

TEST_F(MnO_Magnetic, NoisyPatternLandsWithinThreeSigma) { Expect_Noisy_Fit(Moved_Start(), Model); }

TEST_F(MnO_Magnetic, MagneticStructureFactorFileAndReflectionList) {
  std::string calc = pcr;
  Replace(calc, "\n   1   5   2   0", "\n   3   5   2   0");
  Replace(calc, "\nMnO magnetic, the doubled cubic cell\n",
          "\nMnO magnetic, the doubled cubic cell\nCOMMANDS\nSAVE_MAG_STRF\nEND COMMANDS\n");
  ASSERT_EQ(Run(calc, "mno.dat"), 0) << Bytes(dir / "qd2k.screen");
  for (const char* f : {"mno_ph2.mstf", "mno2.hkl"}) {
    ASSERT_TRUE(fs::exists(dir / f)) << f;
    fixture::Expect_Golden_Listing(qd2k_job::Lines(Bytes(dir / f)),
                                   std::string(QS_TEST_DATA) + "/golden_" + f);
  }
}

TEST_F(MnO_Magnetic, FailedOpenOfTheMagneticStructureFactorFileIsReported) {
  std::string calc = pcr;
  Replace(calc, "\n   1   5   2   0", "\n   3   5   2   0");
  Replace(calc, "\nMnO magnetic, the doubled cubic cell\n",
          "\nMnO magnetic, the doubled cubic cell\nCOMMANDS\nSAVE_MAG_STRF\nEND COMMANDS\n");
  fs::create_directory(dir / "mno_ph2.mstf");  // in the way of the file
  EXPECT_NE(Run(calc, "mno.dat"), 0);
  EXPECT_NE(Bytes(dir / "qd2k.screen").find(" => Error opening file: mno_ph2.mstf"), std::string::npos)
      << Bytes(dir / "qd2k.screen");
}

// One line of a magnetic reflection list: multiplicity, calculated F2 and
// spacing; with propagation vectors the list has the vector number and Q
// columns, and satellites outside the pattern are marked.
struct Listed {
  int mult = 0;
  double f2 = 0.0, d = 0.0;
};

std::vector<Listed> Listed_Reflections(const std::vector<std::string>& lines, bool with_vectors) {
  std::vector<Listed> out;
  for (const std::string& l : lines) {
    if (l.find("Excluded") != std::string::npos) continue;
    std::istringstream in(l);
    int h = 0, k = 0, m = 0, n = 0;
    Listed r;
    double f2obs = 0.0, q[3] = {};
    if (!(in >> h >> k >> m)) continue;
    if (with_vectors && !(in >> n)) continue;
    if (!(in >> r.mult >> f2obs >> r.f2)) continue;
    if (with_vectors && !(in >> q[0] >> q[1] >> q[2])) continue;
    if (!(in >> r.d)) continue;
    out.push_back(r);
  }
  std::sort(out.begin(), out.end(),
            [](const Listed& a, const Listed& b) { return a.d != b.d ? a.d > b.d : a.f2 > b.f2; });
  return out;
}

TEST_F(MnO_Magnetic, PropagationVectorGivesTheSupercellReflections) {
  Expect_Calculated_Pattern(Bytes(fs::path(QS_TEST_DATA) / "mno_k_description.pcr"));
  // Per reflection: the cell of edge 2a holds 8 cells, its magnetic F2 is 64
  // times that of the satellite H + k; every -H + k satellite is its own.
  const std::vector<Listed> super = Listed_Reflections(
      qd2k_job::Lines(Bytes(fs::path(QS_TEST_DATA) / "golden_mno2.hkl")), false);
  const std::vector<Listed> sat = Listed_Reflections(qd2k_job::Lines(Bytes(dir / "mno2.hkl")), true);
  ASSERT_EQ(sat.size(), super.size()) << Bytes(dir / "mno2.hkl");
  for (std::size_t i = 0; i < sat.size(); ++i) {
    EXPECT_NEAR(sat[i].d, super[i].d, 1e-5) << i;
    EXPECT_EQ(sat[i].mult, super[i].mult) << "d = " << super[i].d;
    EXPECT_NEAR(64.0 * sat[i].f2, super[i].f2, 2e-3 * super[i].f2 + 0.1) << "d = " << super[i].d;
  }
}

TEST_F(MnO_Magnetic, BasisFunctionGivesThePatternAndTheMomentBack) {
  const std::string basis = Bytes(fs::path(QS_TEST_DATA) / "mno_basis.pcr");
  Expect_Calculated_Pattern(basis);
  std::string start = basis;
  Replace(start, "1.00000  1.877942", "1.00000  1.428869");
  ASSERT_EQ(Run(start, "mno.dat"), 0) << Bytes(dir / "qd2k.screen");
  const std::map<std::string, Estimate> got = qd2k_job::Final_Parameters(dir / "mno.out");
  ASSERT_TRUE(got.count("C1_Mn1_ph2")) << Bytes(dir / "mno.out");
  EXPECT_NEAR(got.at("C1_Mn1_ph2").value, Rx_Model, 1e-3 * Rx_Model);
  EXPECT_NEAR(got.at("Scale_ph1_pat1").value, 400.0, 1e-3 * 400.0);
}

// The nuclear and the magnetic phase as one crystal+magnetic phase given by
// its Shubnikov group (tools/qd2k/mno_shubnikov_phase.py, from spglib's
// magnetic dataset of the example's order): Mn and O in the monoclinic cell
// of C_c2/c with the moment along -a give the example's pattern, and the
// moment refines back from 3.5 to 4.6 Bohr magnetons with the scale, zero
// and background.
TEST_F(MnO_Magnetic, ShubnikovPhaseGivesThePatternAndTheMomentBack) {
  const std::string shubnikov = Bytes(fs::path(QS_TEST_DATA) / "mno_shubnikov.pcr");
  Expect_Calculated_Pattern(shubnikov);
  std::string start = shubnikov;
  Replace(start, "   -4.600000    0.000000", "   -3.500000    0.000000");
  ASSERT_EQ(Run(start, "mno.dat"), 0) << Bytes(dir / "qd2k.screen");
  const std::map<std::string, Estimate> got = qd2k_job::Final_Parameters(dir / "mno.out");
  ASSERT_TRUE(got.count("Rx_Mn_ph1")) << Bytes(dir / "mno.out");
  EXPECT_NEAR(got.at("Rx_Mn_ph1").value, -4.6, 1e-3 * 4.6);
  EXPECT_NEAR(got.at("Scale_ph1_pat1").value, 400.0, 1e-3 * 400.0);
  EXPECT_NEAR(got.at("Bck_0_pat1").value, 100.0, 1e-3 * 100.0);
  EXPECT_NEAR(got.at("Zero_pat1").value, 0.0, 1e-4);
}

// The nuclear and the magnetic phase as one crystal+magnetic phase whose
// moment is given by the identity with its magnetic matrix and the
// propagation vector (Mn and O in the cubic cell, the nuclear reflections
// from the crystal kernel, the satellites from the operator kernel): the
// example's pattern; from 3.5 Bohr magnetons the exact pattern gives the
// moment back, the noisy one lands within three standard deviations, and
// the listing lists both atoms and the moment of Mn alone. So do the
// moment given as a basis function and the moment in spherical form.
class MnO_Jbt10 : public MnO_Magnetic {
 public:
  std::string model;
  void SetUp() override {
    MnO_Magnetic::SetUp();
    model = Bytes(fs::path(QS_TEST_DATA) / "mno_jbt10.pcr");
  }
  std::string Moved() const {
    std::string start = model;
    Replace(start, "    1.877942    1.877942   -3.755884", "    1.428869    1.428869   -2.857738");
    return start;
  }
};

const std::map<std::string, double> Jbt10_Model = {{"Zero_pat1", 0.0},
                                                   {"Bck_0_pat1", 100.0},
                                                   {"Scale_ph1_pat1", 400.0},
                                                   {"Cell_A_ph1_pat1", 4.445},
                                                   {"Rx_Mn_ph1", Rx_Model}};

TEST_F(MnO_Jbt10, CalculationGivesTheExamplesPattern) { Expect_Calculated_Pattern(model); }

TEST_F(MnO_Jbt10, ExactPatternGivesTheMomentBackAndListsIt) {
  ASSERT_EQ(Run(Moved(), "mno.dat"), 0) << Bytes(dir / "qd2k.screen");
  const std::map<std::string, Estimate> got = qd2k_job::Final_Parameters(dir / "mno.out");
  ASSERT_EQ(got.size(), Jbt10_Model.size()) << Bytes(dir / "mno.out");
  EXPECT_NEAR(got.at("Rx_Mn_ph1").value, Rx_Model, 1e-3 * Rx_Model);
  EXPECT_NEAR(got.at("Scale_ph1_pat1").value, 400.0, 1e-3 * 400.0);
  EXPECT_NEAR(got.at("Cell_A_ph1_pat1").value, 4.445, 1e-4);
  EXPECT_NEAR(got.at("Bck_0_pat1").value, 100.0, 1e-3 * 100.0);
  const std::vector<std::string> sum = qd2k_job::Lines(Bytes(dir / "mno.sum"));
  auto starting = [&](const std::string& text) {
    return std::count_if(sum.begin(), sum.end(), [&](const std::string& l) { return l.rfind(text, 0) == 0; });
  };
  EXPECT_EQ(starting(" ==> ATOM PARAMETERS:"), 1);
  EXPECT_EQ(starting(" ==> MAGNETIC MOMENT PARAMETERS:"), 1);
  EXPECT_EQ(starting(" Mn "), 2);  // its atom line and its moment line
  EXPECT_EQ(starting(" O  "), 1);
  // The moment line: Mx = My = -Mz / 2 and |M| = 4.6.
  for (const std::string& l : sum)
    if (l.rfind(" Mn       ", 0) == 0 && l.find(" 4.6") != std::string::npos) {
      EXPECT_NE(l.find("  1.878("), std::string::npos) << l;
      EXPECT_NE(l.find(" -3.756("), std::string::npos) << l;
    }
  // The rewritten control file runs again from where the run ended.
  Expect_Calculated_Pattern(Bytes(dir / "mno.pcr"));
}

TEST_F(MnO_Jbt10, NoisyPatternLandsWithinThreeSigma) { Expect_Noisy_Fit(Moved(), Jbt10_Model); }

// The same phase with the moment in the other forms its atom line takes,
// as one basis function along [1,1,-2] (Isy -2) and in spherical form
// (Jbt -10: modulus, phi 45, theta 144.7356 degrees): the pattern, and the
// refined quantity back from 3.5 Bohr magnetons.
TEST_F(MnO_Jbt10, OtherMomentFormsGiveThePatternAndTheMomentBack) {
  struct Form {
    std::vector<std::pair<std::string, std::string>> edits;
    std::string start, moved, name;
    double value;
  };
  const std::string moment = "    1.877942    1.877942   -3.755884",
                    codes = "        51.00     51.00    -52.00";
  const std::vector<Form> forms = {
      {{{"10   0  -1   0   0", "10   0  -2   0   0"},
        {"!Nsym Cen Laue MagMat\n   1   1   1   1\n!\nSYMM  x,y,z\nMSYM  u,v,w,0.0\n",
         "! Nsym   Cen  Laue Ireps N_Bas\n     1     1     1     1     1\n"
         "! Real(0)-Imaginary(1) indicator for Ci\n  0\n!\nSYMM x,y,z\nBASR  1 1 -2\n"},
        {moment, "    1.877942    0.000000    0.000000"}},
       "    1.877942    0.000000",
       "    1.428869    0.000000",
       "C1_Mn_ph1",
       Rx_Model},
      {{{"10   0  -1   0   0", "-10   0  -1   0   0"}, {moment, "    4.600000   45.000000  144.735610"}},
       "    4.600000   45.000000",
       "    3.500000   45.000000",
       "Rmom_Mn_ph1",
       4.6}};
  for (const Form& f : forms) {
    SCOPED_TRACE(f.name);
    std::string control = model;
    for (const auto& [from, to] : f.edits) Replace(control, from, to);
    Replace(control, codes, "        51.00      0.00      0.00");
    Expect_Calculated_Pattern(control);
    Replace(control, f.start, f.moved);
    ASSERT_EQ(Run(control, "mno.dat"), 0) << Bytes(dir / "qd2k.screen");
    const std::map<std::string, Estimate> got = qd2k_job::Final_Parameters(dir / "mno.out");
    ASSERT_TRUE(got.count(f.name)) << Bytes(dir / "mno.out");
    EXPECT_NEAR(got.at(f.name).value, f.value, 1e-3 * f.value);
    EXPECT_NEAR(got.at("Scale_ph1_pat1").value, 400.0, 1e-3 * 400.0);
  }
}

// The joint kernel takes each atom's nuclear part from its chemical
// species: an object atom in such a phase is refused at set-up, named (on
// X-rays: on neutrons the magnetic species of the object is not found).
TEST_F(MnO_Magnetic, ShubnikovPhaseRefusesAnObjectAtom) {
  std::string s = Bytes(fs::path(QS_TEST_DATA) / "mno_shubnikov.pcr");
  Replace(s, "\n   1   5   1   0", "\n   0   5   1   0");
  Replace(s, "\nO      O         0  0", "\nO      SPHS      0  0");
  EXPECT_NE(Run(s, "mno.dat"), 0);
  EXPECT_NE(Bytes(dir / "qd2k.screen").find(" Atom O of phase 1: the crystal+magnetic structure factor"),
            std::string::npos)
      << Bytes(dir / "qd2k.screen");
}

}  // namespace
