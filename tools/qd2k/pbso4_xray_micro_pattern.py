"""A Cu K-alpha X-ray pattern of PbSO4 (the round-robin model of
examples/pbso4/pbso4.pcr) broadened by anisotropic strain and size, for
qd2k: F^2 from cctbx with the it1992 form factors and the Sasaki anomalous
dispersion of Cu K-alpha1 (taken for both lines), on the grid of
examples/pbso4/xray.dat (10 to 160 degrees in steps of 0.025).

Both lines (1.54056 and 1.54439 A, intensity ratio 0.5) of a reflection of
multiplicity m add Scale m F^2 Lp at their own 2theta, with
Lp = (1 + Cthm cos^2 2theta) / (2 sin^2 theta cos theta), Cthm 0.8, on a
flat background. The peak is the pseudo-Voigt of profile 7 (the Gaussian
FWHM HG, the Lorentzian FWHM HL combined by the five-term polynomial of the
total width), reaching the points within Wdt = 8 total widths of it, with

    HG^2 = W + (V + (U + S) tan theta) tan theta,
    HL   = X tan theta + (Y + Z) / cos theta,

S the quartic strain form of Laue class mmm (Stephens 1999),
S = 1.8203743e-4 d^4 (S400 h^4 + S040 k^4 + S004 l^4 + S220 h^2 k^2
+ S202 h^2 l^2 + S022 k^2 l^2), all of it Gaussian, and Z the quadratic
form of the size, Z = 0.036475625 lambda d^2 (Q11 h^2 + Q22 k^2 + Q33 l^2)
(the cross terms vanish in mmm).

Writes examples/pbso4_xray_micro/xray_micro.dat: the exact pattern, X, Y,
sigma columns after six comment lines (sigma the square root of the count),
and the species lines of the control file (form factor coefficients and
dispersion) in species.txt.

    /usr/bin/python3 tools/qd2k/pbso4_xray_micro_pattern.py
"""
import math
import os
import sys

import numpy as np

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from cw_data import pseudo_voigt_peak, tch_fwhm_eta  # noqa: E402
from fixture_header import header  # noqa: E402

from cctbx import crystal, miller, xray  # noqa: E402
from cctbx.array_family import flex  # noqa: E402
from cctbx.eltbx import sasaki, xray_scattering  # noqa: E402

root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
out_dir = os.path.join(root, "examples", "pbso4_xray_micro")
os.makedirs(out_dir, exist_ok=True)

cell = (8.482, 5.398, 6.959, 90.0, 90.0, 90.0)
atoms = [("Pb", "Pb", (0.188, 0.25, 0.167), 1.4), ("S", "S", (0.063, 0.25, 0.684), 0.4),
         ("O1", "O", (0.908, 0.25, 0.595), 1.9), ("O2", "O", (0.194, 0.25, 0.543), 1.4),
         ("O3", "O", (0.081, 0.027, 0.809), 1.2)]
lambdas, ratio, cthm, wdt = (1.54056, 1.54439), 0.5, 0.8, 8.0
scale, background = 7.0e-4, 200.0
u, v, w, x_l, y_l = 0.01, -0.01, 0.01, 0.0, 0.05
strain = {"S_400": 0.02, "S_040": 0.1, "S_004": 0.05, "S_220": 0.02, "S_202": -0.01, "S_022": 0.03}
size = {"Q11": 0.008, "Q22": 0.02, "Q33": 0.012}
t_min, step, t_max = 10.0, 0.025, 160.0

t = t_min + step * np.arange(int(round((t_max - t_min) / step)) + 1)

dispersion = {k: sasaki.table(k).at_angstrom(lambdas[0]) for k in ("Pb", "S", "O")}
cs = crystal.symmetry(unit_cell=cell, space_group_symbol="P n m a")
sc = flex.xray_scatterer()
for label, kind, xyz, b in atoms:
    sc.append(xray.scatterer(label=label, site=xyz, b=b, occupancy=1.0, scattering_type=kind,
                             fp=dispersion[kind].fp(), fdp=dispersion[kind].fdp()))
