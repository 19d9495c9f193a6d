"""A time-of-flight neutron pattern of fcc C60 (a = 14.17 A) for qd2k, each
molecule a spherical shell of 60 carbon atoms of radius R = 3.55 A: F = 4 x
60 b_C sin(QR)/(QR) exp(-Biso s^2) on the reflections h, k, l all even or
all odd (b_C the refinement's neutron length of carbon, Q = 2 pi / d).
Peaks are back-to-back exponentials (rise alpha = alph0 + alph1/d, decay
beta = beta0 + beta1/d^4) convolved with a Gaussian of variance Sig-0 +
Sig-1 d^2, in the closed form of the convolution (scipy's scaled erfc),
placed at Zero + Dtt1 d + Dtt2 d^2 with the intensity Scale m F^2 d^4
sin(theta_bank) of a reflection of multiplicity m, on a flat background;
the reflections are every one whose peak can reach the window
(tof_data.d_range).

Writes examples/c60_tof/c60.dat (the exact pattern), c60_noisy.dat (Poisson
counts of it, seeded), X, Y, sigma columns after six comment lines (sigma
the square root of the exact count), and c60.pcr, the control file of the
model with the shell radius refined.

    /usr/bin/python3 tools/qd2k/c60_shell_pattern.py
"""
import itertools
import os
import sys

import numpy as np
from scipy import special

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "structure_factors"))
from fixture_header import header  # noqa: E402
from make_sf_fixtures import FERMI  # noqa: E402
from tof_data import REACH, d_range, write_pattern  # noqa: E402

root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
out_dir = os.path.join(root, "examples", "c60_tof")

a_cell, radius, atoms_per_shell, biso = 14.17, 3.55, 60.0, 2.0
b_carbon = FERMI["C"]
scale, background = 0.05, 200.0
zero, dtt1, dtt2, bank = 3.0, 1600.0, -0.5, 145.0
sig1, sig0 = 9.0, 4.0
alph0, beta0, alph1, beta1 = 0.05, 0.03, 0.2, 0.01
t_min, step, t_max = 3000.0, 4.0, 14000.0
t = t_min + step * np.arange(int(round((t_max - t_min) / step)) + 1)

d_low, d_max = d_range(t_min, t_max, dtt1)
refl = []
top = int(a_cell / d_low) + 1
for h in range(top + 1):
    for k in range(h + 1):
        for l in range(k + 1):
            if len({h % 2, k % 2, l % 2}) != 1 or h == 0:
                continue
            d = a_cell / np.sqrt(h * h + k * k + l * l)
            if not d_low <= d <= d_max:
                continue
            images = {tuple(s * v for s, v in zip(signs, perm))
                      for perm in itertools.permutations((h, k, l)) for signs in itertools.product((1, -1), repeat=3)}
            refl.append((d, len(images)))
d = np.array([r[0] for r in refl])
mult = np.array([r[1] for r in refl], dtype=float)
x = 2.0 * np.pi / d * radius
s2 = 1.0 / (4.0 * d * d)
f2 = (4.0 * atoms_per_shell * b_carbon * np.sin(x) / x * np.exp(-biso * s2)) ** 2
pos = zero + dtt1 * d + dtt2 * d * d
keep = (pos <= t_max + REACH) & (pos >= dtt1 * d_low)
d, mult, f2, pos = d[keep], mult[keep], f2[keep], pos[keep]
sin_bank = np.sin(np.radians(bank / 2.0))


def pulse(dt, a, b, s2):
    """Back-to-back exponentials of unit area convolved with the unit
    Gaussian of variance s2, at dt from the peak."""
    s = np.sqrt(s2)
    n = a * b / (2.0 * (a + b))
    y = (a * s2 + dt) / (np.sqrt(2.0) * s)
    z = (b * s2 - dt) / (np.sqrt(2.0) * s)
    g = np.exp(-dt * dt / (2.0 * s2))

    def side(rate, arg, sign):
        # exp(rate (rate s2 / 2 + sign dt)) erfc(arg), through erfcx where
        # erfc would underflow.
        with np.errstate(over="ignore", invalid="ignore"):
            return np.where(arg >= 0.0, g * special.erfcx(arg),
                            np.exp(rate * (rate * s2 / 2.0 + sign * dt)) * special.erfc(arg))
    return n * (side(a, y, 1.0) + side(b, z, -1.0))


y = np.full_like(t, background)
for dk, mk, fk, tk in zip(d, mult, f2, pos):
    a = alph0 + alph1 / dk
    b = beta0 + beta1 / dk ** 4
    s2k = sig0 + sig1 * dk ** 2
    near = np.abs(t - tk) < 60.0 * np.sqrt(s2k) + 60.0 / min(a, b)
    y[near] += scale * mk * fk * dk ** 4 * sin_bank * pulse(t[near] - tk, a, b, s2k)

rng = np.random.default_rng(20261220)
noisy = rng.poisson(y).astype(float)
line = header("tools/qd2k/c60_shell_pattern.py", ["python3-numpy", "python3-scipy"], comment="!")
comments = ["fcc C60 as spherical shells of 60 carbon atoms, time-of-flight bank at 145 degrees",
            f"a {a_cell} R {radius} Biso {biso}; Zero {zero} Dtt1 {dtt1} Dtt2 {dtt2}",
            f"Sig-1 {sig1} Sig-0 {sig0}; alph0 {alph0} beta0 {beta0} alph1 {alph1} beta1 {beta1}",
            f"{len(d)} reflections, scale {scale}, background {background}"]
for name, values in (("c60.dat", y), ("c60_noisy.dat", noisy)):
    write_pattern(os.path.join(out_dir, name), line, comments, t, values, y)
print(len(d), "reflections; counts", y.min(), y.max())
