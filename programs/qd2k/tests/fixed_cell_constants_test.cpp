// A cell constant whose code is 0 never moves: an X-ray pattern calculated
// from a small model of each cell kind is refined from a start whose
// refined constants are put off (lengths 0.1 % longer, angles 0.05 degree
// larger). The fixed constants come back as written, with no standard
// deviation in the summary; the refined ones come back to the model.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "qd2k_job.hpp"

namespace fs = std::filesystem;

namespace {

using qd2k_job::Bytes;
using qd2k_job::Lines;

using Six = std::array<double, 6>;

struct Cell_Case {
  const char* name;
  const char* symbol;
  Six cell;
  // The parameter number of each constant: 0 fixed; a number shared by
  // constants that the crystal system ties.
  std::array<int, 6> number;
};

// A two-atom model in the group, Cu K-alpha 1, 10-100 degrees 2theta; the
// background and the scale are refined (numbers 1, 2) with the cell.
std::string Control(const Cell_Case& c, const Six& cell, int job, const std::string& data) {
  int count = 2;
  for (int n : c.number) count = std::max(count, n);
  char line[256];
  std::string cells, codes;
  for (int i = 0; i < 6; ++i) {
    std::snprintf(line, sizeof line, "%11.6f", cell[static_cast<std::size_t>(i)]);
    cells += line;
    const int n = c.number[static_cast<std::size_t>(i)];
    std::snprintf(line, sizeof line, "%11.5f", n == 0 ? 0.0 : 10.0 * n + 1.0);
    codes += line;
  }
  std::snprintf(line, sizeof line, "%-25s", c.symbol);
  return std::string("COMM fixed cell constants\n"
                     "NPATT      1       1 <- Flags for patterns (1:refined, 0: excluded)\n"
                     "W_PAT   1.000\n"
                     "!Nph Dum Ias Nre Cry Opt Aut\n"
                     "   1   0   0   0   0   0   0\n"
                     "!Job Npr Nba Nex Nsc Nor Iwg Ilo Res Ste Uni Cor Anm Int\n") +
         "   " + std::to_string(job) +
         "   5   0   0   0   0   0   0   0   0   0   0   0   0  !-> Patt#: 1\n"
         "!\n"
         "!File names of data(patterns) files\n" +
         data +
         "\n!\n"
         "!Mat Pcr NLI Rpa Sym Sho\n"
         "   0   1   0   0   0   0\n"
         "!Ipr Ppl Ioc Ls1 Ls2 Ls3 Prf Ins Hkl Fou Ana\n"
         "   0   0   1   0   0   0   3   0   0   0   0  !-> Patt#: 1\n"
         "!\n"
         "! Lambda1  Lambda2    Ratio    Bkpos    Wdt    Cthm     muR   AsyLim   Rpolarz  2nd-muR -> Patt# 1\n"
         " 1.540560 1.540560  0.00000   70.000  8.0000  0.0000  0.0000   30.00    0.0000  0.0000\n"
         "!\n"
         "!NCY  Eps  R_at  R_an  R_pr  R_gl\n"
         " 30  0.10  1.00  1.00  1.00  1.00\n"
         "!     Thmin       Step       Thmax    PSD    Sent0  -> Patt#: 1\n"
         "    10.0000   0.020000   100.0000   0.000   0.000\n"
         "!\n"
         "       " +
         std::to_string(count) +
         "    !Number of refined parameters\n"
         "!\n"
         "!  Zero    Code    SyCos    Code   SySin    Code  Lambda     Code MORE ->Patt# 1\n"
         "  0.00000    0.0  0.00000    0.0  0.00000    0.0 1.540560    0.00   0\n"
         "!   Background coefficients/codes  for Pattern#  1  (Polynomial of 6th degree)\n"
         "     100.000       0.000       0.000       0.000       0.000       0.000\n"
         "       11.00        0.00        0.00        0.00        0.00        0.00\n"
         "!-------------------------------------------------------------------------------\n"
         "!  Data for PHASE number:   1  ==> Current R_Bragg for Pattern#  1:     0.00\n"
         "!-------------------------------------------------------------------------------\n"
         "Cell\n"
         "!\n"
         "!Nat Dis Ang Jbt Isy Str Furth        ATZ     Nvk More\n"
         "   2   0   0   0   0   0   0          0.0000   0   0\n"
         "!Contributions (0/1) of this phase to the  1 patterns\n"
         " 1\n"
         "!Irf Npr Jtyp  Nsp_Ref Ph_Shift for Pattern#  1\n"
         "   0   5    0      0      0\n"
         "! Pr1    Pr2    Pr3   Brind.   Rmua   Rmub   Rmuc     for Pattern#  1\n"
         "  0.000  0.000  1.000  1.000  0.000  0.000  0.000\n"
         "!\n"
         "!\n" +
         line +
         "<--Space group symbol\n"
         "!Atom   Typ       X        Y        Z     Biso       Occ     In Fin N_t Spc /Codes\n"
         "Fe     FE      0.12000  0.21000  0.31000  0.50000   1.00000   0   0   0    0\n"
         "                  0.00     0.00     0.00     0.00      0.00\n"
         "O      O       0.34000  0.43000  0.07000  0.80000   1.00000   0   0   0    0\n"
         "                  0.00     0.00     0.00     0.00      0.00\n"
         "!-------> Profile Parameters for Pattern #  1\n"
         "!  Scale        Shape1      Bov      Str1      Str2      Str3   Strain-Model\n"
         "  0.0100       0.50000   0.00000   0.00000   0.00000   0.00000       0\n"
         "    21.00000     0.000     0.000     0.000     0.000     0.000\n"
         "!       U         V          W           X          Y        GauSiz   LorSiz Size-Model\n"
         "   0.010000  -0.010000   0.010000   0.000000   0.000000   0.000000   0.000000    0\n"
         "      0.000      0.000      0.000      0.000      0.000      0.000      0.000\n"
         "!     a          b         c        alpha      beta       gamma      #Cell Info\n" +
         cells + "\n" + codes +
         "\n"
         "!  Pref1    Pref2      Asy1     Asy2     Asy3     Asy4\n"
         "  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000\n"
         "     0.00     0.00     0.00     0.00     0.00     0.00\n";
}

// The six numbers of the line after the cell header of a control file.
Six Cell_Of(const std::string& pcr) {
  const std::vector<std::string> lines = Lines(pcr);
  Six v{NAN, NAN, NAN, NAN, NAN, NAN};
  for (std::size_t i = 0; i + 1 < lines.size(); ++i)
    if (lines[i].rfind("!     a ", 0) == 0) {
      std::istringstream w(lines[i + 1]);
      for (double& x : v) w >> x;
      break;
    }
  return v;
}

// The standard deviations of the cell block of the summary.
Six Summary_Sigmas(const std::string& sum) {
  const std::vector<std::string> lines = Lines(sum);
  Six v{NAN, NAN, NAN, NAN, NAN, NAN};
  for (std::size_t i = 0; i + 6 < lines.size(); ++i)
    if (lines[i] == " => Cell parameters      :") {
      for (std::size_t k = 0; k < 6; ++k) {
        std::istringstream w(lines[i + 1 + k]);
        double value;
        w >> value >> v[k];
      }
      break;
    }
  return v;
}

void PrintTo(const Cell_Case& c, std::ostream* os) { *os << c.name; }

class Fixed_Cell_Constants : public ::testing::TestWithParam<Cell_Case> {};

TEST_P(Fixed_Cell_Constants, StayAsGivenWhileTheOthersRefine) {
  const Cell_Case& c = GetParam();
  const fs::path dir = qd2k_job::Fresh_Folder("qs-qd2k-fixed-cell-");
  // The model's pattern: a calculation on a flat stand-in for the data.
  {
    std::ofstream flat(dir / "flat.dat");
    flat << "10.000 0.020 100.00 flat\n";
    for (int i = 0; i < 4501; ++i) flat << " 100.00" << (i % 10 == 9 ? "\n" : "");
    flat << "\n";
  }
  std::ofstream(dir / "calc.pcr") << Control(c, c.cell, 2, "flat.dat");
  ASSERT_EQ(qd2k_job::Run(dir, "calc"), 0) << Bytes(dir / "qd2k.screen");
  const std::vector<double> y = qd2k_job::Calculated_Column(Bytes(dir / "calc.prf"));
  ASSERT_EQ(y.size(), 4501u);
  {
    std::ofstream obs(dir / "obs.dat");
    obs << "10.000 0.020 100.00 calculated\n";
    char field[32];
    for (std::size_t i = 0; i < y.size(); ++i) {
      std::snprintf(field, sizeof field, " %10.2f", y[i]);
      obs << field << (i % 10 == 9 ? "\n" : "");
    }
    obs << "\n";
  }
  Six start = c.cell;
  for (std::size_t i = 0; i < 6; ++i)
    if (c.number[i] != 0) start[i] = i < 3 ? start[i] * 1.001 : start[i] + 0.05;
  std::ofstream(dir / "fit.pcr") << Control(c, start, 0, "obs.dat");
  ASSERT_EQ(qd2k_job::Run(dir, "fit"), 0) << Bytes(dir / "qd2k.screen");
  const Six got = Cell_Of(Bytes(dir / "fit.pcr"));
  const Six sigma = Summary_Sigmas(Bytes(dir / "fit.sum"));
  for (std::size_t i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    if (c.number[i] == 0) {
      // As written: the control file keeps six decimals of the float.
      EXPECT_EQ(got[i], std::round(static_cast<float>(c.cell[i]) * 1e6) / 1e6);
      EXPECT_EQ(sigma[i], 0.0);
    } else {
      EXPECT_NEAR(got[i], c.cell[i], i < 3 ? 1e-5 * c.cell[i] : 2e-3);
    }
  }
  if (!HasFailure()) fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(
    CellKinds, Fixed_Cell_Constants,
    ::testing::Values(
        Cell_Case{"Triclinic_Angles", "P -1", {5.63, 6.209, 7.371, 84.3, 105.52, 97.1}, {3, 4, 5, 0, 0, 0}},
        Cell_Case{"Triclinic_Mixed", "P -1", {5.63, 6.209, 7.371, 84.3, 105.52, 97.1}, {0, 3, 0, 4, 0, 5}},
        Cell_Case{"Monoclinic_B", "P 1 21/c 1", {5.63, 6.209, 7.371, 90, 105.52, 90}, {3, 4, 5, 0, 0, 0}},
        Cell_Case{"Monoclinic_B_A_Fixed", "P 1 21/c 1", {5.63, 6.209, 7.371, 90, 105.52, 90}, {0, 3, 4, 0, 5, 0}},
        Cell_Case{"Monoclinic_C", "P 1 1 2/m", {5.63, 6.209, 7.371, 90, 90, 105.52}, {3, 4, 5, 0, 0, 0}},
        Cell_Case{"Monoclinic_A", "P 2/m 1 1", {5.63, 6.209, 7.371, 105.52, 90, 90}, {3, 4, 5, 0, 0, 0}},
        Cell_Case{"Hexagonal", "P 63/m", {5.63, 5.63, 7.371, 90, 90, 120}, {3, 3, 4, 0, 0, 0}}),
    [](const ::testing::TestParamInfo<Cell_Case>& p) { return std::string(p.param.name); });

}  // namespace
