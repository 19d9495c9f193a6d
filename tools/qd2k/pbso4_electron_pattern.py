"""An electron powder pattern of PbSO4 (the round-robin model of
examples/pbso4/pbso4.pcr), for qd2k (Job 4): 200 kV electrons
(0.0251 A), 2theta 0.25 to 1.6 degrees.

The form factor of each atom is the Mott-Bethe electron form factor on
cctbx's X-ray form factor (it1992, four Gaussians and a constant),

    fe(s) = 0.023934 (Z - f0(s)) / s^2,  s = sin(theta)/lambda,

and F = sum fe(s) exp(-B s^2) exp(2 pi i h.r) over the atoms of the cell
(cctbx's expansion of P n m a to P 1). A reflection of multiplicity m adds
Scale m |F|^2 / (2 sin^2 theta cos theta) (no polarisation) as the
pseudo-Voigt of profile 5 (FWHM^2 = U tan^2 + V tan + W, mixing Shape1)
within Wdt = 8 widths, on a flat background.

Writes programs/qd2k/tests/data/:
  pbso4_electron.dat   the exact pattern, X, Y, sigma columns after six
                       comment lines (sigma the square root of the count)
  pbso4_electron.pcr   its control file, started from a moved model (scale,
                       background and the five B refined)
  pbso4_electron_model.pcr  the same at the model, nothing refined
  pbso4_electron_expected.txt  the model's values of the refined
                       parameters

    /usr/bin/python3 tools/qd2k/pbso4_electron_pattern.py
"""
import math
import os
import sys

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, ".."))
sys.path.insert(0, HERE)
from cw_data import control_head, profile_block, pseudo_voigt_peak  # noqa: E402
from fixture_header import header  # noqa: E402

from cctbx import crystal, miller, xray  # noqa: E402
from cctbx.array_family import flex  # noqa: E402
from cctbx.eltbx import tiny_pse, xray_scattering  # noqa: E402

SCRIPT = "tools/qd2k/pbso4_electron_pattern.py"
PACKAGES = ["python3-cctbx", "python3-numpy"]
DATA = os.path.join(HERE, "..", "..", "programs", "qd2k", "tests", "data")

MOTT_BETHE = 0.023934
CELL = (8.482, 5.398, 6.959, 90.0, 90.0, 90.0)
# label, kind, xyz, B, occupancy of the control file (the site share of P n m a)
ATOMS = [("Pb", "Pb", (0.188, 0.25, 0.167), 1.4, 0.5), ("S", "S", (0.063, 0.25, 0.684), 0.4, 0.5),
         ("O1", "O", (0.908, 0.25, 0.595), 1.9, 0.5), ("O2", "O", (0.194, 0.25, 0.543), 1.4, 0.5),
         ("O3", "O", (0.081, 0.027, 0.809), 1.2, 1.0)]
LAMBDA, WDT = 0.0251, 8.0
SCALE, BACKGROUND = 1.0e-6, 100.0
U, V, W, SHAPE1 = 0.0, 0.0, 1.6e-5, 0.3
T_MIN, STEP, T_MAX = 0.25, 0.0005, 1.6
START_SCALE, START_BACKGROUND = 1.2e-6, 90.0
START_B = {"Pb": 1.1, "S": 0.7, "O1": 1.6, "O2": 1.7, "O3": 1.0}


def mott_bethe(kind, s2):
    g = xray_scattering.it1992(kind, True).fetch()
    return MOTT_BETHE * (tiny_pse.table(kind).atomic_number() - g.at_stol_sq(s2)) / s2


def reflections():
    cs = crystal.symmetry(unit_cell=CELL, space_group_symbol="P n m a")
    sc = flex.xray_scatterer()
    for label, kind, xyz, b, _ in ATOMS:
        sc.append(xray.scatterer(label=label, site=xyz, b=b, occupancy=1.0, scattering_type=kind))
    p1 = xray.structure(crystal_symmetry=cs, scatterers=sc).expand_to_p1()
    # The reflections past the range whose peaks reach into it too.
    s_max = math.sin(math.radians(0.5 * (T_MAX + WDT * math.sqrt(W)))) / LAMBDA
    ms = miller.build_set(cs, anomalous_flag=False, d_min=1.0 / (2.0 * s_max * 1.0001))
    rows = []
    for h, d, m in zip(ms.indices(), ms.d_spacings().data(), ms.multiplicities().data()):
        s2 = 0.25 / (d * d)
        f = 0j
        for site in p1.scatterers():
            f += (mott_bethe(site.scattering_type, s2) * math.exp(-site.b_iso() * s2)
                  * np.exp(2j * math.pi * float(np.dot(h, site.site))))
        rows.append((h, d, m, abs(f) ** 2))
    return rows


