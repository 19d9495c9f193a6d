"""Patterns and control files for qd2k's tests of what the set-up forms
once from the start values and the cycles form again before convergence:
a run started off the model ends where a second run from its rewritten
file starts, with the same reflections and the same agreement factors.

ceo2_kalpha: a Cu K-alpha1/K-alpha2 X-ray pattern of CeO2 (F m -3 m,
a 5.4113 A; Ce 0,0,0, O 1/4,1/4,1/4), F^2 from cctbx with the it1992 form
factors and the Sasaki dispersion of K-alpha1 (the control file's species
lines give the same), both lines (1.54056 and 1.54439 A, ratio 0.5) of a
reflection of multiplicity m adding Scale m F^2 Lp, with
Lp = (1 + Cthm cos^2 2theta) / (2 sin^2 theta cos theta), as the
pseudo-Voigt of FWHM H, H^2 = U tan^2 + V tan + W, mixing Shape1, over the
points within Wdt widths, on a flat background; Poisson counts of it
(seeded), sigma the square root of the exact count.

pbso4_two_banks: two time-of-flight banks of PbSO4 (the round-robin model
of examples/pbso4), each peak a pair of back-to-back exponentials (rise
alph0 + alph1/d, decay beta0 + beta1/d^4) convolved with the Gaussian of
variance Sig-0 + Sig-1 d^2, at Zero + Dtt1 d + Dtt2 d^2, of intensity
Scale m F^2 d^4 sin(theta_bank), on a flat background; F^2 from cctbx with
the refinement's neutron scattering lengths. Bank 2 ends at 2972
microseconds, among its reflections. The reflections of each bank are
every one whose peak can reach its window, from below and from above
(tof_data.d_range).
Poisson counts (seeded), sigma the square root of the exact count.

Writes programs/qd2k/tests/data/ceo2_kalpha.dat and .pcr,
pbso4_bank1.dat, pbso4_bank2.dat and pbso4_two_banks.pcr: the control
files of the models, each refining its scales, background, cell, widths
and atoms.

    /usr/bin/python3 tools/qd2k/reformed_start_patterns.py
"""
import math
import os
import sys

import numpy as np

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from cw_data import pseudo_voigt_peak, write_counts  # noqa: E402
from fixture_header import header  # noqa: E402
from tof_data import REACH, d_range, edge  # noqa: E402

from cctbx import crystal, miller, xray  # noqa: E402
from cctbx.array_family import flex  # noqa: E402
from cctbx.eltbx import sasaki, xray_scattering  # noqa: E402

root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
out_dir = os.path.join(root, "programs", "qd2k", "tests", "data")
script = "tools/qd2k/reformed_start_patterns.py"
line = header(script, ["python3-cctbx", "python3-numpy"], comment="!")
rng = np.random.default_rng(20270105)


def write_xy(path, comments, t, counts, exact, x_format):
    write_counts(path, line, comments, t, counts, exact, x_format)


# ------------------------------------------------------------ CeO2, K-alpha
A = 5.4113
LAMBDAS, RATIO, CTHM, WDT = (1.54056, 1.54439), 0.5, 0.8, 8.0
SCALE, BACKGROUND = 0.02, 100.0
U, V, W, SHAPE1 = 0.02, -0.01, 0.012, 0.4
BISO = {"Ce": 0.35, "O": 0.6}
T_MIN, STEP, T_MAX = 20.0, 0.03, 130.0

cs = crystal.symmetry(unit_cell=(A, A, A, 90, 90, 90), space_group_symbol="F m -3 m")
dispersion = {k: sasaki.table(k).at_angstrom(LAMBDAS[0]) for k in ("Ce", "O")}
sc = flex.xray_scatterer()
for label, xyz in (("Ce", (0.0, 0.0, 0.0)), ("O", (0.25, 0.25, 0.25))):
    sc.append(xray.scatterer(label=label, site=xyz, b=BISO[label], occupancy=1.0, scattering_type=label,
                             fp=dispersion[label].fp(), fdp=dispersion[label].fdp()))
