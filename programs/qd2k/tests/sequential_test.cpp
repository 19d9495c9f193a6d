// qd2k seq on PbSO4 patterns whose cell grows with temperature, calculated
// by qd2k itself from the example's model (a neutron pattern calculation
// with the cell lengths scaled): the series refines one pattern after the
// other from the control file the run before rewrote, tracks the cells
// within three standard deviations, keeps the copies asked for and
// removes the listings and writes the calculated pattern file asked for;
// a name that leaves the working directory is refused.
#include <gtest/gtest.h>
#include <unistd.h>

#include <sys/wait.h>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "qd2k_job.hpp"

namespace fs = std::filesystem;

namespace {

using qd2k_job::Bytes;
using qd2k_job::Replace;

// The cell lengths of the example at step k of the series.
std::array<double, 3> Cell(int k) {
  const double f = 1.0 + 0.0008 * k;
  return {8.482 * f, 5.398 * f, 6.959 * f};
}

class Sequential : public ::testing::Test {
 public:
  fs::path dir;
  std::string pcr;
  void SetUp() override {
    dir = qd2k_job::Job_Folder("qs-qd2k-seq-", pcr);
    Replace(pcr, "   70.000  8.0000", "   70.000  4.0000");
  }
  void TearDown() override {
    if (!HasFailure()) fs::remove_all(dir);
  }
  int Run(const std::string& args) const { return qd2k_job::Run(dir, args); }
  // The pattern of the model with the cell of step k, in the example's
  // free format, under the name given.
  void Make_Pattern(int k, const std::string& name) const {
    std::string calc = pcr;
    Replace(calc, "\n   1   5   0   0", "\n   3   5   0   0");
    const auto c = Cell(k);
    char cell[64];
    std::snprintf(cell, sizeof cell, "%11.6f%11.6f%11.6f", c[0], c[1], c[2]);
    Replace(calc, "   8.482000   5.398000   6.959000", cell);
    std::ofstream(dir / "calc.pcr", std::ios::binary) << calc;
    ASSERT_EQ(Run("calc neutron.dat"), 0) << Bytes(dir / "qd2k.screen");
    std::ofstream out(dir / name);
    out << "10.000 0.050 155.95 PbSO4 step " << k << "\n";
    int n = 0;
    for (double cal : qd2k_job::Calculated_Column(Bytes(dir / "calc.prf"))) {
      char field[32];
      std::snprintf(field, sizeof field, " %10.2f", cal);
      out << field << (++n % 10 == 0 ? "\n" : "");
    }
    out << "\n";
  }
};

struct Estimate {
  double value = 0.0, sigma = 0.0;
};

// The refined cell lengths of every run of the sequential-results file.
std::vector<std::array<Estimate, 3>> Refined_Cells(const std::string& seq) {
  std::vector<std::array<Estimate, 3>> runs;
  std::istringstream in(seq);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("NEW_REFINEMENT", 0) == 0) runs.emplace_back();
    for (int m = 0; m < 3; ++m) {
      const std::string key = std::string("Cell_") + "ABC"[m] + "_";
      const auto at = line.find(key);
      if (at == std::string::npos || runs.empty()) continue;
      std::istringstream w(line.substr(line.find(' ', at)));
      w >> runs.back()[static_cast<std::size_t>(m)].value >> runs.back()[static_cast<std::size_t>(m)].sigma;
    }
  }
  return runs;
}

