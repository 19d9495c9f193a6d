#!/usr/bin/python3
"""Two-pattern control files for the editor's deletion round trip, written
from the PbSO4 example (examples/pbso4/pbso4.pcr) for its neutron and X-ray
data (neutron.dat, xray.dat):

  programs/nkadix/tests/data/pbso4_two_phases.pcr  PbSO4 and a second phase,
      a copy of it with other displacement factors and half its scale,
      which shares its atom and profile parameters (the same codes);
  programs/nkadix/tests/data/pbso4_phase1.pcr, pbso4_phase2.pcr  each of
      the two phases alone.

On the X-ray pattern (the copper doublet) only the zero shift and the scale
of each phase refine. The codes are numbered as the refinement program
numbers them: pattern parameters first, then phase by phase, without gaps.

    /usr/bin/python3 tools/nkadix/make_two_phase_jobs.py
"""
import os

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SCRIPT = "tools/nkadix/make_two_phase_jobs.py"
OUT = os.path.join(ROOT, "programs/nkadix/tests/data")

ATOMS = [("Pb", "PB", 0.188, 0.25, 0.167, 1.4, 0.5, (81, 0, 91, 101, 0)),
         ("S", "S", 0.063, 0.25, 0.684, 0.4, 0.5, (111, 0, 121, 131, 0)),
         ("O1", "O", 0.908, 0.25, 0.595, 1.9, 0.5, (141, 0, 151, 161, 0)),
         ("O2", "O", 0.194, 0.25, 0.543, 1.4, 0.5, (171, 0, 181, 191, 0)),
         ("O3", "O", 0.081, 0.027, 0.809, 1.2, 1.0, (201, 211, 221, 231, 0))]


def pattern_lines(n):
    """The lines from the title to the phases, for n phases."""
    return f"""COMM PbSO4 on neutron and X-ray data, {n} phase(s) ({SCRIPT})
NPATT      2       1 1 <- Flags for patterns (1:refined, 0: excluded)
W_PAT   0.500 0.500
!Nph Dum Ias Nre Cry Opt Aut
   {n}   0   0   0   0   0   0
!Job Npr Nba Nex Nsc Nor Iwg Ilo Res Ste Uni Cor Anm Int
   1   5   0   0   0   0   0   0   0   0   0   0   0   0  !-> Patt#: 1
   0   5   0   0   0   0   0   0   0   0   0   0   0   0  !-> Patt#: 2
!
!File names of data(patterns) files
neutron.dat
xray.dat
!
!Mat Pcr NLI Rpa Sym Sho
   0   1   0   0   0   0
!Ipr Ppl Ioc Ls1 Ls2 Ls3 Prf Ins Hkl Fou Ana
   0   0   1   0   0   0   3   0   0   0   0  !-> Patt#: 1
   0   0   1   0   0   0   3   0   0   0   0  !-> Patt#: 2
!
! Lambda1  Lambda2    Ratio    Bkpos    Wdt    Cthm     muR   AsyLim   Rpolarz  2nd-muR -> Patt# 1
 1.909000 1.909000  0.00000   70.000  8.0000  0.0000  0.0000   30.00    0.0000  0.0000
!
! Lambda1  Lambda2    Ratio    Bkpos    Wdt    Cthm     muR   AsyLim   Rpolarz  2nd-muR -> Patt# 2
 1.540560 1.544390  0.50000   70.000  8.0000  0.8000  0.0000   30.00    0.0000  0.0000
!
!NCY  Eps  R_at  R_an  R_pr  R_gl
 10  0.10  1.00  1.00  1.00  1.00
!     Thmin       Step       Thmax    PSD    Sent0  -> Patt#: 1
    10.0000   0.050000   155.9500   0.000   0.000
!     Thmin       Step       Thmax    PSD    Sent0  -> Patt#: 2
    10.0000   0.025000   160.0000   0.000   0.000
!
!
      {32 + n}    !Number of refined parameters
!
!  Zero    Code    SyCos    Code   SySin    Code  Lambda     Code MORE ->Patt# 1
  0.00000   11.0  0.00000    0.0  0.00000    0.0 1.909000    0.00   0
!   Background coefficients/codes  for Pattern#  1  (Polynomial of 6th degree)
     200.000       0.000       0.000       0.000       0.000       0.000
       21.00       31.00       41.00       51.00       61.00       71.00
!
!  Zero    Code    SyCos    Code   SySin    Code  Lambda     Code MORE ->Patt# 2
  0.00000  321.0  0.00000    0.0  0.00000    0.0 1.540560    0.00   0
!   Background coefficients/codes  for Pattern#  2  (Polynomial of 6th degree)
     200.000       0.000       0.000       0.000       0.000       0.000
        0.00        0.00        0.00        0.00        0.00        0.00
"""


