"""A Cu K-alpha1 X-ray pattern of a displacively modulated structure with
k = (1/3,0,0) for qd2k: a monoclinic cell (P 2, b unique, operators x,y,z
and -x,y,-z) with Fe1 modulated by one wave and O1 unmodulated. The image
of an atom r by operator s (R_s, t_s) in cell n of the 3x1x1 supercell sits
at

    R_s r + t_s + n + M_s u,  u_c = (Rx_c cos chi + Ix_c sin chi) / len_c,
    chi = 2 pi (k . n + phi + phi_s),

M_s and phi_s the displacement matrix and phase of the wave for the
operator (x,y,z and 0 for the first, -x,y,-z and -2 phi for the second,
which takes k to -k: with a real amplitude the structure keeps the
symmetry of both operators)
and len = (a, b, c). cctbx's F of the
supercell over its three cells, with the suite's X-ray form factors and
the Cu column of its anomalous-dispersion table (make_sf_fixtures.py),
gives every scattering vector of the sphere (main reflections and
satellites) its own peak: a pseudo-Voigt of FWHM H, H^2 = U tan^2 + V tan
+ W, mixing Shape1, with the intensity Scale |F|^2 Lp, Lp = (1 + Cthm
cos^2 2theta) / (2 sin^2 theta cos theta), on a flat background.

Writes examples/modulated_third/modulated.dat (the exact pattern),
modulated_noisy.dat (Poisson counts, seeded), X, Y, sigma columns after
comment lines (sigma the square root of the exact count), and the control
file modulated.pcr of the model with the three real wave amplitudes of Fe1
refined.

    /usr/bin/python3 tools/qd2k/modulated_third_pattern.py
"""
import math
import os
import sys

import numpy as np

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "structure_factors"))
from fixture_header import header  # noqa: E402
from cw_data import control_head, lorentz, profile_block, pseudo_voigt_pattern, write_pattern  # noqa: E402
from make_sf_fixtures import scatterer_data  # noqa: E402

from cctbx import adptbx, crystal, miller, sgtbx, uctbx, xray  # noqa: E402
from cctbx.array_family import flex  # noqa: E402

root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
out_dir = os.path.join(root, "examples", "modulated_third")
os.makedirs(out_dir, exist_ok=True)

CELL = (4.2, 5.1, 6.3, 90.0, 96.0, 90.0)
LAMBDA = 1.54056
OPS = ["x,y,z", "-x,y,-z"]
# The displacement matrix and phase of the wave per operator: the second
# operator turns k into -k, so that with the atom's phase phi its phase
# -2 phi keeps the structure (a real amplitude) invariant under it.
DEP = [np.diag([1, 1, 1]), np.diag([-1, 1, -1])]
PHI = 0.13
DEP_PHASE = [0.0, -2.0 * PHI]
K = np.array([1.0 / 3.0, 0.0, 0.0])
L = (3, 1, 1)
# label, species, position, Biso, occupancy, waves (real and imaginary amplitudes in angstrom, phase in turns)
ATOMS = [("Fe1", "FE", (0.12, 0.23, 0.31), 0.5, 1.0, [((0.12, 0.08, -0.10), (0.0, 0.0, 0.0), PHI)]),
         ("O1", "O", (0.41, 0.72, 0.83), 0.8, 1.0, [])]
scale, background = 0.02, 300.0
cthm = 0.8
u, v, w, shape1 = 0.02, -0.02, 0.012, 0.4
wdt = 10.0
t_min, step, t_max = 16.0, 0.02, 120.0

t = t_min + step * np.arange(int(round((t_max - t_min) / step)) + 1)
lens = np.array(CELL[:3])
ops = [sgtbx.rt_mx(o) for o in OPS]
n_cells = L[0] * L[1] * L[2]
scatterers, registry = [], {}
for label, species, r, biso, occ, waves in ATOMS:
    gauss, fp, fdp = scatterer_data("xray", species)
    registry[species] = gauss
    for s, op in enumerate(ops):
        rot = np.array(op.r().as_double()).reshape(3, 3)
        base = rot @ np.array(r) + np.array(op.t().as_double())
        for n in np.ndindex(*L):
            n = np.array(n, float)
            disp = np.zeros(3)
            for re, im, phi in waves:
                chi = 2.0 * math.pi * (K @ n + phi + DEP_PHASE[s])
                disp += DEP[s] @ ((np.array(re) * math.cos(chi) + np.array(im) * math.sin(chi)) / lens)
            sc = xray.scatterer(label=label, site=tuple((base + n + disp) / np.array(L)), u=adptbx.b_as_u(biso),
                                occupancy=occ, scattering_type=species)
            sc.fp, sc.fdp = fp, fdp
            scatterers.append(sc)
