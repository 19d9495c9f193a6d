"""Constant-wavelength neutron patterns of MnF2 for the runs whose
refinement codes tie values of two phases or two patterns, or carry a
negative multiplier: rutile-type MnF2 (P 42/m n m, Mn at 0,0,0, F at
x,x,0), the nuclear F^2 from cctbx with the suite's scattering lengths, and
its antiferromagnetic order (the moment of Mn at 0,0,0 along +c, of Mn at
1/2,1/2,1/2 along -c) as a second phase: |M_perp|^2 of the two moments
summed with numpy (<j0> of Mn2+ from python3-periodictable, the factor
0.2695 of 10^-12 cm per Bohr magneton, the Mn Debye-Waller factor). Every
scattering vector of the sphere is its own peak: a pseudo-Voigt of FWHM H,
H^2 = U tan^2 + V tan + W, mixing Shape1, with the intensity
Scale F^2 / (2 sin^2 theta cos theta), at 2theta + Zero, on a flat
background.

Writes to programs/qd2k/tests/data/:
  mnf2_tied.dat, mnf2_tied_exact.dat   1.909 A, 10-150 degrees, Zero 0:
      the nuclear and magnetic patterns summed, with Poisson noise
      (seeded) and exact; X, Y, sigma columns (sigma the square root of
      the exact count);
  mnf2_tied.pcr   its control file at the model: the nuclear phase and
      the magnetic phase (Jbt 1, P -1, both Mn listed) at one cell, the
      cell codes 41 41 61 in both phases, one scale code for both, the
      moment refined as one parameter (+51 and -51 on Rz), Zero and the
      background refined;
  mnf2_zero1.dat, mnf2_zero2.dat   the nuclear pattern alone at 1.909 A
      with Zero +0.05 and at 1.594 A with Zero -0.05, exact;
  mnf2_zero.pcr   the two-pattern control file of the model, the Zeros
      refined by the codes 11.0 and -11.0 (one parameter, opposite
      values), the scales and the cell refined.

    /usr/bin/python3 tools/qd2k/tied_codes_patterns.py
"""
import math
import os
import sys

import numpy as np

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, ".."))
sys.path.insert(0, os.path.join(here, "..", "structure_factors"))
from fixture_header import header  # noqa: E402
from cw_data import lorentz, magnetic_phase_head, neutron_peaks, profile_block, pseudo_voigt_pattern, write_pattern  # noqa: E402,E501

import periodictable as pt  # noqa: E402
from cctbx import crystal  # noqa: E402

root = os.path.join(here, "..", "..")
out_dir = os.path.join(root, "programs", "qd2k", "tests", "data")

A, C = 4.8734, 3.3099
X_F = 0.3050
BISO_MN, BISO_F = 0.35, 0.55
MOMENT = 4.6
P_MAG = 0.26954200863838196
J0 = tuple(pt.elements.Mn.ion[2].magnetic_ff[2].j0)
SCALE, BACKGROUND = 20.0, 150.0
U, V, W, SHAPE1 = 0.20, -0.35, 0.25, 0.30
WDT = 8.0
T_MIN, STEP, T_MAX = 10.0, 0.05, 150.0
# The two patterns of the Zero case: wavelength, Zero, scale.
ZERO_PATTERNS = [(1.909, 0.05, 20.0), (1.594, -0.05, 15.0)]

LINE = header("tools/qd2k/tied_codes_patterns.py", ["python3-cctbx", "python3-numpy", "python3-periodictable"],
              comment="!")
CS = crystal.symmetry(unit_cell=(A, A, C, 90, 90, 90), space_group_symbol="P 42/m n m")
ATOMS = [("Mn", "MN", (0.0, 0.0, 0.0), BISO_MN), ("F", "F", (X_F, X_F, 0.0), BISO_F)]
MAGNETIC = [(np.array([0.0, 0.0, 0.0]), MOMENT), (np.array([0.5, 0.5, 0.5]), -MOMENT)]