xs = xray.structure(crystal_symmetry=cs, scatterers=sc)
xs.scattering_type_registry(table="it1992")
# Every reflection whose peak of either line reaches the range.
ms = miller.build_set(cs, anomalous_flag=False, d_min=LAMBDAS[1] / (2.0 * math.sin(math.radians(70.0))))
f2 = np.array(flex.norm(ms.structure_factors_from_scatterers(xs, algorithm="direct").f_calc().data()))
d = np.array(ms.d_spacings().data())
mult = np.array(ms.multiplicities().data(), dtype=float)

t = T_MIN + STEP * np.arange(int(round((T_MAX - T_MIN) / STEP)) + 1)
y = np.full_like(t, BACKGROUND)
for dk, mk, fk in zip(d, mult, f2):
    for lam, share in zip(LAMBDAS, (1.0, RATIO)):
        s = lam / (2.0 * dk)
        if s >= 1.0:
            continue
        theta = math.asin(s)
        tan_t = math.tan(theta)
        h = math.sqrt(U * tan_t * tan_t + V * tan_t + W)
        near, omega = pseudo_voigt_peak(t, 2.0 * math.degrees(theta), h, SHAPE1, WDT)
        lp = (1.0 + CTHM * math.cos(2.0 * theta) ** 2) / (2.0 * s * s * math.cos(theta))
        y[near] += share * SCALE * mk * fk * lp * omega
write_xy(os.path.join(out_dir, "ceo2_kalpha.dat"),
         [f"CeO2 in F m -3 m, a {A} A; Cu K-alpha1/2 {LAMBDAS[0]} {LAMBDAS[1]} ratio {RATIO}, Cthm {CTHM}",
          f"U {U} V {V} W {W}; Shape1 {SHAPE1}; scale {SCALE}; Wdt {WDT}; background {BACKGROUND}",
          "Poisson counts of the exact pattern; sigma the square root of the exact count",
          "2theta (deg)  counts  sigma"],
         t, rng.poisson(y).astype(float), y, "9.3f")

species = ""
for name in ("Ce", "O"):
    g = xray_scattering.it1992(name, True).fetch()
    species += f"{name.lower():4s} {dispersion[name].fp():10.5f} {dispersion[name].fdp():10.5f}   0\n"
    species += (" ".join(f"{v:12.7f}" for pair in zip(g.array_of_a(), g.array_of_b()) for v in pair)
                + f" {g.c():12.7f}\n")
