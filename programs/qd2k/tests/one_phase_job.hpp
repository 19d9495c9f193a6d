#pragma once
// A control file of one phase on one constant-wavelength pattern (Cu K-alpha
// 1 or neutrons of the same wavelength, 10-100 degrees 2theta in steps of
// 0.02, pseudo-Voigt peaks), written by the tests from a few fields: the
// group, the cell with the parameter numbers of its constants, the atom
// lines. The background (parameter 1) and the scale (parameter 2) are
// refined with the cell. Beside it, the data files of the pattern: a flat
// stand-in for a calculation and a calculated profile written as counts.
#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace one_phase_job {

namespace fs = std::filesystem;

using Six = std::array<double, 6>;

inline constexpr int Points = 4501;

struct Atom {
  std::string label, type;
  double x = 0, y = 0, z = 0;
  double occ = 1;  // the share of the general position
};

struct Phase {
  std::string symbol;
  Six cell{};
  // The parameter number of each constant: 0 fixed; a number shared by
  // constants that the crystal system ties.
  std::array<int, 6> number{};
  std::vector<Atom> atoms;
  int job = 0;  // 0 X-rays, 1 neutrons, 2 and 3 their calculations
  int hkl = 0;  // the Hkl output flag
  int rpa = 0;  // the Rpa output flag (-1: the structure CIF)
  int fou = 0;  // the Fou output flag (2: the SHELX file)
  int cycles = 30;
  std::string data = "obs.dat";
  // Given, the phase is given by these operators (Isy -1) with a centre at
  // the origin (Cen 2) and this Laue class instead of by its symbol, which
  // then names the lattice only.
  std::vector<std::string> operators;
  int laue = 0;
};