xs = xray.structure(crystal_symmetry=cs, scatterers=sc)
xs.scattering_type_registry(table="it1992")
# Every reflection below 2theta = 179 degrees, as far as the refinement lists them of the longer wavelength:
# each adds its peaks to the points their windows reach, inside the range
# or from beyond its end.
ms = miller.build_set(cs, anomalous_flag=False, d_min=max(lambdas) / (2.0 * math.sin(math.radians(89.5))))
f2 = np.array(flex.norm(ms.structure_factors_from_scatterers(xs, algorithm="direct").f_calc().data()))
d = np.array(ms.d_spacings().data())
mult = np.array(ms.multiplicities().data(), dtype=float)
hkl = np.array(ms.indices(), dtype=float)
h2, k2, l2 = hkl[:, 0] ** 2, hkl[:, 1] ** 2, hkl[:, 2] ** 2
strain_term = 1.8203743e-4 * d ** 4 * (strain["S_400"] * h2 * h2 + strain["S_040"] * k2 * k2
                                       + strain["S_004"] * l2 * l2 + strain["S_220"] * h2 * k2
                                       + strain["S_202"] * h2 * l2 + strain["S_022"] * k2 * l2)
assert (strain_term > 0.0).all()
size_form = d * d * (size["Q11"] * h2 + size["Q22"] * k2 + size["Q33"] * l2)


y = np.full_like(t, background)
count = 0
for dk, mk, fk, sk, zk in zip(d, mult, f2, strain_term, size_form):
    for lam, share in zip(lambdas, (1.0, ratio)):
        s = lam / (2.0 * dk)
        if s >= 1.0:
            continue
        theta = np.arcsin(s)
        pk = 2.0 * np.degrees(theta)
        tan_t, cos_t = np.tan(theta), np.cos(theta)
        hg = np.sqrt(w + (v + (u + sk) * tan_t) * tan_t)
        hl = x_l * tan_t + (y_l + 0.036475625 * lam * zk) / cos_t
        h, eta = tch_fwhm_eta(hg, hl)
        near, omega = pseudo_voigt_peak(t, pk, h, eta, wdt)
        if not near.any():
            continue
        count += 1
        lp = (1.0 + cthm * np.cos(2.0 * theta) ** 2) / (2.0 * s * s * cos_t)
        y[near] += share * scale * mk * fk * lp * omega

line = header("tools/qd2k/pbso4_xray_micro_pattern.py", ["python3-cctbx", "python3-numpy"], comment="!")
with open(os.path.join(out_dir, "xray_micro.dat"), "w") as out:
    out.write(line + "\n")
    out.write("! PbSO4 Cu K-alpha pattern of the round-robin model, profile 7, anisotropic strain and size (mmm)\n")
    out.write(f"! U {u} V {v} W {w} X {x_l} Y {y_l}; scale {scale}; Cthm {cthm}; Wdt {wdt}\n")
    out.write("! " + " ".join(f"{name} {val}" for name, val in strain.items()) + "\n")
    out.write("! " + " ".join(f"{name} {val}" for name, val in size.items())
              + f"; {count} peaks, background {background}\n")
    out.write("! 2theta (degrees)  counts  sigma\n")
    for ti, yi in zip(t, y):
        out.write(f"{ti:10.3f} {yi:14.5f} {np.sqrt(yi):12.5f}\n")

# The species lines of the control file: name, f', f'', then the form factor
# coefficients a1 b1 .. a4 b4 c.
with open(os.path.join(out_dir, "species.txt"), "w") as out:
    out.write(line + "\n")
    for name, kind in (("pb", "Pb"), ("s", "S"), ("o", "O")):
        g = xray_scattering.it1992(kind, True).fetch()
        out.write(f"{name:4s} {dispersion[kind].fp():10.5f} {dispersion[kind].fdp():10.5f}   0\n")
        out.write(" ".join(f"{val:12.7f}" for pair in zip(g.array_of_a(), g.array_of_b()) for val in pair)
                  + f" {g.c():12.7f}\n")