ceo2_pcr = f"""COMM CeO2: Cu K-alpha1/2 X-ray pattern of the model
{line}
NPATT      1       1 <- Flags for patterns (1:refined, 0: excluded)
W_PAT   1.000
!Nph Dum Ias Nre Cry Opt Aut
   1   0   0   0   0   0   0
!Job Npr Nba Nex Nsc Nor Iwg Ilo Res Ste Uni Cor Anm Int
   0   5   0   0   2   0   0   0   0   0   0   0   0   0  !-> Patt#: 1
!
!File names of data(patterns) files
ceo2_kalpha.dat
!
!Mat Pcr NLI Rpa Sym Sho
   0   1   0   0   0   0
!Ipr Ppl Ioc Ls1 Ls2 Ls3 Prf Ins Hkl Fou Ana
   0   0   1   0   0   0   3  10   0   0   0  !-> Patt#: 1
!
! Lambda1  Lambda2    Ratio    Bkpos    Wdt    Cthm     muR   AsyLim   Rpolarz  2nd-muR -> Patt# 1
 {LAMBDAS[0]:8.6f} {LAMBDAS[1]:8.6f}  {RATIO:7.5f}   70.000  {WDT:6.4f}  {CTHM:6.4f}  0.0000    0.00    0.0000  0.0000
!
!NCY  Eps  R_at  R_an  R_pr  R_gl
 20  0.10  1.00  1.00  1.00  1.00
!     Thmin       Step       Thmax    PSD    Sent0  -> Patt#: 1
  {T_MIN:9.4f}   {STEP:8.6f}  {T_MAX:9.4f}   0.000   0.000
! Additional scattering factors
{species}!
       9    !Number of refined parameters
!
!  Zero    Code    SyCos    Code   SySin    Code  Lambda     Code MORE ->Patt# 1
  0.00000    0.0  0.00000    0.0  0.00000    0.0 {LAMBDAS[0]:8.6f}    0.00   0
!   Background coefficients/codes  for Pattern#  1  (Polynomial of 6th degree)
     {BACKGROUND:7.3f}       0.000       0.000       0.000       0.000       0.000
       11.00        0.00        0.00        0.00        0.00        0.00
!-------------------------------------------------------------------------------
!  Data for PHASE number:   1  ==> Current R_Bragg for Pattern#  1:     0.00
!-------------------------------------------------------------------------------
CeO2
!
!Nat Dis Ang Jbt Isy Str Furth        ATZ     Nvk More
   2   0   0   0   0   0   0          0.0000   0   0
!Contributions (0/1) of this phase to the  1 patterns
 1
!Irf Npr Jtyp  Nsp_Ref Ph_Shift for Pattern#  1
   0   5    0      0      0
! Pr1    Pr2    Pr3   Brind.   Rmua   Rmub   Rmuc     for Pattern#  1
  0.000  0.000  1.000  1.000  0.000  0.000  0.000
!
!
F m -3 m                 <--Space group symbol
!Atom   Typ       X        Y        Z     Biso       Occ     In Fin N_t Spc /Codes
Ce     ce      0.00000  0.00000  0.00000  {BISO["Ce"]:7.5f}   0.02083   0   0   0    0
                  0.00     0.00     0.00    21.00      0.00
O      o       0.25000  0.25000  0.25000  {BISO["O"]:7.5f}   0.04167   0   0   0    0
                  0.00     0.00     0.00    31.00      0.00
!-------> Profile Parameters for Pattern #  1
!  Scale        Shape1      Bov      Str1      Str2      Str3   Strain-Model
  {SCALE:10.6f}   {SHAPE1:7.5f}   0.00000   0.00000   0.00000   0.00000       0
    41.00000    51.000     0.000     0.000     0.000     0.000
!       U         V          W           X          Y        GauSiz   LorSiz Size-Model
   {U:8.6f}  {V:9.6f}   {W:8.6f}   0.000000   0.000000   0.000000   0.000000    0
     61.000     71.000     81.000      0.000      0.000      0.000      0.000
!     a          b         c        alpha      beta       gamma      #Cell Info
   {A:8.6f}   {A:8.6f}   {A:8.6f}  90.000000  90.000000  90.000000
   91.00000   91.00000   91.00000    0.00000    0.00000    0.00000
!  Pref1    Pref2      Asy1     Asy2     Asy3     Asy4
  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000
     0.00     0.00     0.00     0.00     0.00     0.00
"""
with open(os.path.join(out_dir, "ceo2_kalpha.pcr"), "w") as out:
    out.write(ceo2_pcr)

# ------------------------------------------------------ PbSO4, two banks
CELL = (8.482, 5.398, 6.959, 90.0, 90.0, 90.0)
ATOMS = [("Pb", "PB", (0.188, 0.25, 0.167), 1.4, 0.5), ("S", "S", (0.063, 0.25, 0.684), 0.4, 0.5),
         ("O1", "O", (0.908, 0.25, 0.595), 1.9, 0.5), ("O2", "O", (0.194, 0.25, 0.543), 1.4, 0.5),
         ("O3", "O", (0.081, 0.027, 0.809), 1.2, 1.0)]
LENGTHS = {"PB": 0.9405, "S": 0.2847, "O": 0.5803}
# name, zero, dtt1, dtt2, bank angle, Sig-1, Sig-0, alph0 beta0 alph1 beta1,
# scale, background, t_min, step, t_max
BANKS = [("pbso4_bank1.dat", 5.0, 4800.0, -1.5, 145.0, 36.0, 2.0, (0.05, 0.03, 0.2, 0.01), 200.0, 100.0,
          3000.0, 8.0, 12000.0),
         ("pbso4_bank2.dat", 3.0, 2600.0, -0.8, 90.0, 16.0, 1.0, (0.06, 0.04, 0.25, 0.012), 120.0, 80.0,
          1500.0, 2.0, 2972.0)]

cs = crystal.symmetry(unit_cell=CELL, space_group_symbol="P n m a")
sc = flex.xray_scatterer()
for label, kind, xyz, b, _ in ATOMS:
    sc.append(xray.scatterer(label=label, site=xyz, b=b, occupancy=1.0, scattering_type=kind))
xs = xray.structure(crystal_symmetry=cs, scatterers=sc)
xs.scattering_type_registry(custom_dict={k: xray_scattering.gaussian(v) for k, v in LENGTHS.items()})