def j0(s2):
    c = J0
    return c[0] * math.exp(-c[1] * s2) + c[2] * math.exp(-c[3] * s2) + c[4] * math.exp(-c[5] * s2) + c[6]


def magnetic_peaks(lam):
    """(2theta, |M_perp|^2) of every scattering vector of the sphere that
    the moments along c scatter (h + k + l odd, off the c axis)."""
    d_min = lam / (2.0 * math.sin(math.radians(0.5 * min(T_MAX + 10.0, 178.0))))
    hmax, lmax = int(A / d_min) + 1, int(C / d_min) + 1
    peaks = []
    for h in range(-hmax, hmax + 1):
        for k in range(-hmax, hmax + 1):
            for m in range(-lmax, lmax + 1):
                q = np.array([h / A, k / A, m / C])
                qn = float(np.linalg.norm(q))
                if qn == 0.0 or 1.0 / qn < d_min:
                    continue
                s2 = 0.25 * qn * qn
                p = P_MAG * math.exp(-BISO_MN * s2) * j0(s2)
                mz = sum(p * mu * np.exp(2j * math.pi * float(np.dot([h, k, m], r))) for r, mu in MAGNETIC)
                perp2 = abs(mz) ** 2 * (1.0 - (q[2] / qn) ** 2)
                if perp2 > 1.0e-12:
                    peaks.append((2.0 * math.degrees(math.asin(lam * qn / 2.0)), perp2))
    return peaks


def pattern(lam, zero, scale, with_magnetic):
    t = T_MIN + STEP * np.arange(int(round((T_MAX - T_MIN) / STEP)) + 1)
    peaks = neutron_peaks(CS, ATOMS, lam, T_MAX)
    if with_magnetic:
        peaks += magnetic_peaks(lam)
    exact = pseudo_voigt_pattern(t, [(pos + zero, scale * f2 * lorentz(pos)) for pos, f2 in peaks], BACKGROUND,
                                 U, V, W, SHAPE1, WDT)
    return t, exact, len(peaks)


def comments(lam, zero, scale, n, what):
    return [f"MnF2 P 42/m n m, a {A} c {C}, x(F) {X_F}, Biso Mn {BISO_MN} F {BISO_F}; {what}",
            f"neutrons {lam} A, Zero {zero}; U {U} V {V} W {W}; Shape1 {SHAPE1}; scale {scale}; Wdt {WDT}",
            f"{n} scattering vectors, background {BACKGROUND}",
            f"{int(round((T_MAX - T_MIN) / STEP)) + 1} points from {T_MIN} to {T_MAX} degrees"]


def profile_lines(scale, scale_code, cell_codes):
    return profile_block(scale, scale_code, SHAPE1, U, V, W, (A, A, C, 90.0, 90.0, 90.0), cell_code=cell_codes)


NUCLEAR_ATOMS = f"""P 42/m n m               <--Space group symbol
!Atom   Typ       X        Y        Z     Biso       Occ     In Fin N_t Spc /Codes
Mn     MN      0.00000  0.00000  0.00000  {BISO_MN:7.5f}   0.12500   0   0   0    0
                  0.00     0.00     0.00     0.00      0.00
F      F       {X_F:7.5f}  {X_F:7.5f}  0.00000  {BISO_F:7.5f}   0.25000   0   0   0    0
                  0.00     0.00     0.00     0.00      0.00
"""


