#!/usr/bin/env python3
"""Writes library/patterns/tests/data/merge_cubic_spline.txt: two patterns
(x, y in float32) and their merge on the common grid (step 0.02 from 10 to
17, each scaled to a maximum of 1000): the average, over the patterns whose
range covers the abscissa, of scipy's CubicSpline clamped to the slopes of
the first and the last interval. Layout after the header: "pattern n" and n
lines "x y" for each pattern, then "merged m" and m lines "x y count".
Run with /usr/bin/python3 (python3-scipy, python3-numpy).
"""
import os
import sys

import numpy as np
from scipy.interpolate import CubicSpline

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from fixture_header import header  # noqa: E402

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
OUT = os.path.join(ROOT, "library", "patterns", "tests", "data", "merge_cubic_spline.txt")


def pattern(x0, step, n, f):
    x = np.float32(x0) + np.arange(n, dtype=np.float32) * np.float32(step)
    return x.astype(np.float32), f(x.astype(np.float64)).astype(np.float32)


def main():
    pats = [pattern(10.0, 0.05, 101, lambda x: 50 + 40 * np.sin(x) + 5 * np.cos(3 * x)),
            pattern(12.0, 0.02, 251, lambda x: 200 + 100 * np.cos(x))]
    lo, hi, s = np.float32(10.0), max(p[0][-1] for p in pats), np.float32(0.02)
    m = int(round((float(hi) - float(lo)) / float(s))) + 1
    grid = (np.arange(m, dtype=np.float32) * s + lo).astype(np.float32)
    total, count = np.zeros(m), np.zeros(m, dtype=int)
    for x, y in pats:
        xd, yd = x.astype(np.float64), y.astype(np.float64)
        spline = CubicSpline(xd, yd, bc_type=((1, (yd[1] - yd[0]) / (xd[1] - xd[0])),
                                              (1, (yd[-1] - yd[-2]) / (xd[-1] - xd[-2]))))
        inside = (grid >= x[0] - 0.01 * s) & (grid <= x[-1] + 0.01 * s)
        total[inside] += 1000.0 / float(y.max()) * spline(grid[inside].astype(np.float64))
        count[inside] += 1
    with open(OUT, "w") as f:
        f.write(header("tools/patterns/make_merge_fixture.py", ["python3-scipy", "python3-numpy"]) + "\n")
        for x, y in pats:
            f.write("pattern %d\n" % len(x))
            f.writelines("%.9g %.9g\n" % (a, b) for a, b in zip(x, y))
        f.write("merged %d\n" % m)
        f.writelines("%.9g %.9g %d\n" % (a, t / c if c else 0.0, c) for a, t, c in zip(grid, total, count))


if __name__ == "__main__":
    main()
