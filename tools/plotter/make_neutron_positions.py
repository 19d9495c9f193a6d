#!/usr/bin/python3
"""The isolated strong reflections of examples/pbso4/neutron.dat above 60
degrees 2theta, at the positions cctbx's miller.build_set gives for the cell
qd2k refines on it, for the plotter's constant-wavelength fit.

A reflection is kept when no other lies within 1.4 widths of it (the width
from the refined U, V, W) and the observed pattern stands at least 250
counts above its lowest point over the reflection's +-1.2 widths, with
its highest point within a quarter width of the reflection (no stronger
neighbour). Each line:
2theta h k l width. The refined zero is written beside the cell: the test
compares the fitted positions with cctbx's plus that zero.

plotter/peakfit/tests/data/neutron_positions.txt

    /usr/bin/python3 tools/plotter/make_neutron_positions.py
"""
import math
import os
import sys

import numpy as np
from cctbx import crystal, miller

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from fixture_header import header  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
OUT = os.path.join(ROOT, "plotter", "peakfit", "tests", "data", "neutron_positions.txt")
DATA = os.path.join(ROOT, "examples", "pbso4", "neutron.dat")

# qd2k's refinement of examples/pbso4 (pbso4.pcr as rewritten by the run).
WAVELENGTH = 1.909
CELL = (8.465067, 5.388344, 6.947159, 90.0, 90.0, 90.0)
ZERO = -0.14086
U, V, W, ETA = 0.159118, -0.427737, 0.433189, 0.35360


def width(two_theta):
    t = math.tan(math.radians(two_theta / 2))
    return math.sqrt(U * t * t + V * t + W)


def pattern():
    with open(DATA) as f:
        start, step, _ = (float(v) for v in f.readline().split()[:3])
        counts = [float(v) for line in f for v in line.split()]
    return start + step * np.arange(len(counts)), np.array(counts)


def main():
    cs = crystal.symmetry(unit_cell=CELL, space_group_symbol="P n m a")
    d_min = WAVELENGTH / (2 * math.sin(math.radians(155.0 / 2)))
    ms = miller.build_set(cs, anomalous_flag=False, d_min=d_min)
    rows = sorted((2 * math.degrees(math.asin(WAVELENGTH / (2 * d))), hkl)
                  for hkl, d in zip(ms.indices(), ms.d_spacings().data()))
    x, y = pattern()
    out = [header("tools/plotter/make_neutron_positions.py", ["python3-cctbx", "python3-numpy"]),
           "lambda %.4f" % WAVELENGTH,
           "cell " + " ".join("%.6f" % c for c in CELL),
           "zero %.5f" % ZERO,
           "uvw %.6f %.6f %.6f eta %.5f" % (U, V, W, ETA)]
    for i, (t, hkl) in enumerate(rows):
        if t < 60 or t > 150:
            continue
        w = width(t)
        others = [abs(r[0] - t) for j, r in enumerate(rows) if j != i]
        if min(others) < 1.4 * w:
            continue
        inside = (x > t + ZERO - 1.2 * w) & (x < t + ZERO + 1.2 * w)
        if y[inside].max() - y[inside].min() < 250:
            continue
        if abs(x[inside][np.argmax(y[inside])] - (t + ZERO)) > 0.25 * w:
            continue
        out.append("%.5f %d %d %d %.5f" % (t, hkl[0], hkl[1], hkl[2], w))
    with open(OUT, "w") as f:
        f.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