def tied_control():
    magnetic_atoms = ""
    for i, (r, mu) in enumerate(MAGNETIC):
        code = 51.0 if mu > 0 else -51.0
        magnetic_atoms += (f"Mn{i + 1}    MMN2   1   0 {r[0]:7.5f} {r[1]:7.5f} {r[2]:7.5f} {BISO_MN:7.5f} 1.00000"
                           f"  0.000000  0.000000 {mu:9.6f}\n"
                           f"                  0.00    0.00    0.00    0.00     0.00     0.00     0.00 {code:6.2f}\n"
                           "    0.000   0.000   0.000   0.000   0.000   0.000  0.00000\n"
                           "     0.00    0.00    0.00    0.00    0.00    0.00     0.00\n")
    return f"""COMM MnF2 nuclear and magnetic phases at one cell, tied cell codes
{LINE}
! Files => DAT-file: mnf2_tied.dat,  PCR-file: mnf2_tied
!Job Npr Nph Nba Nex Nsc Nor Dum Iwg Ilo Ias Res Ste Nre Cry Uni Cor Opt Aut
   1   5   2   0   0   0   0   0   0   0   0   0   0   0   0   0   0   0   0
!
!Ipr Ppl Ioc Mat Pcr Ls1 Ls2 Ls3 NLI Prf Ins Rpa Sym Hkl Fou Sho Ana
   0   0   1   0   1   0   0   0   0   3  10   0   0   0   0   0   0
!
! Lambda1  Lambda2    Ratio    Bkpos    Wdt    Cthm     muR   AsyLim   Rpolarz  2nd-muR -> Patt# 1
 1.909000 1.909000  0.00000   70.000 {WDT:7.4f}  0.0000  0.0000    0.00    0.0000  0.0000
!
!NCY  Eps  R_at  R_an  R_pr  R_gl     Thmin       Step       Thmax    PSD    Sent0
 30  0.01  1.00  1.00  1.00  1.00   {T_MIN:9.4f}   {STEP:8.6f}  {T_MAX:9.4f}   0.000   0.000
!
       6    !Number of refined parameters
!
!  Zero    Code    SyCos    Code   SySin    Code  Lambda     Code MORE ->Patt# 1
  0.00000   11.0  0.00000    0.0  0.00000    0.0 1.909000    0.00   0
!   Background coefficients/codes  for Pattern#  1  (Polynomial of 6th degree)
     {BACKGROUND:7.3f}       0.000       0.000       0.000       0.000       0.000
       21.00        0.00        0.00        0.00        0.00        0.00
!-------------------------------------------------------------------------------
!  Data for PHASE number:   1
!-------------------------------------------------------------------------------
MnF2 nuclear
!
!Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth       ATZ    Nvk Npr More
   2   0   0 0.0 0.0 1.0   0   0   0   0   0          0.000   0   5   0
!
{NUCLEAR_ATOMS}{profile_lines(SCALE, 31.0, (41.0, 41.0, 61.0))}!-------------------------------------------------------------------------------
!  Data for PHASE number:   2
!-------------------------------------------------------------------------------
MnF2 magnetic
!
{magnetic_phase_head(2, "P -1")}{magnetic_atoms}{profile_lines(SCALE, 31.0, (41.0, 41.0, 61.0))}"""


