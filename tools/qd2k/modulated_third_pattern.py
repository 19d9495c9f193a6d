"""A Cu K-alpha1 X-ray pattern of a displacively modulated structure with
k = (1/3,0,0) for qd2k: the model of modulated_third_model.py (a
monoclinic cell, P 2, b unique, operators x,y,z and -x,y,-z, with Fe1
modulated by one wave and O1 unmodulated). cctbx's F of the 3x1x1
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
from fixture_header import header  # noqa: E402
from cw_data import control_head, lorentz, profile_block, pseudo_voigt_pattern, write_pattern  # noqa: E402
from modulated_third_model import ATOMS, CELL, DEP, DEP_PHASE, K, N_CELLS, OPS, supercell_structure  # noqa: E402

from cctbx import miller, sgtbx  # noqa: E402

root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
out_dir = os.path.join(root, "examples", "modulated_third")
os.makedirs(out_dir, exist_ok=True)

LAMBDA = 1.54056
scale, background = 0.02, 300.0
cthm = 0.8
u, v, w, shape1 = 0.02, -0.02, 0.012, 0.4
wdt = 10.0
t_min, step, t_max = 16.0, 0.02, 120.0

t = t_min + step * np.arange(int(round((t_max - t_min) / step)) + 1)
ops = [sgtbx.rt_mx(o) for o in OPS]
xs = supercell_structure("xray")
super_cs = xs.crystal_symmetry()
n_cells = N_CELLS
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