reflections = []
for name, zero, dtt1, dtt2, bank, sig1, sig0, (a0, b0, a1, b1), scale, bkg, t_min, step, t_max in BANKS:
    d_low, d_max = d_range(t_min, t_max, dtt1)
    ms = miller.build_set(cs, anomalous_flag=False, d_min=max(d_low, 0.1), d_max=d_max)
    f2 = np.array(flex.norm(ms.structure_factors_from_scatterers(xs, algorithm="direct").f_calc().data()))
    d = np.array(ms.d_spacings().data())
    mult = np.array(ms.multiplicities().data(), dtype=float)
    pos = zero + dtt1 * d + dtt2 * d * d
    keep = (pos <= t_max + REACH) & (pos >= dtt1 * max(d_low, 0.1))
    t = t_min + step * np.arange(int(round((t_max - t_min) / step)) + 1)
    y = np.full_like(t, bkg)
    sin_bank = math.sin(math.radians(bank / 2.0))
    for dk, mk, fk, tk in zip(d[keep], mult[keep], f2[keep], pos[keep]):
        a, b = a0 + a1 / dk, b0 + b1 / dk ** 4
        s2 = sig0 + sig1 * dk ** 2
        near = np.abs(t - tk) < 60.0 * np.sqrt(s2) + 60.0 / min(a, b)
        n = a * b / (a + b)
        y[near] += scale * mk * fk * dk ** 4 * sin_bank * n * (edge(t[near] - tk, a, s2, 1.0, 200)
                                                               + edge(t[near] - tk, b, s2, -1.0, 200))
    reflections.append(int(keep.sum()))
    write_xy(os.path.join(out_dir, name),
             [f"PbSO4 time-of-flight bank at {bank} degrees of the round-robin model",
              f"Zero {zero} Dtt1 {dtt1} Dtt2 {dtt2}; Sig-1 {sig1} Sig-0 {sig0}",
              f"alph0 {a0} beta0 {b0} alph1 {a1} beta1 {b1}; scale {scale}; background {bkg}",
              f"{int(keep.sum())} reflections; Poisson counts, sigma the square root of the exact count",
              "TOF (microseconds)  counts  sigma"],
             t, rng.poisson(y).astype(float), y, "9.2f")

atom_lines = ""
codes = iter(range(31, 1000, 10))
for label, kind, (x, yy, z), b, occ in ATOMS:
    cx, cz, cb = next(codes), None, None
    cy = next(codes) if label == "O3" else 0
    cz, cb = next(codes), next(codes)
    atom_lines += f"{label:<6s} {kind:<4s}  {x:8.5f} {yy:8.5f} {z:8.5f} {b:8.5f}  {occ:8.5f}   0   0   0    0\n"
    atom_lines += f"              {cx:8.2f} {cy:8.2f} {cz:8.2f} {cb:8.2f}     0.00\n"
# Codes: 11 and 21 the backgrounds, 31..181 the atoms, then per bank the
# scale and Sig-1, and the cell of both banks.
bank_lines = {"head": "", "files": "", "out": "", "inst": "", "range": "", "globals": "", "phase": "",
              "profiles": ""}