def zero_control():
    n = len(ZERO_PATTERNS)
    rows = lambda text: "".join(f"{text}  !-> Patt#: {i + 1}\n" for i in range(n))  # noqa: E731
    lambdas = "".join(f"! Lambda1  Lambda2    Ratio    Bkpos    Wdt    Cthm     muR   AsyLim   Rpolarz  2nd-muR"
                      f" -> Patt# {i + 1}\n {lam:8.6f} {lam:8.6f}  0.00000   70.000 {WDT:7.4f}  0.0000  0.0000"
                      "    0.00    0.0000  0.0000\n" for i, (lam, _, _) in enumerate(ZERO_PATTERNS))
    ranges = "".join(f"!     Thmin       Step       Thmax    PSD    Sent0  -> Patt#: {i + 1}\n"
                     f"  {T_MIN:9.4f}   {STEP:8.6f}  {T_MAX:9.4f}   0.000   0.000\n" for i in range(n))
    zero_codes = [11.0, -11.0]
    patterns = "".join(f"!  Zero    Code    SyCos    Code   SySin    Code  Lambda     Code MORE ->Patt# {i + 1}\n"
                       f" {zero:8.5f} {zero_codes[i]:6.1f}  0.00000    0.0  0.00000    0.0 {lam:8.6f}    0.00   0\n"
                       f"!   Background coefficients/codes  for Pattern#  {i + 1}  (Polynomial of 6th degree)\n"
                       f"     {BACKGROUND:7.3f}       0.000       0.000       0.000       0.000       0.000\n"
                       "        0.00        0.00        0.00        0.00        0.00        0.00\n"
                       for i, (lam, zero, _) in enumerate(ZERO_PATTERNS))
    contributions = "".join("!Irf Npr Jtyp  Nsp_Ref Ph_Shift for Pattern#  {0}\n   0   5    1      0      0\n"
                            "! Pr1    Pr2    Pr3   Brind.   Rmua   Rmub   Rmuc     for Pattern#  {0}\n"
                            "  0.000  0.000  1.000  1.000  0.000  0.000  0.000\n".format(i + 1) for i in range(n))
    profiles = "".join(profile_lines(scale, 10.0 * (i + 2) + 1.0, (41.0, 41.0, 51.0)).replace(
        "Pattern #  1", f"Pattern #  {i + 1}") for i, (_, _, scale) in enumerate(ZERO_PATTERNS))
    return f"""COMM MnF2 nuclear, two neutron patterns whose Zeros one parameter ties with opposite signs
{LINE}
NPATT      {n}       {" ".join("1" for _ in range(n))} <- Flags for patterns (1:refined, 0: excluded)
W_PAT   {" ".join("1.000" for _ in range(n))}
!Nph Dum Ias Nre Cry Opt Aut
   1   0   0   0   0   0   0
!Job Npr Nba Nex Nsc Nor Iwg Ilo Res Ste Uni Cor Anm Int
{rows("   1   5   0   0   0   0   0   0   0   0   0   0   0   0")}!
!File names of data(patterns) files
{"".join(f"mnf2_zero{i + 1}.dat{chr(10)}" for i in range(n))}!
!Mat Pcr NLI Rpa Sym Sho
   0   1   0   0   0   0
!Ipr Ppl Ioc Ls1 Ls2 Ls3 Prf Ins Hkl Fou Ana
{rows("   0   0   1   0   0   0   3  10   0   0   0")}!
{lambdas}!
!NCY  Eps  R_at  R_an  R_pr  R_gl
 30  0.01  1.00  1.00  1.00  1.00
{ranges}!
       5    !Number of refined parameters
!
{patterns}!-------------------------------------------------------------------------------
!  Data for PHASE number:   1
!-------------------------------------------------------------------------------
MnF2 nuclear
!
!Nat Dis Ang Jbt Isy Str Furth        ATZ     Nvk More
   2   0   0   0   0   0   0          0.0000   0   0
!Contributions (0/1) of this phase to the  {n} patterns
 {" ".join("1" for _ in range(n))}
{contributions}!
{NUCLEAR_ATOMS}{profiles}"""


def main():
    t, exact, n = pattern(1.909, 0.0, SCALE, True)
    noisy = np.random.default_rng(169).poisson(exact).astype(float)
    what = f"moment {MOMENT} muB along +c (0,0,0) and -c (1/2,1/2,1/2)"
    for name, values in (("mnf2_tied.dat", noisy), ("mnf2_tied_exact.dat", exact)):
        write_pattern(os.path.join(out_dir, name), LINE, comments(1.909, 0.0, SCALE, n, what), t, values, exact)
    with open(os.path.join(out_dir, "mnf2_tied.pcr"), "w") as out:
        out.write(tied_control())
    for i, (lam, zero, scale) in enumerate(ZERO_PATTERNS):
        t, exact, n = pattern(lam, zero, scale, False)
        write_pattern(os.path.join(out_dir, f"mnf2_zero{i + 1}.dat"), LINE,
                      comments(lam, zero, scale, n, "nuclear only"), t, exact, exact)
    with open(os.path.join(out_dir, "mnf2_zero.pcr"), "w") as out:
        out.write(zero_control())


main()
