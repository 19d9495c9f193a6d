"""A constant-wavelength neutron pattern of MnO with its type-II magnetic
order (k = (1/2,1/2,1/2), moments of 4.6 Bohr magnetons along [1,1,-2]) for
qd2k: the nuclear F^2 from cctbx (F m -3 m, Mn -0.373 and O 0.5803 in
10^-12 cm), the magnetic |M_perp|^2 summed over the 2x2x2 supercell as in
tools/magnetic/magnetic_sf_oracle.py (<j0> of Mn2+ from
python3-periodictable), every scattering vector of the reciprocal lattice
taken once (nuclear H and satellites H + k), and a pseudo-Voigt of FWHM H,
H^2 = U tan^2 + V tan + W, mixing Shape1, with the intensity
Scale F^2 / (2 sin^2 theta cos theta) on a flat background.

Writes examples/mno_magnetic/mno.dat (the exact pattern), mno_noisy.dat
(Poisson counts, seeded), X, Y, sigma columns after comment lines (sigma
the square root of the exact count), and the
control file mno.pcr of the model (a nuclear phase and a magnetic phase in
the doubled cubic cell, where the propagation vector is a reciprocal-lattice
vector, the scales tied; the moment refined as one parameter along
[1,1,-2]).

    /usr/bin/python3 tools/qd2k/mno_magnetic_pattern.py
"""
import itertools
import math
import os
import sys

import numpy as np

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from fixture_header import header  # noqa: E402
from cw_data import lorentz, magnetic_phase_head, pseudo_voigt_pattern, write_pattern  # noqa: E402

import periodictable as pt  # noqa: E402
from cctbx import crystal, miller, xray  # noqa: E402
from cctbx.array_family import flex  # noqa: E402
from cctbx.eltbx import xray_scattering  # noqa: E402

root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
out_dir = os.path.join(root, "examples", "mno_magnetic")
os.makedirs(out_dir, exist_ok=True)

A = 4.445
LAMBDA = 2.4
B_MN, B_O = -0.373, 0.5803
BISO_MN, BISO_O = 0.5, 0.6
MOMENT = 4.6
scale, background = 400.0, 100.0
u, v, w, shape1 = 0.15, -0.4, 0.35, 0.5
wdt = 8.0
t_min, step, t_max = 15.0, 0.05, 115.0
P_MAG = 0.26954200863838196
J0 = tuple(pt.elements.Mn.ion[2].magnetic_ff[2].j0)

t = t_min + step * np.arange(int(round((t_max - t_min) / step)) + 1)
k = np.array([0.5, 0.5, 0.5])
s_dir = np.array([1.0, 1.0, -2.0]) / math.sqrt(6.0)


def j0(s2):
    c = J0
    return c[0] * math.exp(-c[1] * s2) + c[2] * math.exp(-c[3] * s2) + c[4] * math.exp(-c[5] * s2) + c[6]


# Nuclear reflections: cctbx's structure factors of the whole sphere.
cs = crystal.symmetry(unit_cell=(A, A, A, 90, 90, 90), space_group_symbol="F m -3 m")
sc = flex.xray_scatterer()
sc.append(xray.scatterer(label="Mn", site=(0, 0, 0), b=BISO_MN, occupancy=1.0, scattering_type="Mn"))
sc.append(xray.scatterer(label="O", site=(0.5, 0.5, 0.5), b=BISO_O, occupancy=1.0, scattering_type="O"))
xs = xray.structure(crystal_symmetry=cs, scatterers=sc)
xs.scattering_type_registry(custom_dict={"Mn": xray_scattering.gaussian(B_MN), "O": xray_scattering.gaussian(B_O)})
d_min = LAMBDA / (2.0 * math.sin(math.radians(0.5 * (t_max + 12.0))))
ms = miller.build_set(cs, anomalous_flag=True, d_min=d_min)
fc = ms.structure_factors_from_scatterers(xs, algorithm="direct").f_calc().expand_to_p1()
peaks = []  # (2theta, F^2) of every scattering vector
for h, f, d in zip(fc.indices(), fc.data(), fc.d_spacings().data()):
    peaks.append((2.0 * math.degrees(math.asin(LAMBDA / (2.0 * d))), abs(f) ** 2, "n"))

# Magnetic satellites: every Q = H + k with H of the F lattice, from the
# 2x2x2 supercell of the conventional cell.
centring = [np.array(c) for c in [(0, 0, 0), (0, 0.5, 0.5), (0.5, 0, 0.5), (0.5, 0.5, 0)]]
atoms = []
for r in itertools.product(range(2), repeat=3):
    R = np.array(r, dtype=float)
    for c in centring:
        atoms.append((c + R, MOMENT * s_dir * math.cos(2.0 * math.pi * float(k @ (c + R)))))
