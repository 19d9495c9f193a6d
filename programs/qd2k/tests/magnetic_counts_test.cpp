// What qd2k counts for magnetic phases, each against the run it must
// agree with:
// - the rows of a magnetic phase's reflection file: Mult x F2 of a row is
//   the intensity the listing gives its reflections (the MnO example), and
//   a generation in the phase's own Laue class or in P -1 lists one set of
//   rows (a ferromagnet in a rhombohedral cell, its moment along the
//   threefold axis);
// - a propagation vector equivalent to its -k given as Nvk -1: the -k adds
//   no reflection of its own, so that the pattern and the refinement are
//   those of Nvk 1 (tests/data/mno_basis.pcr on the example's data);
// - a phase in a centred magnetic space group (C2'/m', by its four
//   operators or two and the centre; MnO in C_c2/c with anti-centring
//   translations): its site multiplicities, ATZ and weight fractions are
//   those of the same atoms as a crystal phase (C 1 2/m 1; MnO in
//   F m -3 m, the same cell), and an ATZ typed on the flags line is kept.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "qd2k_job.hpp"

namespace fs = std::filesystem;

namespace {

using qd2k_job::Bytes;
using qd2k_job::Replace;

const fs::path Example = fs::path(QS_SOURCE_DIR) / "examples/mno_magnetic";

class Magnetic_Counts : public ::testing::Test {
 public:
  fs::path dir;
  void SetUp() override {
    dir = qd2k_job::Fresh_Folder("qs-qd2k-magcounts-");
    fs::copy_file(Example / "mno.dat", dir / "mno.dat");
  }
  void TearDown() override {
    if (!HasFailure()) fs::remove_all(dir);
  }
  // The control file as job.pcr run on the example's data; true when it ran.
  bool Run(const std::string& pcr) const {
    std::ofstream(dir / "job.pcr", std::ios::binary) << pcr;
    const int rc = qd2k_job::Run(dir, "job mno.dat");
    EXPECT_EQ(rc, 0) << Bytes(dir / "qd2k.screen");
    return rc == 0;
  }
  std::string File(const std::string& name) const { return Bytes(dir / name); }
};

// A row of a magnetic reflection file or of the listing's table: its
// spacing, multiplicity and F2 (calculated).
struct Row {
  double d = 0.0;
  int mult = 0;
  double f2 = 0.0;
};

// The rows of a reflection file without propagation vectors, h k l Mult
// F2(obs) F2(calc) d, but those outside the pattern (the listing has none).
std::vector<Row> File_Rows(const std::string& text) {
  std::vector<Row> out;
  for (const std::string& line : qd2k_job::Lines(text)) {
    if (line.find("Excluded from RF2") != std::string::npos) continue;
    std::istringstream in(line);
    int h = 0, k = 0, l = 0;
    double obs = 0.0;
    Row r;
    if (in >> h >> k >> l >> r.mult >> obs >> r.f2 >> r.d) out.push_back(r);
  }
  return out;
}

// The reflections of phase ph in the listing's final table: No Code H K L
// Mult Hw ETA 2theta Icalc Iobs Sigma F2 d CORR.
std::vector<Row> Listed_Rows(const std::string& out, int ph) {
  std::vector<Row> rows;
  bool in = false;
  for (const std::string& line : qd2k_job::Lines(out)) {
    if (line.find(" Phase No:") != std::string::npos && line.find("Pattern#") != std::string::npos) {
      in = line.find(" Phase No:" + std::string(ph < 10 ? "   " : "  ") + std::to_string(ph)) !=
           std::string::npos;
      continue;
    }
    if (!in) continue;
    if (line.find("BRAGG R-Factors") != std::string::npos) break;
    std::istringstream w(line);
    int no = 0, code = 0, h = 0, k = 0, l = 0;
    double hw = 0, eta = 0, tt = 0, icalc = 0, iobs = 0, sigma = 0;
    Row r;
    if (w >> no >> code >> h >> k >> l >> r.mult >> hw >> eta >> tt >> icalc >> iobs >> sigma >> r.f2 >> r.d)
      rows.push_back(r);
  }
  return rows;
}

// Per spacing (to 1e-4 A), the sum of Mult x F2 of the rows with F2 of
// 0.001 or more.
std::map<long, double> Intensity_By_Spacing(const std::vector<Row>& rows) {
  std::map<long, double> out;
  for (const Row& r : rows)
    if (r.f2 >= 0.001) out[std::lround(r.d * 1e4)] += r.mult * r.f2;
  return out;
}

TEST_F(Magnetic_Counts, ReflectionFileRowsCarryTheListedIntensity) {
  std::string pcr = Bytes(Example / "mno.pcr");
  Replace(pcr, "\n   1   5   2   0", "\n   3   5   2   0");
  ASSERT_TRUE(Run(pcr));
  const std::vector<Row> file = File_Rows(File("job2.hkl"));
  const std::map<long, double> listed = Intensity_By_Spacing(Listed_Rows(File("job.out"), 2));
  const std::map<long, double> written = Intensity_By_Spacing(file);
  ASSERT_EQ(file.size(), 10u);
  ASSERT_EQ(written.size(), listed.size());
  for (const auto& [d, i] : listed) {
    ASSERT_TRUE(written.count(d)) << d;
    EXPECT_NEAR(written.at(d), i, 1e-4 * i + 0.02) << "d = " << d * 1e-4;
  }
}

TEST_F(Magnetic_Counts, OneReflectionFileInTheLaueClassAndInPMinusOne) {
  const std::string pcr = Bytes(fs::path(QS_TEST_DATA) / "rhombohedral_magnet.pcr");
  std::vector<std::vector<Row>> runs;
  for (const char* symbol : {"R -3 m:R ", "P -1     "}) {
    SCOPED_TRACE(symbol);
    std::string p = pcr;
    Replace(p, "R -3 m:R                 <--Space", std::string(symbol) + "                <--Space");
    ASSERT_TRUE(Run(p));
    runs.push_back(File_Rows(File("job1.hkl")));
    const std::map<long, double> listed = Intensity_By_Spacing(Listed_Rows(File("job.out"), 1));
    const std::map<long, double> written = Intensity_By_Spacing(runs.back());
    ASSERT_EQ(written.size(), listed.size());
    for (const auto& [d, i] : listed) EXPECT_NEAR(written.at(d), i, 1e-4 * i + 0.01) << "d = " << d * 1e-4;
  }
  ASSERT_EQ(runs[1].size(), runs[0].size());
  ASSERT_GT(runs[0].size(), 8u);
  for (std::size_t i = 0; i < runs[0].size(); ++i) {
    EXPECT_EQ(runs[1][i].d, runs[0][i].d) << i;
    EXPECT_EQ(runs[1][i].mult, runs[0][i].mult) << i;
    EXPECT_EQ(runs[1][i].f2, runs[0][i].f2) << i;
  }
}

// The equivalent vectors of the face-centred cell (2k on its reciprocal
// lattice) given once (Nvk 1) and completed by their -k (Nvk -1).
TEST_F(Magnetic_Counts, AnEquivalentMinusKAddsNoReflection) {
  const std::string basis = Bytes(fs::path(QS_TEST_DATA) / "mno_basis.pcr");
  const std::string flags = "   1   0   0 0.0 0.0 1.0   1   0  -2   0   0          0.000   1   5   0";
  const std::string vector = "   0.5000000   0.5000000   0.5000000      Propagation Vector  1";
  for (const char* k : {"   0.5000000   0.5000000   0.5000000", "  -0.5000000   0.5000000   0.5000000",
                        "   1.0000000   0.0000000   0.0000000", "   0.5000000   0.5000000   1.5000000"}) {
    SCOPED_TRACE(k);
    std::vector<std::vector<double>> patterns;
    for (const char* nvk : {"   1", "  -1"}) {
      std::string p = basis;
      Replace(p, "\n   1   5   2   0", "\n   3   5   2   0");
      Replace(p, flags, flags.substr(0, flags.size() - 12) + nvk + "   5   0");
      Replace(p, vector, std::string(k) + "      Propagation Vector  1");
      ASSERT_TRUE(Run(p));
      patterns.push_back(qd2k_job::Calculated_Column(File("job.prf")));
    }
    ASSERT_EQ(patterns[1].size(), patterns[0].size());
    ASSERT_FALSE(patterns[0].empty());
    for (std::size_t i = 0; i < patterns[0].size(); ++i) EXPECT_EQ(patterns[1][i], patterns[0][i]) << i;
  }
  // Refined from a moment of 3.5 Bohr magnetons, Nvk -1 gives the moment
  // back as Nvk 1 does.
  std::string start = basis;
  Replace(start, flags, flags.substr(0, flags.size() - 12) + "  -1   5   0");
  Replace(start, "1.00000  1.877942", "1.00000  1.428869");
  ASSERT_TRUE(Run(start));
  const auto got = qd2k_job::Final_Parameters(dir / "job.out");
  ASSERT_TRUE(got.count("C1_Mn1_ph2")) << File("job.out");
  EXPECT_NEAR(got.at("C1_Mn1_ph2").value, 4.6 / std::sqrt(6.0), 1e-3);
}

// What the summary gives per phase: weight fraction and ATZ.
struct Phase_Sums {
  double fraction = 0.0, atz = 0.0;
};

std::vector<Phase_Sums> Summary(const std::string& sum) {
  std::vector<Phase_Sums> out;
  for (const std::string& line : qd2k_job::Lines(sum)) {
    if (const std::size_t at = line.find("Fract(%):"); at != std::string::npos)
      out.push_back({std::stod(line.substr(at + 9)), 0.0});
    if (const std::size_t at = line.find("ATZ:"); at != std::string::npos && !out.empty())
      out.back().atz = std::stod(line.substr(at + 4));
  }
  return out;
}

// The site multiplicities of the listing's initial parameters, phase after
// phase: the last field of each atom line.
std::vector<int> Site_Multiplicities(const std::string& out) {
  std::vector<int> m;
  const std::vector<std::string> lines = qd2k_job::Lines(out);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i] != " => Initial parameters ==>") continue;
    for (std::size_t j = i + 3; j < lines.size() && !lines[j].empty(); j += 2) {
      const std::vector<std::string> w = qd2k_job::Words(lines[j]);
      if (w.empty()) break;
      m.push_back(std::stoi(w.back()));
    }
  }
  return m;
}

