// The configuration files of the global searches on a small state filled by
// hand: which files are written and in what order, the phase block around
// the atoms, the solution put on the atoms by the rule of several places,
// the magnetic-domain command lines, and the codes left in the state.
#include "qd/global_search/monte_carlo_files.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "qd/global_search/solutions.hpp"
#include "qd/run_state/arrays.hpp"
#include "qd/run_state/run_state.hpp"
#include "vdl/symmetry/builder.hpp"

namespace fs = std::filesystem;

namespace {

std::vector<std::string> File_Lines(const fs::path& p) {
  std::vector<std::string> lines;
  std::ifstream in(p);
  for (std::string s; std::getline(in, s);) lines.push_back(s);
  return lines;
}

class MonteCarloFiles : public ::testing::Test {
 protected:
  fs::path dir;

  void SetUp() override {
    using namespace qd;
    dir = fs::temp_directory_path() /
          ("qs-mc-files-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
           "-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    Fresh_Run_State();
    Dim.MaxPOINT = 10;
    Dim.MaxREFLX = 10;
    Dim.MaxPARAM = 20;
    Dim.MaxOVERL = 5;
    Dim.NPATT = 1;
    Allocate_Refinement_Arrays();
    for (int32_t p = 1; p <= Dim.MaxPARAM; ++p) {
      Arr.NUMPAR(p) = 0;
      for (int32_t j = 1; j <= Max_Solutions; ++j) Arr.SOLUC(p, j) = 0.0f;
    }
    Pcr.NPHASE = 1;
    Pcr.Codes_Decoded = true;
    Pcr.File_Names[0] = (dir / "job").string();
    Phase_Control& ph = Phase(1);
    ph.Phase_Name = "PbSO4";
    ph.Spg_Symbol = "P n m a";
    ph.Nat = 2;
    ph.More = 1;
    Phase_Pattern& pp = Phase_Pat(1, 1);
    pp.Irf = 4;
    pp.Jtyp = 1;
    pp.Pr3 = 1.0f;
    pp.Brind = 1.0f;
    Atom(1).Atom_Label = "Pb";
    Atom(1).Atom_Type = "PB";
    Atom(2).Atom_Label = "O1";
    Atom(2).Atom_Type = "O";
    // Parameter 1 has three places: Pb x (multiplier 1), O1 x (-1) and O1
    // z (2); parameter 2 one place, O1 y, of multiplier 12 (its packed
    // code 32.00 would unpack to parameter 3, multiplier 2).
    Place(1, 1, 1, 1.0f, 0.20f);
    Place(2, 1, 1, -1.0f, 0.80f);
    Place(2, 3, 1, 2.0f, 0.10f);
    Place(2, 2, 2, 12.0f, 0.25f);
    Pcr.NRELL = 2;
    Arr.ILI(1) = 1;
    Arr.ILI(2) = 2;
    Arr.NUMPAR(1) = Arr.NUMPAR(2) = 1;
  }

  // The solution list is left empty for the tests that follow.
  void TearDown() override {
    fs::remove_all(dir);
    qd::global_search::SOLCOST.fill(0.0f);
  }

  static void Place(int32_t a, int32_t k, int32_t p, float m, float v) {
    qd::Atom_Value(a, k) = v;
    qd::Atom_Param_No(a, k) = p;
    qd::Atom_Code(a, k) = m;
  }

  static void Store(int32_t j, float cost, float x1, float x2) {
    qd::global_search::SOLCOST[static_cast<std::size_t>(j - 1)] = cost;
    qd::Arr.SOLUC(1, j) = x1;
    qd::Arr.SOLUC(2, j) = x2;
  }
};

}  // namespace

// Nsolu 12 gives nine files, solution 9 first and solution 1 last: every
// file holds its own solution, each place moved by its multiplier times the
// change of X, and the atoms and X end at solution 1. The state's codes
// are those before the write.
TEST_F(MonteCarloFiles, NineFilesAtMostEachWithItsSolutionByTheRuleOfPlaces) {
  qd::Pcr.Nsolu = 12;
  for (int32_t j = 1; j <= 10; ++j)
    Store(j, 1.5f * static_cast<float>(j), 0.20f + 0.01f * j, 0.25f + 0.02f * j);
  std::vector<float> x = {0.20f, 0.25f};
  ASSERT_TRUE(qd::global_search::Write_MC_Configurations(1, x));
  EXPECT_FALSE(fs::exists(dir / "job.so10"));
  EXPECT_FALSE(fs::exists(dir / "job.so0"));
  for (int32_t j = 1; j <= 9; ++j) {
    SCOPED_TRACE(j);
    const std::vector<std::string> lines = File_Lines(dir / ("job.so" + std::to_string(j)));
    ASSERT_GE(lines.size(), 15u);
    std::ostringstream cost;
    cost.setf(std::ios::fixed);
    cost.precision(2);
    cost.width(8);
    cost << 1.5 * j;
    EXPECT_EQ(lines[1], "!  Data for PHASE number:   1  ==> Current R_Bragg: " + cost.str());
    // X(1) = 0.20 + 0.01 j: Pb x moves with it, O1 x against it, O1 z twice.
    const float d1 = 0.01f * static_cast<float>(j), d2 = 0.02f * static_cast<float>(j);
    char pb[80], o1[80];
    std::snprintf(pb, sizeof pb, "Pb     PB    %9.5f  0.00000  0.00000  0.00000  0.00000   0   0   0",
                  0.20 + d1);
    std::snprintf(o1, sizeof o1, "O1     O     %9.5f%9.5f%9.5f  0.00000  0.00000   0   0   0", 0.80 - d1,
                  0.25 + 12.0 * d2, 0.10 + 2.0 * d1);
    EXPECT_EQ(lines[lines.size() - 4], pb);
    EXPECT_EQ(lines[lines.size() - 2], o1);
    // The file can only show parameter 2 with multiplier 12 as 32.00.
    EXPECT_EQ(lines[lines.size() - 1],
              std::string(13, ' ') + "   -11.00    32.00    12.00     0.00     0.00");
  }
  EXPECT_NEAR(qd::Atom_Value(1, 1), 0.21f, 1e-6f);
  EXPECT_NEAR(qd::Atom_Value(2, 1), 0.79f, 1e-6f);
  EXPECT_NEAR(qd::Atom_Value(2, 3), 0.12f, 1e-6f);
  EXPECT_NEAR(qd::Atom_Value(2, 2), 0.49f, 1e-5f);
  EXPECT_NEAR(x[0], 0.21f, 1e-6f);
  EXPECT_NEAR(x[1], 0.27f, 1e-6f);
  EXPECT_EQ(qd::Atom_Param_No(2, 2), 2);
  EXPECT_EQ(qd::Atom_Code(2, 2), 12.0f);
  EXPECT_EQ(qd::Atom_Code(2, 1), -1.0f);
}

// The phase block around the atoms: name, flag lines (Irf written 0, the
// second flag line only with More), the space-group line; Nsolu 0 writes
// nothing and leaves the atoms.
TEST_F(MonteCarloFiles, PhaseBlockAndNoFileWithoutSolutions) {
  qd::Pcr.Nsolu = 1;
  Store(1, 0.25f, 0.2f, 0.25f);
  std::vector<float> x = {0.2f, 0.25f};
  ASSERT_TRUE(qd::global_search::Write_MC_Configurations(1, x));
  std::vector<std::string> lines = File_Lines(dir / "job.so1");
  const std::vector<std::string> head = {
      "!",
      "!  Data for PHASE number:   1  ==> Current R_Bragg:     0.25",
      "PbSO4" + std::string(159, ' '),
      "!",
      "!Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth     ATZ   Nvk Npr More",
      "   2   0   0 0.0 0.0 1.0   0   0   0   0   0        0.00   0   0   1",
      "!",
      "!Jvi Jdi Hel Sol Mom Ter  Brind   RMua    RMub    RMuc   Jtyp",
      "   0   0   0   0   0   0  1.0000  0.0000  0.0000  0.0000   1",
      "!",
      "P n m a                  <--Space group symbol",
      "!Atom   Typ       X        Y        Z     Biso      Occ     In Fin N_t  /Codes",
  };
  ASSERT_GE(lines.size(), head.size());
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(head.size())),
            head);
  qd::Phase(1).More = 0;
  ASSERT_TRUE(qd::global_search::Write_MC_Configurations(1, x));
  lines = File_Lines(dir / "job.so1");
  ASSERT_GE(lines.size(), 8u);
  EXPECT_EQ(lines[6], "!");
  EXPECT_EQ(lines[7], "P n m a                  <--Space group symbol");

  fs::remove(dir / "job.so1");
  qd::Pcr.Nsolu = 0;
  const float before = qd::Atom_Value(1, 1);
  Store(1, 0.25f, 0.9f, 0.9f);
  ASSERT_TRUE(qd::global_search::Write_MC_Configurations(1, x));
  EXPECT_FALSE(fs::exists(dir / "job.so1"));
  EXPECT_EQ(qd::Atom_Value(1, 1), before);
}