def phase_lines(number, name, b_shift, scale_factor, xray_scale_code):
    """The block of one phase: the PbSO4 model, its B raised by b_shift and
    its scales multiplied by scale_factor."""
    s = f"""!-------------------------------------------------------------------------------
!  Data for PHASE number:   {number}  ==> Current R_Bragg for Pattern#  1:     0.00
!  Data for PHASE number:   {number}  ==> Current R_Bragg for Pattern#  2:     0.00
!-------------------------------------------------------------------------------
{name}
!
!Nat Dis Ang Jbt Isy Str Furth        ATZ     Nvk More
   5   0   0   0   0   0   0          0.0000   0   0
!Contributions (0/1) of this phase to the  2 patterns
 1 1
"""
    for p in (1, 2):
        s += f"""!Irf Npr Jtyp  Nsp_Ref Ph_Shift for Pattern#  {p}
   0   5    1      0      0
! Pr1    Pr2    Pr3   Brind.   Rmua   Rmub   Rmuc     for Pattern#  {p}
  0.000  0.000  1.000  1.000  0.000  0.000  0.000
"""
    s += """!
!
P n m a                  <--Space group symbol
!Atom   Typ       X        Y        Z     Biso       Occ     In Fin N_t Spc /Codes
"""
    for label, typ, x, y, z, b, occ, codes in ATOMS:
        s += f"{label:<7}{typ:<4}{x:12.5f}{y:9.5f}{z:9.5f}{b + b_shift:9.5f}{occ:10.5f}   0   0   0    0\n"
        s += "            " + "".join(f"{c:9.2f}" for c in codes) + "\n"
    for p, scale, code in ((1, 1.5 * scale_factor, 241), (2, 0.05 * scale_factor, xray_scale_code)):
        neutron = p == 1
        s += f"""!-------> Profile Parameters for Pattern #  {p}
!  Scale        Shape1      Bov      Str1      Str2      Str3   Strain-Model
  {scale:.6f}     0.50000   0.00000   0.00000   0.00000   0.00000       0
   {code:9.5f}   {251.0 if neutron else 0.0:7.3f}     0.000     0.000     0.000     0.000
!       U         V          W           X          Y        GauSiz   LorSiz Size-Model
   0.150000  -0.400000   0.350000   0.000000   0.000000   0.000000   0.000000    0
    {"261.000    271.000    281.000" if neutron else "  0.000      0.000      0.000"}      0.000      0.000      0.000      0.000
!     a          b         c        alpha      beta       gamma      #Cell Info
   8.482000   5.398000   6.959000  90.000000  90.000000  90.000000
  {"291.00000  301.00000  311.00000" if neutron else "  0.00000    0.00000    0.00000"}    0.00000    0.00000    0.00000
!  Pref1    Pref2      Asy1     Asy2     Asy3     Asy4
  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000
     0.00     0.00     0.00     0.00     0.00     0.00
"""
    return s


def main():
    first = ("PbSO4", 0.0, 1.0)
    second = ("PbSO4 second", 0.3, 0.5)
    files = {
        "pbso4_two_phases.pcr": pattern_lines(2) + phase_lines(1, *first, 331) + phase_lines(2, *second, 341),
        "pbso4_phase1.pcr": pattern_lines(1) + phase_lines(1, *first, 331),
        "pbso4_phase2.pcr": pattern_lines(1) + phase_lines(1, *second, 331),
    }
    os.makedirs(OUT, exist_ok=True)
    for name, text in files.items():
        with open(os.path.join(OUT, name), "w") as f:
            f.write(text)


if __name__ == "__main__":
    main()