a, b, c, al, be, ga = CELL
super_cs = crystal.symmetry(unit_cell=uctbx.unit_cell((a * L[0], b * L[1], c * L[2], al, be, ga)),
                            space_group_symbol="P 1")
xs = xray.structure(crystal_symmetry=super_cs, scatterers=flex.xray_scatterer(scatterers))
xs.scattering_type_registry(custom_dict=registry)
d_min = LAMBDA / (2.0 * math.sin(math.radians(0.5 * min(t_max + 15.0, 178.0))))
# Every vector of the sphere once (h and -h apart: the dispersion breaks
# Friedel's law).
ms = miller.build_set(super_cs, anomalous_flag=True, d_min=d_min).expand_to_p1()
fc = ms.structure_factors_from_scatterers(xs, algorithm="direct").f_calc()
peaks = []  # (2theta, |F|^2) of every scattering vector, F of the supercell over its cells
for f, d in zip(fc.data(), fc.d_spacings().data()):
    peaks.append((2.0 * math.degrees(math.asin(LAMBDA / (2.0 * d))), abs(f / n_cells) ** 2))


exact = pseudo_voigt_pattern(t, [(pos, scale * f2 * lorentz(pos, cthm)) for pos, f2 in peaks], background, u, v,
                             w, shape1, wdt)
rng = np.random.default_rng(3152)
noisy = rng.poisson(exact).astype(float)
line = header("tools/qd2k/modulated_third_pattern.py", ["python3-cctbx", "python3-numpy"], comment="!")
comments = [f"modulated Fe1 with k = (1/3,0,0), X-rays {LAMBDA} A, Cthm {cthm}",
            f"U {u} V {v} W {w}; Shape1 {shape1}; scale {scale}; Wdt {wdt}",
            f"{len(peaks)} scattering vectors, background {background}",
            f"{len(t)} points from {t_min} to {t_max} degrees"]
for name, values in (("modulated.dat", exact), ("modulated_noisy.dat", noisy)):
    write_pattern(os.path.join(out_dir, name), line, comments, t, values, exact)

# Refined: Rx, Ry and Rz of the wave of Fe1 (parameters 3 to 5).
codes = [31.0, 41.0, 51.0, 0.0, 0.0, 0.0, 0.0]
atom_lines = ""
for label, species, r, biso, occ, waves in ATOMS:
    atom_lines += (f"{label:<4s} {species:<4s}   0  0 {r[0]:9.5f} {r[1]:9.5f} {r[2]:9.5f} {biso:9.5f} {occ:9.5f}"
                   f"    0 {len(waves):4d}\n")
    atom_lines += "                          0.00      0.00      0.00      0.00      0.00\n"
    for re, im, phi in waves:
        atom_lines += "".join(f"{x:10.5f}" for x in (*re, *im, phi)) + "    1    1 <-DepPar\n"
        atom_lines += "".join(f"{x:10.2f}" for x in codes) + "\n"
op_lines = ""
for op, dep, dep_phase in zip(ops, DEP, DEP_PHASE):
    rot = np.array(op.r().as_double()).reshape(3, 3)
    tr = op.t().as_double()
    op_lines += "".join(f"{int(rot[i][0]):4d}{int(rot[i][1]):4d}{int(rot[i][2]):4d}{tr[i]:12.6f}" for i in range(3))
    op_lines += "\n" + "".join(f"{int(x):4d}" for x in dep.flatten()) + f"{dep_phase:12.6f}\n"
pcr = control_head("Fe1 modulated with k = (1/3,0,0): Cu K-alpha1 X-ray pattern of the model", line, "modulated", 0,
                   LAMBDA, wdt, cthm, t_min, step, t_max, 5, background, 11.0, "Modulated Fe1 O1")
pcr += f"""!
!Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth       ATZ    Nvk Npr More
   2   0   0 0.0 0.0 1.0  15   0   1   0   0          0.000   1   5   0
!
P 1 2/m 1                <--Space group symbol for hkl generation
!Nsym Cen Laue DepMat MagMat
   2   1   2   1   0
!S11 S12 S13     T1        S21 S22 S23     T2    S31 S32 S33       T3
{op_lines}!Atom   Typ    Mag Vek      X         Y         Z       Biso      Occ    N_type Nki
{atom_lines}"""
pcr += profile_block(scale, 21.0, shape1, u, v, w, CELL)
pcr += f"""! Propagation vectors:
   {K[0]:9.7f}   {K[1]:9.7f}   {K[2]:9.7f}      Propagation Vector  1
    0.000000    0.000000    0.000000
"""
with open(os.path.join(out_dir, "modulated.pcr"), "w") as out:
    out.write(pcr)
print(f"{len(peaks)} scattering vectors, {len(t)} points, top {exact.max():.0f}")
