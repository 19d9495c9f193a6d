"""A constant-wavelength neutron pattern of a polar perovskite described by
two symmetry-adapted displacement modes, for qd2k: the cubic parent ABO3
(Ba at 0,0,0, Ti at 1/2,1/2,1/2, O at the face centres) in its tetragonal
subgroup P 4 m m, with two modes of the polar representation GM4- moving
the atoms along c (Ba fixed, which fixes the floating origin):

    A1 (Ti against the oxygens): Ti +0.80, O1 -0.30, O2 -0.36 (each),
    A2 (apical against equatorial oxygens): O1 +0.80, O2 -0.42,

each coefficient a displacement in angstrom per angstrom of amplitude.
cctbx's neutron structure factors (scattering lengths of the suite's table)
of the displaced structure, every scattering vector of the sphere its own
peak, a pseudo-Voigt of FWHM H, H^2 = U tan^2 + V tan + W, mixing Shape1,
with the intensity Scale F^2 / (2 sin^2 theta cos theta), on a flat
background.

Writes examples/perovskite_modes/perovskite.dat (the exact pattern),
perovskite_noisy.dat (Poisson counts, seeded), X, Y, sigma columns after
comment lines (sigma the square root of the exact count), and the control
file perovskite.pcr of the model: the parent positions, the two modes as
polarisation vectors and their amplitudes, refined with the scale and the
background.

    /usr/bin/python3 tools/qd2k/perovskite_modes_pattern.py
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
out_dir = os.path.join(root, "examples", "perovskite_modes")
os.makedirs(out_dir, exist_ok=True)

CELL = (3.994, 3.994, 4.034, 90.0, 90.0, 90.0)
LAMBDA = 1.594
GROUP = "P 4 m m"
ORDER = 8
# label, species, parent position, Biso, occupancy as the control file
# gives it (site multiplicity over the order of the group)
ATOMS = [("Ba", "BA", (0.0, 0.0, 0.0), 0.40, 1 / 8),
         ("Ti", "TI", (0.5, 0.5, 0.5), 0.35, 1 / 8),
         ("O1", "O", (0.5, 0.5, 0.0), 0.55, 1 / 8),
         ("O2", "O", (0.5, 0.0, 0.5), 0.60, 2 / 8)]
# per mode: its name, irreducible representation and (atom, displacement
# along c in angstrom per angstrom of amplitude)
MODES = [("A1", "GM4-", [("Ti", 0.80), ("O1", -0.30), ("O2", -0.36)]),
         ("A2", "GM4-", [("O1", 0.80), ("O2", -0.42)])]
AMPLITUDES = [0.12, -0.05]
scale, background = 60.0, 200.0
u, v, w, shape1 = 0.10, -0.20, 0.15, 0.30
wdt = 8.0
t_min, step, t_max = 10.0, 0.05, 142.0

t = t_min + step * np.arange(int(round((t_max - t_min) / step)) + 1)
c_len = CELL[2]
shift = {label: 0.0 for label, *_ in ATOMS}
for (_, _, records), amplitude in zip(MODES, AMPLITUDES):
    for label, d in records:
        shift[label] += amplitude * d / c_len
cs = crystal.symmetry(unit_cell=CELL, space_group_symbol=GROUP)
moved = [(label, species, (r[0], r[1], r[2] + shift[label]), biso) for label, species, r, biso, _ in ATOMS]
peaks = neutron_peaks(cs, moved, LAMBDA)

exact = pseudo_voigt_pattern(t, [(pos, scale * f2 * lorentz(pos)) for pos, f2 in peaks], background, u, v, w,
                             shape1, wdt)
rng = np.random.default_rng(5206)
noisy = rng.poisson(exact).astype(float)
line = header("tools/qd2k/perovskite_modes_pattern.py", ["python3-cctbx", "python3-numpy"], comment="!")
comments = [f"polar perovskite in {GROUP} by two GM4- modes, amplitudes {AMPLITUDES[0]} and {AMPLITUDES[1]} A",
            f"neutrons {LAMBDA} A; U {u} V {v} W {w}; Shape1 {shape1}; scale {scale}; Wdt {wdt}",
            f"{len(peaks)} scattering vectors, background {background}",
            f"{len(t)} points from {t_min} to {t_max} degrees"]
for name, values in (("perovskite.dat", exact), ("perovskite_noisy.dat", noisy)):
    write_pattern(os.path.join(out_dir, name), line, comments, t, values, exact)

atom_lines = ""
for label, species, r, biso, occ in ATOMS:
    atom_lines += (f"{label:<6s} {species:<4s} {r[0]:9.5f}{r[1]:9.5f}{r[2]:9.5f}{biso:9.5f}  {occ:10.7f}"
                   "   0   0   0    0\n")
    atom_lines += "                  0.00     0.00     0.00     0.00      0.00\n"
mode_lines = f"V_MODES {sum(len(records) for _, _, records in MODES):4d}\n"
for m, (_, irrep, records) in enumerate(MODES, start=1):
    for label, d in records:
        mode_lines += f"{m:4d}  {label:<6s}  {irrep:<6s}{0.0:10.6f}{0.0:10.6f}{d / c_len:10.6f}{1.0:12.6f}\n"
mode_lines += f"A_MODES {len(MODES):4d}\n"
for (name, _, _), amplitude, code in zip(MODES, AMPLITUDES, (21.0, 31.0)):
    mode_lines += f"      {name:<4s}{amplitude:11.6f}{code:10.6f}\n"
pcr = control_head("Polar perovskite by two GM4- displacement modes: neutron pattern of the model", line, "perovskite", 1,
                   LAMBDA, wdt, 0.0, t_min, step, t_max, 4, background, 41.0, "Polar perovskite by symmetry modes")
pcr += f"""!
!Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth       ATZ    Nvk Npr More
   {len(ATOMS)}   0   0 0.0 0.0 1.0   6   0   0   0   0          0.000   0   5   0
!
{GROUP:<25s}<--Space group symbol
!Atom   Typ       X        Y        Z     Biso       Occ     In Fin N_t Spc /Codes
{atom_lines}{mode_lines}"""
pcr += profile_block(scale, 11.0, shape1, u, v, w, CELL)
with open(os.path.join(out_dir, "perovskite.pcr"), "w") as out:
    out.write(pcr)
print(f"{len(peaks)} scattering vectors, {len(t)} points, top {exact.max():.0f}")
