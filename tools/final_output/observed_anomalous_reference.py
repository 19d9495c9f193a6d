#!/usr/bin/python3
"""Two synthetic X-ray patterns of one phase, a resonant one (pattern 1:
peak heights changed by +/-10 %) and its reference (pattern 2: another zero
shift, polarisation and grid), and a numpy model of their observed
anomalous differences (the plot graphics file of the final-output tests).

Per pattern: 2theta, Yobs, Ycal and the background of each point (Ycal
without background; Yobs = Ycal + background + a fixed ripple). The model:
x = 2 sin(theta)/lambda with theta = (2theta - zero)/2, the Lorentz-
polarisation L = 0.5/(cos(theta) sin^2(theta)) (1 - R + R cos^2(2 theta)),
O = (Yobs - background)/L and C = Ycal/L; the resonant O and C scaled by the
ratio of the calculated sums (reference over resonant); the four columns
interpolated by np.interp on the common grid of M (the larger point count)
points from the larger first to the smaller last abscissa; the curves
dO = O1 - O2, dC = C1 - C2 and K + dO - dC with K = 1.2 min(dO).

When the committed plot graphics file exists (written by the test with
QS_WRITE_FIXTURES=1), np.loadtxt reads its data lines (comments "#"): three
curves of M rows, compared here with the model; the line "pgf" gives the
rows and the largest difference over the largest |value|.

Run once from the repository root (then again after the test wrote the
file):
    /usr/bin/python3 tools/final_output/observed_anomalous_reference.py \\
        > refinement/final_output/tests/data/observed_anomalous.txt
"""
import os
import sys

import numpy as np

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from fixture_header import header  # noqa: E402

PGF = "refinement/final_output/tests/data/observed_anomalous.pgf"
PEAKS = [(22.0, 900.0), (24.5, 400.0), (27.3, 1500.0), (29.0, 250.0), (31.8, 700.0), (33.5, 1100.0)]
# lambda, zero, Rpolarz, first 2theta, step, points, height factors
PATTERNS = {1: (1.5406, 0.015, 0.0, 20.0, 0.1, 151, [1.1, 0.9, 1.1, 0.9, 1.1, 0.9]),
            2: (1.5406, -0.02, 0.4, 20.03, 0.125, 121, [1.0] * 6)}


def pattern(k):
    lam, zero, r, first, step, n, f = PATTERNS[k]
    tth = np.round(first + step * np.arange(n), 6)
    ycal = sum(a * fk * np.exp(-4.0 * np.log(2.0) * ((tth - zero - pos) / 0.3) ** 2)
               for (pos, a), fk in zip(PEAKS, f))
    bkg = 40.0 + 0.5 * (tth - 20.0)
    yobs = ycal + bkg + 3.0 * np.sin(1.7 * np.arange(n))
    return lam, zero, r, tth, np.round(yobs, 4), np.round(ycal, 4), np.round(bkg, 4)


def reduce(lam, zero, r, tth, yobs, ycal, bkg):
    th = np.radians((tth - zero) * 0.5)
    s, c = np.sin(th), np.cos(th)
    lp = 0.5 / (c * s * s) * (1.0 - r + r * (1.0 - 2.0 * s * s) ** 2)
    return 2.0 * s / lam, (yobs - bkg) / lp, ycal / lp


def main():
    print(header("tools/final_output/observed_anomalous_reference.py", ["python3-numpy"]))
    print("# pattern k lambda zero Rpolarz points | point k i 2theta Yobs Ycal background |"
          " curve j x dObs dCal difference | pgf rows relative-difference")
    data = {k: pattern(k) for k in (1, 2)}
    for k, (lam, zero, r, tth, yobs, ycal, bkg) in data.items():
        print("pattern", k, lam, zero, r, len(tth))
        for i in range(len(tth)):
            print("point", k, i + 1, f"{tth[i]:.6f}", f"{yobs[i]:.4f}", f"{ycal[i]:.4f}", f"{bkg[i]:.4f}")
    x1, o1, c1 = reduce(*data[1])
    x2, o2, c2 = reduce(*data[2])
    h = c2.sum() / c1.sum()
    o1, c1 = o1 * h, c1 * h
    m = max(len(x1), len(x2))
    grid = np.linspace(max(x1[0], x2[0]), min(x1[-1], x2[-1]), m)
    d_obs = np.interp(grid, x1, o1) - np.interp(grid, x2, o2)
    d_cal = np.interp(grid, x1, c1) - np.interp(grid, x2, c2)
    diff = 1.2 * d_obs.min() + d_obs - d_cal
    for j in range(m):
        print("curve", j + 1, f"{grid[j]:.7f}", f"{d_obs[j]:.6f}", f"{d_cal[j]:.6f}", f"{diff[j]:.6f}")
    if os.path.exists(PGF):
        rows = np.loadtxt(PGF, comments="#")
        model = np.concatenate([np.column_stack([grid, y]) for y in (d_obs, d_cal, diff)])
        assert rows.shape == model.shape, rows.shape
        scale = np.abs(model[:, 1]).max()
        assert np.abs(rows[:, 0] - model[:, 0]).max() < 2e-6
        print("pgf", rows.shape[0], f"{np.abs(rows[:, 1] - model[:, 1]).max() / scale:.2e}")


if __name__ == "__main__":
    main()
