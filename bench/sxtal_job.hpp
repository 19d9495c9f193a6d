#pragma once
// The files of a single-crystal job that a benchmark writes itself: the
// control file of one phase on integrated intensities, and the head and
// records of its intensity file.
#include <cstdio>
#include <string>

namespace bench {

// The control file of one phase on the intensity file of the job, with the
// scale refined (code 11) beside the codes of the atom lines: the title,
// the number of refined parameters, the phase's name, number of atoms and
// space group, its atom lines and its cell (a, b, c, alpha, beta, gamma).
inline std::string Sxtal_Pcr(const std::string& title, int refined, const std::string& phase, int atoms,
                             const std::string& group, const std::string& atom_lines,
                             const double (&cell)[6]) {
  char nat[64], spg[64], cell_line[128];
  std::snprintf(nat, sizeof nat, "%4d", atoms);
  std::snprintf(spg, sizeof spg, "%-25s", group.c_str());
  std::snprintf(cell_line, sizeof cell_line, "%11.6f%11.6f%11.6f%11.6f%11.6f%11.6f\n", cell[0], cell[1],
                cell[2], cell[3], cell[4], cell[5]);
  return "COMM " + title +
         "\n"
         "!Job Npr Nph Nba Nex Nsc Nor Dum Iwg Ilo Ias Res Ste Nre Cry Uni Cor Opt Aut\n"
         "   1   0   1   0   0   0   0   0   0   0   0   0   0   0   1   0   0   0   1\n"
         "!\n"
         "!Ipr Ppl Ioc Mat Pcr Ls1 Ls2 Ls3 NLI Prf Ins Rpa Sym Hkl Fou Sho Ana\n"
         "   0   0   0   0   0   0   0   0   0   0   0   0   0   0   0   0   0\n"
         "!NCY  Eps  R_at  R_an  R_pr  R_gl\n"
         "  1  0.10  1.00  1.00  1.00  1.00      0.0000   0.000000     0.0000   0.000   0.000\n"
         "!\n"
         "      " +
         std::to_string(refined) +
         "    !Number of refined parameters\n"
         "!-------------------------------------------------------------------------------\n"
         "!  Data for PHASE number:   1  ==> Current R_Bragg for Pattern#  1:     0.00\n"
         "!-------------------------------------------------------------------------------\n" +
         phase +
         "\n"
         "!\n"
         "!Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth       ATZ    Nvk Npr More\n" +
         nat +
         "   0   0 0.0 0.0 1.0   0   4   0   0   0          0.000   0   0   0\n"
         "!\n" +
         spg +
         "<--Space group symbol\n"
         "!Atom   Typ       X        Y        Z     Biso       Occ     In Fin N_t Spc /Codes\n" +
         atom_lines +
         "!-------> Scale, Extinction and  Cell Parameters for Pattern #  1\n"
         "!   Sc1        Sc2         Sc3         Sc4         Sc5         Sc6\n"
         "      1.0000      0.0000      0.0000      0.0000      0.0000      0.0000\n"
         "       11.00        0.00        0.00        0.00        0.00        0.00\n"
         "! Ext1       Ext2       Ext3       Ext4       Ext5       Ext6       Ext7   Ext-Model\n"
         "     0.0000     0.0000     0.0000     0.0000     0.0000     0.0000     0.0000   0\n"
         "       0.00       0.00       0.00       0.00       0.00       0.00       0.00\n"
         "!     a          b         c        alpha      beta       gamma      #Cell Info\n" +
         cell_line +
         "    0.00000    0.00000    0.00000    0.00000    0.00000    0.00000\n"
         "! x-Lambda/2  +          Not yet used parameters\n"
         "     0.00000     0.00000     0.00000     0.00000     0.00000\n"
         "        0.00        0.00        0.00        0.00        0.00\n";
}

// The head of an intensity file (its title, the format of its records and
// a wavelength of 0.8 A) and one record (h k l, F2 and its sigma).
inline std::string Sxtal_Int_Head(const std::string& title) {
  return title + "\n(3i4,2f14.4,i4,3f8.4)\n  0.8000 0 0\n";
}
inline std::string Sxtal_Int_Record(int h, int k, int l, double f2, double sigma) {
  char line[128];
  std::snprintf(line, sizeof line, "%4d%4d%4d%14.4f%14.4f   1  0.0000  0.0000  0.0000\n", h, k, l, f2, sigma);
  return line;
}

}  // namespace bench