inline std::string Control(const Phase& c) {
  int count = 2;
  for (int n : c.number) count = std::max(count, n);
  char line[256];
  std::string cells, codes, atoms;
  for (std::size_t i = 0; i < 6; ++i) {
    std::snprintf(line, sizeof line, "%11.6f", c.cell[i]);
    cells += line;
    std::snprintf(line, sizeof line, "%11.5f", c.number[i] == 0 ? 0.0 : 10.0 * c.number[i] + 1.0);
    codes += line;
  }
  for (const Atom& a : c.atoms) {
    std::snprintf(line, sizeof line, "%-6s %-6s %8.5f %8.5f %8.5f  0.50000 %9.7f   0   0   0    0\n",
                  a.label.c_str(), a.type.c_str(), a.x, a.y, a.z, a.occ);
    atoms += line;
    atoms += "                  0.00     0.00     0.00     0.00      0.00\n";
  }
  const bool neutrons = c.job == 1 || c.job == 3;
  std::string out =
      "COMM one phase\n"
      "NPATT      1       1 <- Flags for patterns (1:refined, 0: excluded)\n"
      "W_PAT   1.000\n"
      "!Nph Dum Ias Nre Cry Opt Aut\n"
      "   1   0   0   0   0   0   0\n"
      "!Job Npr Nba Nex Nsc Nor Iwg Ilo Res Ste Uni Cor Anm Int\n";
  std::snprintf(line, sizeof line, "%4d   5   0   0   0   0   0   0   0   0   0   0   0   0  !-> Patt#: 1\n",
                c.job);
  out += line;
  out += "!\n!File names of data(patterns) files\n" + c.data +
         "\n!\n"
         "!Mat Pcr NLI Rpa Sym Sho\n";
  std::snprintf(line, sizeof line, "   0   1   0%4d   0   0\n", c.rpa);
  out += line;
  out += "!Ipr Ppl Ioc Ls1 Ls2 Ls3 Prf Ins Hkl Fou Ana\n";
  std::snprintf(line, sizeof line, "   0   0   1   0   0   0   3   0%4d%4d   0  !-> Patt#: 1\n", c.hkl,
                c.fou);
  out += line;
  out +=
      "!\n"
      "! Lambda1  Lambda2    Ratio    Bkpos    Wdt    Cthm     muR   AsyLim   Rpolarz  2nd-muR -> Patt# 1\n"
      " 1.540560 1.540560  0.00000   70.000  8.0000  0.0000  0.0000   30.00    0.0000  0.0000\n"
      "!\n"
      "!NCY  Eps  R_at  R_an  R_pr  R_gl\n";
  std::snprintf(line, sizeof line, "%3d  0.10  1.00  1.00  1.00  1.00\n", c.cycles);
  out += line;
  out +=
      "!     Thmin       Step       Thmax    PSD    Sent0  -> Patt#: 1\n"
      "    10.0000   0.020000   100.0000   0.000   0.000\n"
      "!\n";
  std::snprintf(line, sizeof line, "%8d    !Number of refined parameters\n", count);
  out += line;
  out +=
      "!\n"
      "!  Zero    Code    SyCos    Code   SySin    Code  Lambda     Code MORE ->Patt# 1\n"
      "  0.00000    0.0  0.00000    0.0  0.00000    0.0 1.540560    0.00   0\n"
      "!   Background coefficients/codes  for Pattern#  1  (Polynomial of 6th degree)\n"
      "     100.000       0.000       0.000       0.000       0.000       0.000\n"
      "       11.00        0.00        0.00        0.00        0.00        0.00\n"
      "!-------------------------------------------------------------------------------\n"
      "!  Data for PHASE number:   1  ==> Current R_Bragg for Pattern#  1:     0.00\n"
      "!-------------------------------------------------------------------------------\n"
      "Phase\n"
      "!\n"
      "!Nat Dis Ang Jbt Isy Str Furth        ATZ     Nvk More\n";
  const bool by_operators = !c.operators.empty();
  std::snprintf(line, sizeof line, "%4zu   0   0   0%4d   0   0          0.0000   0   0\n", c.atoms.size(),
                by_operators ? -1 : 0);
  out += line;
  std::string symmetry;
  if (by_operators) {
    char counts[64];
    std::snprintf(counts, sizeof counts, "%4zu   2%4d   0\n", c.operators.size(), c.laue);
    symmetry = std::string("!Nsym Cen Laue MagMat\n") + counts;
    for (const std::string& o : c.operators) symmetry += "SYMM  " + o + "\n";
  }
  std::snprintf(line, sizeof line, "%-25s", c.symbol.c_str());
  out += std::string(
             "!Contributions (0/1) of this phase to the  1 patterns\n"
             " 1\n"
             "!Irf Npr Jtyp  Nsp_Ref Ph_Shift for Pattern#  1\n") +
         (neutrons ? "   0   5    1      0      0\n" : "   0   5    0      0      0\n") +
         "! Pr1    Pr2    Pr3   Brind.   Rmua   Rmub   Rmuc     for Pattern#  1\n"
         "  0.000  0.000  1.000  1.000  0.000  0.000  0.000\n"
         "!\n"
         "!\n" +
         line + "<--Space group symbol\n" + symmetry +
         "!Atom   Typ       X        Y        Z     Biso       Occ     In Fin N_t Spc /Codes\n" + atoms +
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
  return out;
}

// The counts y (one per point of the pattern) as the data file name in dir.
inline void Write_Data(const fs::path& dir, const std::string& name, const std::vector<double>& y) {
  std::ofstream out(dir / name);
  out << "10.000 0.020 100.00 " << name << "\n";
  char field[32];
  for (std::size_t i = 0; i < y.size(); ++i) {
    std::snprintf(field, sizeof field, " %10.2f", y[i]);
    out << field << (i % 10 == 9 ? "\n" : "");
  }
  out << "\n";
}

// A flat pattern of 100 counts, the data file of a calculation.
inline void Write_Flat_Data(const fs::path& dir, const std::string& name) {
  Write_Data(dir, name, std::vector<double>(Points, 100.0));
}

}  // namespace one_phase_job