for k, (name, zero, dtt1, dtt2, bank, sig1, sig0, (a0, b0, a1, b1), scale, bkg, t_min, step,
        t_max) in enumerate(BANKS, start=1):
    bank_lines["head"] += f"   1   9   0   0   0   0   0   0   0   0   1   0   0   0  !-> Patt#: {k}\n"
    bank_lines["files"] += name + "\n"
    bank_lines["out"] += f"   0   0   1   0   0   0   3  10   0   0   0  !-> Patt#: {k}\n"
    bank_lines["inst"] += f"!  Bkpos    Wdt   Iabscor -> Patt# {k}\n  {0.5 * (t_min + t_max):9.3f} 12.0000  0\n"
    bank_lines["range"] += (f"!     Thmin       Step       Thmax    PSD    Sent0  -> Patt#: {k}\n"
                            f"  {t_min:9.4f}   {step:8.6f} {t_max:10.4f}   0.000   0.000\n")
    bank_lines["globals"] += f"""!  Zero    Code    Dtt1    Code    Dtt2    Code  2ThetaBank  Code MORE ->Patt# {k}
  {zero:7.5f}    0.0 {dtt1:9.4f}   0.0 {dtt2:8.5f}    0.0 {bank:9.5f}    0.00   0
!   Background coefficients/codes  for Pattern#  {k}  (Polynomial of 6th degree)
     {bkg:7.3f}       0.000       0.000       0.000       0.000       0.000
       {10.0 * k + 1.0:5.2f}        0.00        0.00        0.00        0.00        0.00
"""
    bank_lines["phase"] += f"""!Irf Npr Jtyp  Nsp_Ref Ph_Shift for Pattern#  {k}
   0   9    1      0      0
! Pr1    Pr2    Pr3   Brind.   Rmua   Rmub   Rmuc     for Pattern#  {k}
  0.000  0.000  1.000  1.000  0.000  0.000  0.000
"""
    bank_lines["profiles"] += f"""!-------> Profile Parameters for Pattern #  {k}
!  Scale        Extinc      Bov      Str1      Str2      Str3   Strain-Model
  {scale:9.4f}     0.00000   0.00000   0.00000   0.00000   0.00000       0
   {181.0 + 10.0 * k:9.5f}     0.000     0.000     0.000     0.000     0.000
!   Sig-2     Sig-1      Sig-0       Xt         Yt         Z1        Z0  Size-Model
   0.000000  {sig1:9.6f}   {sig0:8.6f}   0.000000   0.000000   0.000000   0.000000    0
      0.000    {201.0 + 10.0 * k:7.3f}      0.000      0.000      0.000      0.000      0.000
!   Gam-2     Gam-1      Gam-0      LStr       LSiz
   0.000000   0.000000   0.000000   0.000000   0.000000
      0.000      0.000      0.000      0.000      0.000
!     a          b         c        alpha      beta       gamma      #Cell Info
   {CELL[0]:8.6f}   {CELL[1]:8.6f}   {CELL[2]:8.6f}  90.000000  90.000000  90.000000
  231.00000  241.00000  251.00000    0.00000    0.00000    0.00000
!  Pref1    Pref2     alph0     beta0     alph1     beta1
  0.00000  0.00000  {a0:8.6f}  {b0:8.6f}  {a1:8.6f}  {b1:8.6f}
     0.00     0.00      0.00      0.00      0.00      0.00
!  Absorption correction parameters
  0.00000     0.00  0.00000     0.00
"""
two_banks = f"""COMM PbSO4: two time-of-flight banks of the round-robin model, bank 2 ending at 2972 microseconds
{line}
NPATT      2       1 1 <- Flags for patterns (1:refined, 0: excluded)
W_PAT   1.000 1.000
!Nph Dum Ias Nre Cry Opt Aut
   1   0   0   0   0   0   0
!Job Npr Nba Nex Nsc Nor Iwg Ilo Res Ste Uni Cor Anm Int
{bank_lines["head"]}!
!File names of data(patterns) files
{bank_lines["files"]}!
!Mat Pcr NLI Rpa Sym Sho
   0   1   0   0   0   0
!Ipr Ppl Ioc Ls1 Ls2 Ls3 Prf Ins Hkl Fou Ana
{bank_lines["out"]}!
{bank_lines["inst"]}!
!NCY  Eps  R_at  R_an  R_pr  R_gl
 20  0.10  1.00  1.00  1.00  1.00
{bank_lines["range"]}!
!
      25    !Number of refined parameters
!
{bank_lines["globals"]}!-------------------------------------------------------------------------------
!  Data for PHASE number:   1  ==> Current R_Bragg for Pattern#  1:     0.00
!  Data for PHASE number:   1  ==> Current R_Bragg for Pattern#  2:     0.00
!-------------------------------------------------------------------------------
PbSO4
!
!Nat Dis Ang Jbt Isy Str Furth        ATZ     Nvk More
   5   0   0   0   0   0   0          0.0000   0   0
!Contributions (0/1) of this phase to the  2 patterns
 1 1
{bank_lines["phase"]}!
!
P n m a                  <--Space group symbol
!Atom   Typ       X        Y        Z     Biso       Occ     In Fin N_t Spc /Codes
{atom_lines}{bank_lines["profiles"]}"""
with open(os.path.join(out_dir, "pbso4_two_banks.pcr"), "w") as out:
    out.write(two_banks)
print(f"two banks: {reflections} reflections")