TEST_F(Sequential, TracksGrowingCells) {
  for (int k = 1; k <= 3; ++k) {
    char name[32];
    std::snprintf(name, sizeof name, "pbT%03d.dat", k);
    Make_Pattern(k, name);
  }
  std::ofstream(dir / "pbso4.pcr", std::ios::binary) << pcr;
  // Zero-filled names, PRF and DIS copies asked, no final prompt.
  ASSERT_EQ(Run("seq pbso4 pbT.dat 1 3 ynnyn n"), 0) << Bytes(dir / "qd2k.screen");
  const std::string screen = Bytes(dir / "qd2k.screen");
  EXPECT_NE(screen.find(" ## Quandrel processing pbT001.dat"), std::string::npos) << screen;
  EXPECT_NE(screen.find(" => Number of processed files:     3"), std::string::npos) << screen;
  EXPECT_NE(screen.find(" => Normal end...Details in pbso4.log file"), std::string::npos) << screen;
  for (int k = 1; k <= 3; ++k) {
    char name[32];
    std::snprintf(name, sizeof name, "pbT%03d.prf", k);
    EXPECT_TRUE(fs::exists(dir / name)) << name;
  }
  EXPECT_FALSE(fs::exists(dir / "pbT001_1.hkl"));
  EXPECT_FALSE(fs::exists(dir / "pbso4.out"));
  EXPECT_FALSE(fs::exists(dir / "pbso4.sum"));
  const std::string log = Bytes(dir / "pbso4.log");
  EXPECT_NE(log.find(" => Analysis of data files of code: pbT"), std::string::npos);
  EXPECT_NE(log.find(std::string(80, '-')), std::string::npos);
  const auto runs = Refined_Cells(Bytes(dir / "pbso4.seq"));
  ASSERT_EQ(runs.size(), 3u) << Bytes(dir / "pbso4.seq");
  for (int k = 1; k <= 3; ++k) {
    const auto truth = Cell(k);
    for (std::size_t m = 0; m < 3; ++m) {
      const Estimate& e = runs[static_cast<std::size_t>(k - 1)][m];
      EXPECT_GT(e.sigma, 0.0) << "run " << k << " axis " << m;
      EXPECT_NEAR(e.value, truth[m], 3.0 * e.sigma + 1e-5) << "run " << k << " axis " << m;
    }
  }
}

// The questions: a job code seq at the program's prompt, then the
// sequential questions; an empty data code takes the job code.
TEST_F(Sequential, QuestionForm) {
  std::ofstream(dir / "pb.pcr", std::ios::binary) << pcr;
  fs::copy_file(dir / "neutron.dat", dir / "pb1.dat");
  ASSERT_EQ(qd2k_job::Run(dir, "", "seq\npb\n\n1\n1\ny\n\nn\n\n\n"), 0) << Bytes(dir / "qd2k.screen");
  const std::string screen = Bytes(dir / "qd2k.screen");
  for (const char* prompt :
       {"  ==> Code of the starting *.pcr file (xx for xx.pcr): ",
        "  ==> Give the code of data files (yy for yynnn.dat,uxd,acq)  \n"
        "                               (<cr> =pb               ): ",
        "  ==> Number of the starting *.dat file: ", "  ==> Number of the     last *.dat file: ",
        "  ==> Do you want to save DIS files of each phase (<cr>=n)?: ", " ## Quandrel processing pb1.dat",
        " => Number of processed files:     1", " => Press <Enter> to close this session ...."})
    EXPECT_NE(screen.find(prompt), std::string::npos) << prompt << "\n" << screen;
  EXPECT_TRUE(fs::exists(dir / "pb1.prf"));
  EXPECT_FALSE(fs::exists(dir / "pb1_1.hkl"));
  EXPECT_NE(Bytes(dir / "pb.log").find(" => Analysis of data files of code: pb\n"), std::string::npos);
}

