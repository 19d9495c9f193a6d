#!/usr/bin/python3
"""Apparent size and maximum strain along the directions of space, with
their standard deviations, for the size and strain direction-file tests.

An orthorhombic phase (a, b, c below) on a 2theta pattern of wavelength
LAMBDA: the quadratic size form (the phase's Str 2) F = s (P1 h^2 + P2 k^2 +
P3 l^2 + 2 P4 kl + 2 P5 hl + 2 P6 hk), s = 0.036475625 lambda, and the
quartic strain form of the orthorhombic Laue class (Str 1) R = 1.8203743e-4
(S400 h^4 + S040 k^4 + S004 l^4 + S220 h^2 k^2 + S202 h^2 l^2 + S022 k^2
l^2), both at 1/d^2 = 1 with (h, k, l) the reciprocal components of the unit
direction u = (sin t cos p, sin t sin p, cos t): (a u1, b u2, c u3) for this
cell. Widths, Thompson-Cox-Hastings H and eta, integral breadths and the
propagation of the parameters' deviations as the direction files define
them, in double precision; a negative size term takes the last non-negative
one of the scan (theta outer, phi inner), 10 before the first. The partial
derivatives of H and eta are checked against central finite
differences before anything is written.

Output: the inputs, then the rows for theta = 0, 10, ..., 90 and phi = 0,
30, ..., 360 of each file (theta, phi, value, sigma, h, k, l).

Run once from the repository root:
    /usr/bin/python3 tools/final_output/size_strain_directions.py \\
        > refinement/final_output/tests/data/size_strain_directions.txt
"""
import math
import os
import sys

import numpy as np

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from fixture_header import header  # noqa: E402

CELL = (5.0, 6.0, 7.0)
LAMBDA = 1.54056
# Size: IG and its sigma, Y and its sigma, P1..P6 and their sigmas. P2 < 0
# makes the term negative around the b axis.
SIZE = dict(G=0.0025, sG=0.0004, L=0.02, sL=0.003,
            P=[0.004, -0.003, 0.001, 0.0005, 0.0, 0.0002],
            sP=[0.0003, 0.0002, 0.0001, 0.0, 0.0, 0.00005])
# Strain: U and its sigma, X and its sigma, Xi and its sigma, S400 .. S022.
STRAIN = dict(G=0.01, sG=0.002, L=0.005, sL=0.001, Xi=0.3, sXi=0.05,
              P=[0.8, 0.5, 0.3, 0.2, 0.1, 0.05],
              sP=[0.05, 0.04, 0.0, 0.02, 0.01, 0.01])
PI = 3.1415927
RPL = 2.1289341


def tch(hg, hl):
    h5 = hg**5 + 2.69269 * hg**4 * hl + 2.42843 * hg**3 * hl**2 + 4.47163 * hg**2 * hl**3 \
        + 0.07842 * hg * hl**4 + hl**5
    h = abs(h5) ** 0.2
    q = hl / h
    eta = max(1.0e-6, 1.36603 * q - 0.47719 * q * q + 0.11116 * q**3)
    return h, eta


def tch_deriv(hg, hl):
    h5 = hg**5 + 2.69269 * hg**4 * hl + 2.42843 * hg**3 * hl**2 + 4.47163 * hg**2 * hl**3 \
        + 0.07842 * hg * hl**4 + hl**5
    h = abs(h5) ** 0.2
    d5g = 5 * hg**4 + 4 * 2.69269 * hg**3 * hl + 3 * 2.42843 * hg**2 * hl**2 + 2 * 4.47163 * hg * hl**3 \
        + 0.07842 * hl**4
    d5l = 2.69269 * hg**4 + 2 * 2.42843 * hg**3 * hl + 3 * 4.47163 * hg**2 * hl**2 \
        + 4 * 0.07842 * hg * hl**3 + 5 * hl**4
    dhg = 0.2 * h / h5 * d5g
    dhl = 0.2 * h / h5 * d5l
    q = hl / h
    e1 = 1.36603 - 2 * 0.47719 * q + 3 * 0.11116 * q * q
    return h, dhg, dhl, -e1 * q * dhg / h, e1 * (1 - q * dhl) / h


def check(name, analytic, f, x, rel=1e-5):
    step = 1e-6 * max(abs(x), 1e-3)
    numeric = (f(x + step) - f(x - step)) / (2 * step)
    if abs(numeric - analytic) > rel * max(abs(numeric), 1e-8) + 1e-9:
        sys.exit(f"{name}: analytic {analytic} finite difference {numeric}")