// Magnetic-domain command lines take the populations and codes of their
// domain after the colon (10 p + m, the multiplier with its sign); a line
// without a colon is copied and does not count; values that would run past
// 132 characters leave the line as it was.
TEST_F(MonteCarloFiles, DomainCommandLinesTakeTheirDomainValues) {
  qd::Phase_Control& ph = qd::Phase(1);
  ph.Dom_Set = 1;
  qd::Magnetic_Domain_Set& set = qd::MagDom(1);
  set = qd::Magnetic_Domain_Set{};
  set.N_Dom = 2;
  set.Dom_Pop[0] = {0.75f, 0.0f};
  set.Dom_Pop_Param[0] = {5, 0};
  set.Dom_Pop_Code[0] = {-1.0f, 0.0f};
  set.Dom_Pop[1] = {0.25f, 0.0f};
  const std::string far = "MAGDOM 3" + std::string(110, ' ') + "tail:";
  ph.N_Commands = 4;
  ph.Command_Lines[0] = "magdom 1 0 0 0 1 0 0 0 1 : 0.5 0.0";
  ph.Command_Lines[1] = "MAGDOM without values";
  ph.Command_Lines[2] = "MagDom -1 0 0 0 -1 0 0 0 1 : 0.5 0.0";
  ph.Command_Lines[3] = far;
  qd::Pcr.Nsolu = 1;
  Store(1, 1.0f, 0.2f, 0.25f);
  std::vector<float> x = {0.2f, 0.25f};
  ASSERT_TRUE(qd::global_search::Write_MC_Configurations(1, x));
  const std::vector<std::string> lines = File_Lines(dir / "job.so1");
  auto padded = [](std::string s) {
    s.resize(qd::Command_Length, ' ');
    return s;
  };
  const std::vector<std::string> expected = {"COMMANDS",
                                             padded("magdom 1 0 0 0 1 0 0 0 1 :   0.75000   49.00"),
                                             padded("MAGDOM without values"),
                                             padded("MagDom -1 0 0 0 -1 0 0 0 1 :   0.25000    0.00"),
                                             padded(far),
                                             "END COMMANDS"};
  ASSERT_GE(lines.size(), 10u);
  EXPECT_EQ(std::vector<std::string>(lines.begin() + 4, lines.begin() + 10), expected);
  EXPECT_EQ(ph.Command_Lines[0], "magdom 1 0 0 0 1 0 0 0 1 :   0.75000   49.00");
  EXPECT_EQ(ph.Command_Lines[3], far);
}

// A file that cannot be written is reported by name.
TEST_F(MonteCarloFiles, UnwritableFileIsReported) {
  qd::Pcr.Nsolu = 2;
  qd::Pcr.File_Names[0] = (dir / "missing" / "job").string();
  std::vector<float> x = {0.2f, 0.25f};
  std::string failed;
  EXPECT_FALSE(qd::global_search::Write_MC_Configurations(1, x, &failed));
  EXPECT_EQ(failed, (dir / "missing" / "job.so2").string());
}