// The magnetic phase of the mixture (its flags line to its profile lines)
// as a crystal phase of the same atoms in the matching space group.
std::string Crystal_Form(std::string pcr) {
  const std::size_t from = pcr.find("   3   0   0 0.0 0.0 1.0  10");
  const std::size_t to = pcr.find("!-------> Profile Parameters");
  pcr.replace(from, to - from,
              "   3   0   0 0.0 0.0 1.0   0   0   0   0   0          0.000   0   5   0\n"
              "!\n"
              "C 1 2/m 1                <--Space group symbol\n"
              "!Atom   Typ       X        Y        Z     Biso       Occ     In Fin N_t Spc /Codes\n"
              "Fe     FE      0.12000  0.23000  0.31000  0.50000   1.00000   0   0   0    0\n"
              "                  0.00     0.00     0.00     0.00      0.00\n"
              "O1     O       0.30000  0.00000  0.20000  0.60000   0.50000   0   0   0    0\n"
              "                  0.00     0.00     0.00     0.00      0.00\n"
              "O2     O       0.41000  0.27000  0.83000  0.60000   1.00000   0   0   0    0\n"
              "                  0.00     0.00     0.00     0.00      0.00\n");
  return pcr;
}

TEST_F(Magnetic_Counts, CentredMagneticGroupCountsAsItsCrystalPhase) {
  const std::string mixture = Bytes(fs::path(QS_TEST_DATA) / "c2m_magnetic_mixture.pcr");
  ASSERT_TRUE(Run(Crystal_Form(mixture)));
  const std::vector<Phase_Sums> want = Summary(File("job.sum"));
  const std::vector<int> want_mult = Site_Multiplicities(File("job.out"));
  ASSERT_EQ(want.size(), 2u);
  ASSERT_EQ(want_mult, (std::vector<int>{8, 4, 8, 4, 4}));
  std::string two_and_centre = mixture;
  Replace(two_and_centre, "     4     1     1     0\n", "     2     2     1     0\n");
  Replace(two_and_centre, "SYMM_3  -x,-y,-z,+1\nSYMM_4  x,-y,z,-1\n", "");
  for (const std::string& pcr : {mixture, two_and_centre}) {
    ASSERT_TRUE(Run(pcr));
    const std::vector<Phase_Sums> got = Summary(File("job.sum"));
    ASSERT_EQ(got.size(), 2u);
    for (std::size_t p = 0; p < 2; ++p) {
      EXPECT_EQ(got[p].atz, want[p].atz) << p;
      EXPECT_EQ(got[p].fraction, want[p].fraction) << p;
    }
    EXPECT_EQ(Site_Multiplicities(File("job.out")), want_mult);
  }
  // MnO in C_c2/c (two anti-centring translations) in the cell of the
  // cubic F m -3 m crystal phase of the example: four MnO either way.
  std::string crystal = Bytes(Example / "mno.pcr");
  Replace(crystal, "\n   1   5   2   0", "\n   3   5   2   0");
  ASSERT_TRUE(Run(crystal));
  const double cubic = Summary(File("job.sum")).at(0).atz;
  std::string group = Bytes(fs::path(QS_TEST_DATA) / "mno_shubnikov.pcr");
  Replace(group, "\n   1   5   1   0", "\n   3   5   1   0");
  ASSERT_TRUE(Run(group));
  EXPECT_NEAR(Summary(File("job.sum")).at(0).atz, cubic, 2e-3);
  EXPECT_EQ(Site_Multiplicities(File("job.out")), (std::vector<int>{4, 4}));
}

TEST_F(Magnetic_Counts, ATypedATZIsKeptForTheFractions) {
  std::string pcr = Bytes(fs::path(QS_TEST_DATA) / "c2m_magnetic_mixture.pcr");
  Replace(pcr, "  10   0   2   0   0          0.000", "  10   0   2   0   0        700.000");
  Replace(pcr, "   0   0   0   0   0          0.000", "   0   0   0   0   0        150.000");
  ASSERT_TRUE(Run(pcr));
  const std::vector<Phase_Sums> got = Summary(File("job.sum"));
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].atz, 700.0);
  EXPECT_EQ(got[1].atz, 150.0);
  // W = S V ATZ over the sum: scales 20 and 300, volumes 260.800 and 74.725.
  const double w1 = 20.0 * 260.8 * 700.0, w2 = 300.0 * 74.725 * 150.0;
  EXPECT_NEAR(got[0].fraction, 100.0 * w1 / (w1 + w2), 0.01);
  const std::string rewritten = File("job.pcr");
  EXPECT_NE(rewritten.find("  10   0   2   0   0        700.000"), std::string::npos) << rewritten;
  EXPECT_NE(rewritten.find("   0   0   0   0   0        150.000"), std::string::npos) << rewritten;
}

}  // namespace