def combine(hg, hl, shg, shl):
    if abs(hl) + abs(hg) < 1e-6:
        return 0.0, 0.0, 0.0, 0.0
    h, eta = tch(hg, hl)
    _, dhg, dhl, deg, del_ = tch_deriv(hg, hl)
    check("dH/dHG", dhg, lambda v: tch(v, hl)[0], hg)
    check("dH/dHL", dhl, lambda v: tch(hg, v)[0], hl)
    check("deta/dHG", deg, lambda v: tch(v, hl)[1], hg)
    check("deta/dHL", del_, lambda v: tch(hg, v)[1], hl)
    return h, eta, (dhg * shg) ** 2 + (dhl * shl) ** 2, (deg * shg) ** 2 + (del_ * shl) ** 2


def size_monomials(h, k, l):
    return np.array([h * h, k * k, l * l, 2 * k * l, 2 * h * l, 2 * h * k])


def strain_monomials(h, k, l):
    return np.array([h**4, k**4, l**4, h * h * k * k, h * h * l * l, k * k * l * l])


def directions():
    for t in range(91):
        for p in range(361):
            tr, pr = math.radians(t), math.radians(p)
            u = (math.sin(tr) * math.cos(pr), math.sin(tr) * math.sin(pr), math.cos(tr))
            yield t, p, (CELL[0] * u[0], CELL[1] * u[1], CELL[2] * u[2])


def size_rows():
    s = 0.036475625 * LAMBDA
    q = 0.008726646 / LAMBDA
    P, sP = np.array(SIZE["P"]), np.array(SIZE["sP"])
    hg = math.sqrt(abs(SIZE["G"]))
    shg = 0.5 * SIZE["sG"] / hg if hg > 1e-9 else 0.0
    last = 10.0
    rows = []
    for t, p, hkl in directions():
        m = s * size_monomials(*hkl)
        f = float(P @ m)
        if f < 0:
            f = last
        else:
            last = f
        hl = f + SIZE["L"]
        shl = math.sqrt(float(np.sum((m * sP) ** 2)) + SIZE["sL"] ** 2)
        h, eta, vh, ve = combine(hg, hl, shg, shl)
        a = eta / PI + (1 - eta) / RPL
        beta = q * h / a
        if beta < 1e-5:
            value, sigma = 99999.0, 0.0
        else:
            value = 1 / beta
            sigma = math.sqrt((a / (q * h * h)) ** 2 * vh + (-0.15140873 / (q * h)) ** 2 * ve)
        rows.append((t, p, value, sigma) + hkl)
    return rows


def strain_rows():
    P, sP = np.array(STRAIN["P"]), np.array(STRAIN["sP"])
    G, L, X = STRAIN["G"], STRAIN["L"], STRAIN["Xi"]
    f1, f2 = 21.816616, 1.0
    rows = []
    for t, p, hkl in directions():
        m = 1.8203743e-4 * strain_monomials(*hkl)
        r = float(P @ m)
        hl = L + X * math.sqrt(abs(r))
        hg = f2 * math.sqrt(abs(G + (1 - X) ** 2 * r))
        vd = float(np.sum((m * sP) ** 2)) * 0.25 / r if r > 0 else 0.0
        shl = math.sqrt(vd * X * X + r * STRAIN["sXi"] ** 2 + STRAIN["sL"] ** 2)
        shg = 0.5 * f2 * math.sqrt((1 - X) ** 2 * ((1 - X) ** 2 * vd + 4 * STRAIN["sXi"] ** 2 * r * r)
                                   + STRAIN["sG"] ** 2) / hg if hg > 0 else 0.0
        h, eta, vh, ve = combine(hg, hl, shg, shl)
        a = eta / PI + (1 - eta) / RPL
        value = f1 * h / a
        sigma = math.sqrt((f1 / a) ** 2 * vh + (-0.15140873 * f1 * h / a ** 2) ** 2 * ve)
        rows.append((t, p, value, sigma) + hkl)
    return rows


def main():
    print(header("tools/final_output/size_strain_directions.py", ["python3-numpy"]))
    print("cell", *CELL)
    print("lambda", LAMBDA)
    print("size", SIZE["G"], SIZE["sG"], SIZE["L"], SIZE["sL"], *SIZE["P"], *SIZE["sP"])
    print("strain", STRAIN["G"], STRAIN["sG"], STRAIN["L"], STRAIN["sL"], STRAIN["Xi"], STRAIN["sXi"],
          *STRAIN["P"], *STRAIN["sP"])
    for kind, rows in (("siz", size_rows()), ("str", strain_rows())):
        for row in rows:
            if row[0] % 10 == 0 and row[1] % 30 == 0:
                print(kind, row[0], row[1], *(f"{v:.9g}" for v in row[2:]))


if __name__ == "__main__":
    main()
