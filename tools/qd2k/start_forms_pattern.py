"""An exact constant-wavelength neutron pattern of CeO2 (F m -3 m,
a 5.4113 A: Ce at 0,0,0, O at 1/4,1/4,1/4) for qd2k's tests of what the
cycles form once from the start of a run: the Lorentz factors of a start
cell off the model and the ranges of points of start widths off the
model's.

cctbx's neutron structure factors (scattering lengths of the suite's
table), every scattering vector of the sphere its own peak, a pseudo-Voigt
of FWHM H, H^2 = U tan^2 + V tan + W, mixing Shape1, reaching Wdt widths,
with the intensity Scale F^2 / (2 sin^2 theta cos theta), on a flat
background; sigma the square root of the count.

Writes programs/qd2k/tests/data/ceo2_neutron.dat (X, Y, sigma columns after
comment lines) and ceo2_neutron.pcr, the control file of the model that
refines the background, the scale, the cell, U, V, W and both Biso.

    /usr/bin/python3 tools/qd2k/start_forms_pattern.py
"""
import os
import sys

import numpy as np

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "structure_factors"))
from fixture_header import header  # noqa: E402
from cw_data import control_head, lorentz, neutron_peaks, profile_block, pseudo_voigt_pattern, write_pattern  # noqa: E402,E501

from cctbx import crystal  # noqa: E402

root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
out_dir = os.path.join(root, "programs", "qd2k", "tests", "data")

A = 5.4113
CELL = (A, A, A, 90.0, 90.0, 90.0)
LAMBDA = 1.594
GROUP = "F m -3 m"
ORDER = 192
# label, species, position, Biso, site multiplicity
ATOMS = [("Ce", "CE", (0.0, 0.0, 0.0), 0.35, 4),
         ("O", "O", (0.25, 0.25, 0.25), 0.60, 8)]
scale, background = 2.0, 150.0
u, v, w, shape1 = 0.12, -0.25, 0.20, 0.35
wdt = 8.0
t_min, step, t_max = 15.0, 0.05, 150.0

t = t_min + step * np.arange(int(round((t_max - t_min) / step)) + 1)
cs = crystal.symmetry(unit_cell=CELL, space_group_symbol=GROUP)
peaks = neutron_peaks(cs, ATOMS, LAMBDA)

exact = pseudo_voigt_pattern(t, [(pos, scale * f2 * lorentz(pos)) for pos, f2 in peaks], background, u, v, w,
                             shape1, wdt)
line = header("tools/qd2k/start_forms_pattern.py", ["python3-cctbx", "python3-numpy"], comment="!")
comments = [f"CeO2 in {GROUP}, a {A} A",
            f"neutrons {LAMBDA} A; U {u} V {v} W {w}; Shape1 {shape1}; scale {scale}; Wdt {wdt}",
            f"{len(peaks)} scattering vectors, background {background}",
            f"{len(t)} points from {t_min} to {t_max} degrees"]
write_pattern(os.path.join(out_dir, "ceo2_neutron.dat"), line, comments, t, exact, exact)

atom_lines = ""
for n, (label, species, r, biso, mult) in enumerate(ATOMS):
    atom_lines += (f"{label:<6s} {species:<4s} {r[0]:9.5f}{r[1]:9.5f}{r[2]:9.5f}{biso:9.5f}  {mult / ORDER:10.7f}"
                   "   0   0   0    0\n")
    atom_lines += f"                  0.00     0.00     0.00 {10.0 * (7 + n) + 1.0:8.2f}      0.00\n"
pcr = control_head("CeO2: exact neutron pattern of the model", line, "ceo2_neutron", 1, LAMBDA, wdt, 0.0, t_min,
                   step, t_max, 8, background, 11.0, "CeO2")
pcr += f"""!
!Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth       ATZ    Nvk Npr More
   {len(ATOMS)}   0   0 0.0 0.0 1.0   0   0   0   0   0          0.000   0   5   0
!
{GROUP:<25s}<--Space group symbol
!Atom   Typ       X        Y        Z     Biso       Occ     In Fin N_t Spc /Codes
{atom_lines}"""
pcr += profile_block(scale, 21.0, shape1, u, v, w, CELL, width_codes=(41.0, 51.0, 61.0), cell_code=31.0)
with open(os.path.join(out_dir, "ceo2_neutron.pcr"), "w") as out:
    out.write(pcr)
print(f"{len(peaks)} scattering vectors, {len(t)} points, top {exact.max():.0f}")