hmax = int(2.0 * A / d_min) + 2
seen = 0
for h in itertools.product(range(-hmax, hmax + 1), repeat=3):
    hv = np.array(h, dtype=float)
    if len({x % 2 for x in h}) != 1:  # F lattice: all even or all odd
        continue
    q = hv + k
    qn = np.linalg.norm(q) / A
    d = 1.0 / qn
    if d < d_min:
        continue
    s2 = 0.25 * qn * qn
    p = P_MAG * math.exp(-BISO_MN * s2) * j0(s2)
    m = np.zeros(3, dtype=complex)
    for pos, mom in atoms:
        m += p * mom * np.exp(2j * math.pi * float(q @ pos))
    m /= 8.0
    e = q / np.linalg.norm(q)
    perp = m - e * (e @ m)
    peaks.append((2.0 * math.degrees(math.asin(LAMBDA / (2.0 * d))), float(np.sum(np.abs(perp) ** 2)), "m"))
    seen += 1

for pos, _, _ in peaks:
    for end in (t_min, t_max):
        assert abs(pos - end) > 5.0, "a reflection lies near an end of the range"


exact = pseudo_voigt_pattern(t, [(pos, scale * f2 * lorentz(pos)) for pos, f2, _ in peaks], background, u, v, w,
                             shape1, wdt)
rng = np.random.default_rng(51)
noisy = rng.poisson(exact).astype(float)
line = header("tools/qd2k/mno_magnetic_pattern.py", ["python3-cctbx", "python3-numpy", "python3-periodictable"],
              comment="!")
comments = [f"MnO type II, neutrons {LAMBDA} A, moment {MOMENT} muB along [1,1,-2], k = (1/2,1/2,1/2)",
            f"U {u} V {v} W {w}; Shape1 {shape1}; scale {scale}; Wdt {wdt}",
            f"{len(peaks)} scattering vectors, background {background}",
            f"{len(t)} points from {t_min} to {t_max} degrees"]
for name, values in (("mno.dat", exact), ("mno_noisy.dat", noisy)):
    write_pattern(os.path.join(out_dir, name), line, comments, t, values, exact)

# The magnetic phase in the cubic cell of edge 2a, where k becomes a
# reciprocal-lattice vector: F-centred, eight Mn per primitive part, each
# with its moment +-S along [1,1,-2]; the moment refined as one parameter
# (Rx = Ry = p, Rz = -2p, signs by the site). Scale: (2a)^3 holds eight
# cells, so its squared structure factors are 64 times larger.
f_shifts = [np.array(c) for c in [(0, 0, 0), (0.5, 0.5, 0), (0.5, 0, 0.5), (0, 0.5, 0.5)]]
reps = []
for pos, mom in atoms:
    x = pos / 2.0
    if any(np.allclose((x - r[0] - f + 0.5) % 1.0 - 0.5, 0) for r in reps for f in f_shifts):
        continue
    reps.append((x, mom))
assert len(reps) == 8
magnetic_atoms = ""
for i, (x, mom) in enumerate(reps):
    sign = 1 if mom[0] > 0 else -1
    mx = mom
    magnetic_atoms += (f"Mn{i + 1:<4d} MMN2   1   0 {x[0]:7.5f} {x[1]:7.5f} {x[2]:7.5f} {BISO_MN:7.5f} 1.00000"
                       f" {mx[0]:9.6f} {mx[1]:9.6f} {mx[2]:9.6f}\n")
    magnetic_atoms += (f"                  0.00    0.00    0.00    0.00     0.00    {51 * sign:6.2f}   {51 * sign:6.2f}"
                       f" {-52 * sign:6.2f}\n")
    magnetic_atoms += "    0.000   0.000   0.000   0.000   0.000   0.000  0.00000\n"
    magnetic_atoms += "     0.00    0.00    0.00    0.00    0.00    0.00     0.00\n"
