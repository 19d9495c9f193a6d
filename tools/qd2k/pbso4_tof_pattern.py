"""A time-of-flight neutron pattern of PbSO4 (the round-robin model of
examples/pbso4/pbso4.pcr) for qd2k: F^2 from cctbx with the refinement's
neutron scattering lengths (Pb 0.9405, S 0.2847, O 0.5803, in 10^-12 cm),
peaks of back-to-back exponentials (rise alpha = alph0 + alph1/d, decay
beta = beta0 + beta1/d^4) convolved numerically with a Gaussian of variance
sigma^2 = Sig-0 + Sig-1 d^2 + Sig-2 d^4, placed at Zero + Dtt1 d + Dtt2 d^2,
with the intensity Scale m F^2 d^4 sin(theta_bank) of a reflection of
multiplicity m on a flat background. The reflections are every one whose
peak can reach the window, from below it and from above it
(tof_data.d_range).

Writes examples/pbso4_tof/tof.dat (the exact pattern) and tof_noisy.dat
(Poisson counts of it, seeded), X, Y, sigma columns after six comment lines;
sigma is the square root of the exact count in both (weights taken from the
noisy counts themselves would pull the fit below them).

Writes also tof_strain.dat, the exact pattern of the same model broadened by
anisotropic strain: the quartic form of Laue class mmm (Stephens 1999),
sigma_Q^2 = S400 h^4 + S040 k^4 + S004 l^4 + S220 h^2 k^2 + S202 h^2 l^2 +
S022 k^2 l^2, entering the Gaussian variance of a peak as
2.5e-9 Dtt1^2 d^6 sigma_Q^2 (the time-of-flight scale of the strain term,
all of it Gaussian).

    /usr/bin/python3 tools/qd2k/pbso4_tof_pattern.py
"""
import os
import sys

import numpy as np

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from fixture_header import header  # noqa: E402
from tof_data import REACH, d_range, edge, write_pattern  # noqa: E402

from cctbx import crystal, miller, xray  # noqa: E402
from cctbx.array_family import flex  # noqa: E402
from cctbx.eltbx import xray_scattering  # noqa: E402

root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
out_dir = os.path.join(root, "examples", "pbso4_tof")

# The model (examples/pbso4_tof/pbso4_tof.pcr holds the same values).
cell = (8.482, 5.398, 6.959, 90.0, 90.0, 90.0)
atoms = [("Pb", "Pb", (0.188, 0.25, 0.167), 1.4), ("S", "S", (0.063, 0.25, 0.684), 0.4),
         ("O1", "O", (0.908, 0.25, 0.595), 1.9), ("O2", "O", (0.194, 0.25, 0.543), 1.4),
         ("O3", "O", (0.081, 0.027, 0.809), 1.2)]
lengths = {"Pb": 0.9405, "S": 0.2847, "O": 0.5803}
scale, background = 200.0, 100.0
zero, dtt1, dtt2, bank = 5.0, 4800.0, -1.5, 145.0
sig2, sig1, sig0 = 0.0, 36.0, 2.0
alph0, beta0, alph1, beta1 = 0.05, 0.03, 0.2, 0.01
t_min, step, t_max = 3000.0, 5.0, 15000.0

t = t_min + step * np.arange(int(round((t_max - t_min) / step)) + 1)

# Reflections: the range of the refinement's generator.
d_low, d_max = d_range(t_min, t_max, dtt1)
d_low = max(d_low, 0.1)
cs = crystal.symmetry(unit_cell=cell, space_group_symbol="P n m a")
sc = flex.xray_scatterer()
for label, kind, xyz, b in atoms:
    sc.append(xray.scatterer(label=label, site=xyz, b=b, occupancy=1.0, scattering_type=kind))
xs = xray.structure(crystal_symmetry=cs, scatterers=sc)
xs.scattering_type_registry(custom_dict={k: xray_scattering.gaussian(v) for k, v in lengths.items()})
ms = miller.build_set(cs, anomalous_flag=False, d_min=d_low, d_max=d_max)
f2 = flex.norm(ms.structure_factors_from_scatterers(xs, algorithm="direct").f_calc().data())
d = np.array(ms.d_spacings().data())
mult = np.array(ms.multiplicities().data(), dtype=float)
f2 = np.array(f2)
pos = zero + dtt1 * d + dtt2 * d * d
keep = (pos <= t_max + REACH) & (pos >= dtt1 * d_low)
d, mult, f2, pos = d[keep], mult[keep], f2[keep], pos[keep]
hkl = np.array(ms.indices(), dtype=float)[keep]
sin_bank = np.sin(np.radians(bank / 2.0))




def pattern(extra_variance):
    """The pattern with a further Gaussian variance per reflection."""
    y = np.full_like(t, background)
    for dk, mk, fk, tk, ek in zip(d, mult, f2, pos, extra_variance):
        a = alph0 + alph1 / dk
        b = beta0 + beta1 / dk ** 4
        s2 = sig0 + sig1 * dk ** 2 + sig2 * dk ** 4 + ek
        near = np.abs(t - tk) < 60.0 * np.sqrt(s2) + 60.0 / min(a, b)
        dt = t[near] - tk
        # Pulse N exp(a u) for u < 0, N exp(-b u) for u > 0, of unit area:
        # the peak at t - T = dt is the integral of pulse(u) G(dt - u).
        n = a * b / (a + b)
        omega = n * (edge(dt, a, s2, +1.0) + edge(dt, b, s2, -1.0))
        y[near] += scale * mk * fk * dk ** 4 * sin_bank * omega
    return y


y = pattern(np.zeros_like(d))

rng = np.random.default_rng(20261219)
noisy = rng.poisson(y).astype(float)
line = header("tools/qd2k/pbso4_tof_pattern.py", ["python3-cctbx", "python3-numpy"], comment="!")
comments = ["PbSO4 time-of-flight pattern of the round-robin model, bank at 145 degrees",
            f"Zero {zero} Dtt1 {dtt1} Dtt2 {dtt2}; Sig-1 {sig1} Sig-0 {sig0}",
            f"alph0 {alph0} beta0 {beta0} alph1 {alph1} beta1 {beta1}; scale {scale}",
            f"{len(d)} reflections, background {background}"]
for name, values in (("tof.dat", y), ("tof_noisy.dat", noisy)):
    write_pattern(os.path.join(out_dir, name), line, comments, t, values, y)

# The strain-broadened pattern.
strain = {"S_400": 0.2, "S_040": 0.5, "S_004": 0.3, "S_220": 0.1, "S_202": -0.05, "S_022": 0.08}
h, k, l2 = hkl[:, 0] ** 2, hkl[:, 1] ** 2, hkl[:, 2] ** 2
sigma_q2 = (strain["S_400"] * h * h + strain["S_040"] * k * k + strain["S_004"] * l2 * l2
            + strain["S_220"] * h * k + strain["S_202"] * h * l2 + strain["S_022"] * k * l2)
assert (sigma_q2 > 0.0).all()
y_strain = pattern(2.5e-9 * dtt1 * dtt1 * d ** 6 * sigma_q2)
write_pattern(os.path.join(out_dir, "tof_strain.dat"), line,
              ["PbSO4 time-of-flight pattern of the round-robin model with anisotropic strain (mmm)",
               f"Zero {zero} Dtt1 {dtt1} Dtt2 {dtt2}; Sig-1 {sig1} Sig-0 {sig0}; scale {scale}",
               f"alph0 {alph0} beta0 {beta0} alph1 {alph1} beta1 {beta1}",
               " ".join(f"{name} {v}" for name, v in strain.items())],
              t, y_strain, y_strain)