def pattern(rows):
    t = T_MIN + STEP * np.arange(int(round((T_MAX - T_MIN) / STEP)) + 1)
    y = np.full_like(t, BACKGROUND)
    for _, d, m, f2 in rows:
        s = LAMBDA / (2.0 * d)
        theta = math.asin(s)
        pos = 2.0 * math.degrees(theta)
        tan = math.tan(theta)
        near, omega = pseudo_voigt_peak(t, pos, math.sqrt(U * tan * tan + V * tan + W), SHAPE1, WDT)
        y[near] += SCALE * m * f2 / (2.0 * s * s * math.cos(theta)) * omega
    return t, y


def control(line, refined):
    """The control file from the moved start with the refinement codes
    (refined), or at the model with none."""
    code = (lambda c: c) if refined else (lambda c: 0.0)  # noqa: E731
    scale, background = (START_SCALE, START_BACKGROUND) if refined else (SCALE, BACKGROUND)
    text = control_head("PbSO4, electron powder pattern (200 kV)", line, "pbso4_electron", 4, LAMBDA, WDT, 0.0,
                        T_MIN, STEP, T_MAX, 7 if refined else 0, background, code(11.0), "PbSO4")
    text += """!
!Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth       ATZ    Nvk Npr More
   5   0   0 0.0 0.0 1.0   0   0   0   0   0          0.000   0   5   0
!
P n m a                  <--Space group symbol
!Atom   Typ       X        Y        Z     Biso       Occ     In Fin N_t Spc /Codes
"""
    for n, (label, kind, xyz, b, occ) in enumerate(ATOMS):
        text += (f"{label:<6s} {kind.upper():<4s}  {xyz[0]:8.5f} {xyz[1]:8.5f} {xyz[2]:8.5f} "
                 f"{START_B[label] if refined else b:8.5f} {occ:9.5f}   0   0   0    0\n")
        text += f"                  0.00     0.00     0.00 {code(21.0 + 10.0 * n):8.2f}      0.00\n"
    # The scale of electron intensities is small: written with its exponent.
    profile = profile_block(scale, code(71.0), SHAPE1, U, V, W, CELL)
    return text + profile.replace(f"  {scale:10.6f}", f"  {scale:.6e}", 1)


def main():
    os.makedirs(DATA, exist_ok=True)
    rows = reflections()
    t, y = pattern(rows)
    line = header(SCRIPT, PACKAGES, comment="!")
    with open(os.path.join(DATA, "pbso4_electron.dat"), "w") as out:
        out.write(line + "\n")
        out.write(f"! PbSO4, electrons of {LAMBDA} A, Mott-Bethe form factors on cctbx's it1992 f0\n")
        out.write(f"! profile 5: U {U} V {V} W {W} Shape1 {SHAPE1}; Wdt {WDT}\n")
        out.write(f"! scale {SCALE}, flat background {BACKGROUND}, {len(rows)} reflections\n")
        out.write("! no polarisation: Lp = 1/(2 sin^2 theta cos theta)\n")
        out.write("! 2theta (degrees)  counts  sigma\n")
        for ti, yi in zip(t, y):
            out.write(f"{ti:10.5f} {yi:14.5f} {math.sqrt(yi):12.5f}\n")
    with open(os.path.join(DATA, "pbso4_electron.pcr"), "w") as out:
        out.write(control(line, True))
    with open(os.path.join(DATA, "pbso4_electron_model.pcr"), "w") as out:
        out.write(control(line, False))
    with open(os.path.join(DATA, "pbso4_electron_expected.txt"), "w") as out:
        out.write(header(SCRIPT, PACKAGES) + "\n")
        out.write("# param name value (the model of the pattern)\n")
        out.write(f"param Scale_ph1_pat1 {SCALE:.8g}\n")
        out.write(f"param Bck_0_pat1 {BACKGROUND:.8g}\n")
        for label, _, _, b, _ in ATOMS:
            out.write(f"param Biso_{label}_ph1 {b:.8g}\n")


if __name__ == "__main__":
    main()