// A series of one pattern (the example's data) keeping the calculated
// pattern file: numpy loads the committed copy of the file
// (tools/final_output/calc_file_readback.py) to the run's calculated
// profile, point for point as the column profile file holds it.
TEST_F(Sequential, CalculatedPatternFileLoadsToTheProfile) {
  fs::copy_file(dir / "neutron.dat", dir / "pbT001.dat");
  // The ten cycles of the committed file.
  Replace(pcr, "\n 15  0.10", "\n 10  0.10");
  std::ofstream(dir / "pbso4.pcr", std::ios::binary) << pcr;
  ASSERT_EQ(Run("seq pbso4 pbT.dat 1 1 ynnny n"), 0) << Bytes(dir / "qd2k.screen");
  const fs::path committed = fs::path(QS_TEST_DATA) / "pbso4_seq.calc";
  if (std::getenv("QS_WRITE_FIXTURES") != nullptr)
    fs::copy_file(dir / "pbT001.calc", committed, fs::copy_options::overwrite_existing);
  EXPECT_EQ(Bytes(dir / "pbT001.calc"), Bytes(committed));
  const std::vector<double> ycal = qd2k_job::Calculated_Column(Bytes(dir / "pbT001.prf"));
  ASSERT_EQ(ycal.size(), 2920u);
  std::istringstream in(Bytes(fs::path(QS_TEST_DATA) / "pbso4_seq_calc_readback.txt"));
  int checked = 0;
  for (std::string line; std::getline(in, line);) {
    std::istringstream w(line);
    std::string tag;
    w >> tag;
    if (tag == "range") {
      double x1 = 0.0, step = 0.0, x2 = 0.0;
      std::size_t count = 0;
      w >> x1 >> step >> x2 >> count;
      EXPECT_NEAR(x1, 10.0, 1e-6);
      EXPECT_NEAR(step, 0.05, 1e-6);
      EXPECT_NEAR(x2, 155.95, 1e-4);
      EXPECT_EQ(count, ycal.size());
      ++checked;
    } else if (tag == "point") {
      // Every hundredth point: its number and the value numpy read.
      std::size_t i = 0;
      double y = 0.0;
      w >> i >> y;
      ASSERT_GE(i, 1u);
      ASSERT_LE(i, ycal.size());
      EXPECT_NEAR(y, ycal[i - 1], 0.0051) << i;
      ++checked;
    } else if (tag == "sum") {
      double total = 0.0, sum = 0.0;
      w >> total;
      for (double y : ycal) sum += y;
      EXPECT_NEAR(total, sum, 0.01 * static_cast<double>(ycal.size()));
      ++checked;
    }
  }
  EXPECT_EQ(checked, 2 + 30);
}

// The temperature of each run from the temperatures file (-temp), the job
// given with its extension: the sequential-results file holds each; a
// value that does not read stops the series, the log ending with the file,
// line and field and the screen naming the log.
TEST_F(Sequential, TemperaturesFromTheTemperaturesFile) {
  std::ofstream(dir / "pbso4.pcr", std::ios::binary) << pcr;
  for (const char* d : {"d001.dat", "d002.dat", "d003.dat"}) fs::copy_file(dir / "neutron.dat", dir / d);
  std::ofstream(dir / "temps.txt")
      << "d001.dat TSAMP 10.5\nd002.dat\tTSAMP\t20\n! d003 below\nd003.dat  TSAMP 30.5 K\n";
  ASSERT_EQ(Run("seq pbso4.pcr d 1 3 nnnnn n 0 -temp temps.txt"), 0) << Bytes(dir / "qd2k.screen");
  std::vector<std::string> parval;
  std::istringstream seq(Bytes(dir / "pbso4.seq"));
  for (std::string line; std::getline(seq, line);)
    if (line.rfind("PARVAL", 0) == 0) parval.push_back(qd2k_job::Words(line).at(2));
  EXPECT_EQ(parval, (std::vector<std::string>{"10.5000", "20.0000", "30.5000"}));
  std::ofstream(dir / "temps.txt") << "d001.dat TSAMP 10.5\nd002.dat TSAMP 20\nd003.dat TSAMP 30,5\n";
  EXPECT_EQ(Run("seq pbso4 d 1 3 nnnnn n 0 -temp temps.txt"), 1);
  EXPECT_NE(Bytes(dir / "qd2k.screen").find(" => The run stopped: the reason is written in pbso4.log"),
            std::string::npos)
      << Bytes(dir / "qd2k.screen");
  const std::string log = Bytes(dir / "pbso4.log");
  EXPECT_NE(log.find(" => temps.txt, line 3: TSAMP takes 1 value and the line holds more"), std::string::npos)
      << log;
}

TEST_F(Sequential, NameOutsideTheWorkingDirectoryIsRefused) {
  std::ofstream(dir / "pbso4.pcr", std::ios::binary) << pcr;
  ASSERT_EQ(Run("seq pbso4 ../d/x.dat 1 2 n n"), 1) << Bytes(dir / "qd2k.screen");
  EXPECT_NE(
      Bytes(dir / "qd2k.screen").find(" => The name ../d/x leaves the working directory: nothing is run"),
      std::string::npos)
      << Bytes(dir / "qd2k.screen");
  EXPECT_FALSE(fs::exists(dir / "pbso4.log"));
}

}  // namespace