pcr = f"""COMM MnO type II antiferromagnet, k = (1/2,1/2,1/2), neutrons 2.4 A
{line}
! Files => DAT-file: mno.dat,  PCR-file: mno
!Job Npr Nph Nba Nex Nsc Nor Dum Iwg Ilo Ias Res Ste Nre Cry Uni Cor Opt Aut
   1   5   2   0   0   0   0   0   0   0   0   0   0   0   0   0   0   0   0
!
!Ipr Ppl Ioc Mat Pcr Ls1 Ls2 Ls3 NLI Prf Ins Rpa Sym Hkl Fou Sho Ana
   0   0   1   0   1   0   0   0   0   3  10   0   0   0   0   0   0
!
! Lambda1  Lambda2    Ratio    Bkpos    Wdt    Cthm     muR   AsyLim   Rpolarz  2nd-muR -> Patt# 1
 {LAMBDA:8.6f} {LAMBDA:8.6f}  0.00000   70.000 {wdt:7.4f}  0.0000  0.0000    0.00    0.0000  0.0000
!
!NCY  Eps  R_at  R_an  R_pr  R_gl     Thmin       Step       Thmax    PSD    Sent0
 30  0.01  1.00  1.00  1.00  1.00   {t_min:9.4f}   {step:8.6f}  {t_max:9.4f}   0.000   0.000
!
       5    !Number of refined parameters
!
!  Zero    Code    SyCos    Code   SySin    Code  Lambda     Code MORE ->Patt# 1
  0.00000   11.0  0.00000    0.0  0.00000    0.0 {LAMBDA:8.6f}    0.00   0
!   Background coefficients/codes  for Pattern#  1  (Polynomial of 6th degree)
     {background:7.3f}       0.000       0.000       0.000       0.000       0.000
       21.00        0.00        0.00        0.00        0.00        0.00
!-------------------------------------------------------------------------------
!  Data for PHASE number:   1
!-------------------------------------------------------------------------------
MnO nuclear
!
!Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth       ATZ    Nvk Npr More
   2   0   0 0.0 0.0 1.0   0   0   0   0   0          0.000   0   5   0
!
F m -3 m                 <--Space group symbol
!Atom   Typ       X        Y        Z     Biso       Occ     In Fin N_t Spc /Codes
Mn     MN      0.00000  0.00000  0.00000  {BISO_MN:7.5f}   0.0208333   0   0   0    0
                  0.00     0.00     0.00     0.00      0.00
O      O       0.50000  0.50000  0.50000  {BISO_O:7.5f}   0.0208333   0   0   0    0
                  0.00     0.00     0.00     0.00      0.00
!-------> Profile Parameters for Pattern #  1
!  Scale        Shape1      Bov      Str1      Str2      Str3   Strain-Model
  {scale:10.4f}   {shape1:7.5f}   0.00000   0.00000   0.00000   0.00000       0
       31.00     0.000     0.000     0.000     0.000     0.000
!       U         V          W           X          Y        GauSiz   LorSiz Size-Model
   {u:8.6f}  {v:9.6f}   {w:8.6f}   0.000000   0.000000   0.000000   0.000000    0
      0.000      0.000      0.000      0.000      0.000      0.000      0.000
!     a          b         c        alpha      beta       gamma      #Cell Info
   {A:8.6f}   {A:8.6f}   {A:8.6f}  90.000000  90.000000  90.000000
   41.00000   41.00000   41.00000    0.00000    0.00000    0.00000
!  Pref1    Pref2      Asy1     Asy2     Asy3     Asy4
  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000
     0.00     0.00     0.00     0.00     0.00     0.00
!-------------------------------------------------------------------------------
!  Data for PHASE number:   2
!-------------------------------------------------------------------------------
MnO magnetic, the doubled cubic cell
!
{magnetic_phase_head(8, "F -1")}{magnetic_atoms}!-------> Profile Parameters for Pattern #  1
!  Scale        Shape1      Bov      Str1      Str2      Str3   Strain-Model
  {scale / 64.0:10.6f}   {shape1:7.5f}   0.00000   0.00000   0.00000   0.00000       0
       30.015625     0.000     0.000     0.000     0.000     0.000
!       U         V          W           X          Y        GauSiz   LorSiz Size-Model
   {u:8.6f}  {v:9.6f}   {w:8.6f}   0.000000   0.000000   0.000000   0.000000    0
      0.000      0.000      0.000      0.000      0.000      0.000      0.000
!     a          b         c        alpha      beta       gamma      #Cell Info
   {2 * A:8.6f}   {2 * A:8.6f}   {2 * A:8.6f}  90.000000  90.000000  90.000000
    0.00000    0.00000    0.00000    0.00000    0.00000    0.00000
!  Pref1    Pref2      Asy1     Asy2     Asy3     Asy4
  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000
     0.00     0.00     0.00     0.00     0.00     0.00
"""
with open(os.path.join(out_dir, "mno.pcr"), "w") as out:
    out.write(pcr)
print(f"{len(peaks)} scattering vectors ({seen} satellites), {len(t)} points, top {exact.max():.0f}")
