#!/usr/bin/python3
"""A numpy model of the effective-reflection counts and the region sums of
the refinement analysis, on the committed column profile file and rewritten
control file of a short PbSO4 neutron run (programs/qd2k/tests/
pbso4_analysis_test.cpp, Ana 1, 10-90 degrees).

From the column file: the points (2theta, Yobs, Ycal), the reflection
positions (zero shift included) and their indices. From the rewritten
control file: the refined zero, U, V, W and the peak range Wdt; from the
example's control file the starting cell, wavelength, zero and U, V, W.
A reflection's FWHM is H = sqrt(U tan^2(theta) + V tan(theta) + W) at its
position without the zero shift. The points a reflection covers are fixed
in the first cycle, from the starting model: its starting position (the
cell's d-spacing of its indices) +/- Wdt times its starting FWHM. A point's
neighbour list runs from the first to the last reflection that covers it
(the first point whose first reflection is above 1 starts at 1); a
reflection whose window lies wholly past either end covers no point.

- Nind: the reflections of the first wavelength (all here) whose position
  lies in the range of the points, the ones the sums below run over;
- Enref at the levels q = 1, 1/2, 1/4: sum over the reflections r of
  1 / max(1, the number of reflections r' of the list of the point nearest
  r with |x(r') - x(r)| <= q H(r)) (one phase: the fractions are 1);
- Reg1..Reg4: sums of Yobs - Ycal over the points that some reflection
  covers, in four quarters of the point numbers (npts div 4 points each,
  the last quarter taking the rest).

Run once from the repository root:
    /usr/bin/python3 tools/final_output/analysis_reference.py \\
        > programs/qd2k/tests/data/pbso4_analysis_reference.txt
"""
import os
import sys

import numpy as np

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from fixture_header import header  # noqa: E402

DATA = "programs/qd2k/tests/data"


def control_values(path):
    """Zero, Wdt, U, V, W of the rewritten control file."""
    lines = open(path).read().splitlines()

    def after(label):
        i = next(k for k, ln in enumerate(lines) if ln.startswith(label))
        return [float(v) for v in lines[i + 1].split()]

    zero = after("!  Zero ")[0]
    wdt = after("! Lambda1")[4]
    u, v, w = after("!       U ")[:3]
    return zero, wdt, u, v, w


def starting_values(path):
    """Cell lengths (orthorhombic), wavelength, zero, U, V, W of the example."""
    lines = open(path).read().splitlines()

    def after(label):
        i = next(k for k, ln in enumerate(lines) if ln.startswith(label))
        return [float(v) for v in lines[i + 1].split()]

    return after("!     a ")[:3], after("! Lambda1")[0], after("!  Zero ")[0], after("!       U ")[:3]


def column_file(path):
    lines = open(path).read().splitlines()
    head = next(i for i, ln in enumerate(lines) if ln.startswith(" 2Theta\t"))
    rows = [ln.split("\t") for ln in lines[head + 1:]]
    points = np.array([[float(v) for v in r[:3]] for r in rows if r[1].strip()])
    refl = np.array([float(r[0]) for r in rows if not r[1].strip()])
    hkl = np.array([[int(v) for v in r[6].strip("()").split()] for r in rows if not r[1].strip()])
    return points, refl, hkl


def fwhm(tth, u, v, w):
    t = np.tan(np.radians(tth) / 2.0)
    return np.sqrt(u * t * t + v * t + w)


def main():
    print(header("tools/final_output/analysis_reference.py", ["python3-numpy"]))
    zero, wdt, u, v, w = control_values(os.path.join(DATA, "pbso4_analysis.pcr"))
    points, x, hkl = column_file(os.path.join(DATA, "pbso4_analysis.prf"))
    cell, wavelength, zero0, uvw0 = starting_values("examples/pbso4/pbso4.pcr")
    tth, yobs, ycal = points.T
    npts = len(tth)
    thmin, step = tth[0], (tth[-1] - tth[0]) / (npts - 1)
    h = fwhm(x - zero, u, v, w)
    d = 1.0 / np.sqrt(((hkl / np.array(cell)) ** 2).sum(axis=1))
    x0 = np.degrees(2.0 * np.arcsin(wavelength / (2.0 * d)))
    h0 = fwhm(x0, *uvw0)
    x0 = x0 + zero0

    def index(xx):
        return np.trunc((xx - thmin) / step + 1.5).astype(int)

    first = np.zeros(npts + 1, dtype=int)
    last = np.zeros(npts + 1, dtype=int)
    for j in range(len(x)):
        # A window wholly past either end reaches no point.
        lo, hi = max(index(x0[j] - wdt * h0[j]), 1), min(index(x0[j] + wdt * h0[j]), npts)
        if lo > hi:
            continue
        last[lo:hi + 1] = j + 1
        fresh = first[lo:hi + 1] == 0
        first[lo:hi + 1][fresh] = j + 1
    above = np.nonzero(first[1:] > 1)[0]
    if len(above):
        first[above[0] + 1] = 1

    # The reflections the pattern measures: those whose peak lies in its
    # range (a listed peak past an end reaches into it by its tail alone).
    inside = [r for r in range(len(x)) if thmin <= x[r] <= tth[-1]]
    enref = np.zeros(3)
    for r in inside:
        i = index(x[r])
        f, lt = max(first[i], 1), last[i]
        near = x[f - 1:lt]
        for k, q in enumerate((1.0, 0.5, 0.25)):
            s = np.count_nonzero((near >= x[r] - q * h[r]) & (near <= x[r] + q * h[r]))
            enref[k] += 1.0 / max(s, 1.0)

    quarter = npts // 4
    used = first[1:] != 0
    number = np.arange(1, npts + 1)
    region = np.minimum((number - 1) // quarter, 3) if quarter > 0 else np.full(npts, 3)
    sums = [np.sum((yobs - ycal)[used & (region == k)]) for k in range(4)]
    print("# points reflections | nind | enref p=1 p=1/2 p=1/4 | regions Reg1 Reg2 Reg3 Reg4")
    print("points", npts, len(x))
    print("nind", len(inside))
    print("enref", " ".join(f"{e:.6f}" for e in enref))
    print("regions", " ".join(f"{s:.4f}" for s in sums))


if __name__ == "__main__":
    main()
