#!/usr/bin/python3
"""The scipy peer of bench/nanopair_bench.cpp's whole calculation: G(r) of
the nickel cell of N^3 face-centred cells written in P 1 (4 N^3 atoms,
neutrons, Biso 0.45, 0.5 to 20 angstrom by 0.01, Qdamp 0.03, Qbroad 0.01,
delta1 1.2, a sphere of 60 angstrom; the job of the benchmark's
Nickel_Job) as a user writes it with scipy: a cKDTree over the atoms and
one over their periodic images within reach of the cell, the pairs to
Rmax plus the widest window from sparse_distance_matrix, their distances
counted in bins of 0.0001 angstrom by numpy.bincount (the distinct
distances of the cell, each its bin's mean, and their multiplicities),
each distinct distance's unit-area Gaussian of the program's width rule
evaluated on its window of +-2.15 FWHM and summed onto the grid by
numpy.bincount.

    /usr/bin/python3 tools/nanopair/time_pair_search_scipy.py --whole nickel N FILE

writes the curve (r and G a line) to FILE: the whole process to time.
With --serve it prints "ready", then answers each line "calc nickel N"
with the seconds of that curve, and 0 for any other line.
Needs python3-numpy and python3-scipy.
"""
import math
import os
import sys
import timeit

import numpy as np
from scipy.spatial import cKDTree

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from peer_common import serve  # noqa: E402

A = 3.52387
RMIN, STEP, RMAX = 0.5, 0.01, 20.0
BISO, SCALE, QDAMP, QBROAD, DELTA1 = 0.45, 1.0, 0.03, 0.01, 1.2
DIAMETER, TERMS = 60.0, 3
WINDOW = 2.15  # FWHM either side of a peak


def fwhm_of(d):
    u2 = 2.0 * BISO / (8.0 * math.pi ** 2)
    return 2.35482 * np.sqrt(u2 * (1.0 + QBROAD ** 2 * d ** 2 - DELTA1 / d))


def envelope(r):
    x = r / DIAMETER
    n = TERMS
    c = [1.0 - (k / n) * (1.5 + 0.5 * (k - 1) * (k - 2) / ((n - 1) * (n - 2))) for k in range(n - 1)]
    return np.exp(-x) * sum(c[k] * x ** k / math.factorial(k) for k in range(n - 1))


def nickel_curve(n):
    a = A * n
    base = np.array([(0, 0, 0), (0, .5, .5), (.5, 0, .5), (.5, .5, 0)])
    cells = np.stack(np.meshgrid(*[np.arange(n)] * 3, indexing="ij"), -1).reshape(-1, 3)
    cart = ((cells[:, None, :] + base[None, :, :]) / n).reshape(-1, 3) * a
    # Pairs whose windows can reach the grid's end.
    cutoff = RMAX + WINDOW * float(fwhm_of(np.array([RMAX + 1.0]))[0]) + STEP
    reach = int(math.ceil(cutoff / a))
    shifts = np.stack(np.meshgrid(*[np.arange(-reach, reach + 1)] * 3, indexing="ij"), -1).reshape(-1, 3) * a
    images = (shifts[:, None, :] + cart[None, :, :]).reshape(-1, 3)
    near = np.all((images > -cutoff) & (images < a + cutoff), axis=1)
    pairs = cKDTree(cart).sparse_distance_matrix(cKDTree(images[near]), cutoff, output_type="ndarray")
    d = pairs["v"]
    d = d[d > 0.1]
    bins = np.rint(d * 1.0e4).astype(np.int64)
    counts = np.bincount(bins)
    shell = np.nonzero(counts)[0]
    # Each distance the mean of its bin's, which holds one shell of the cell.
    dist, mult = np.bincount(bins, weights=d)[shell] / counts[shell], counts[shell].astype(float)

    r = RMIN + STEP * np.arange(int(round((RMAX - RMIN) / STEP)) + 1)
    fwhm = fwhm_of(dist)
    half = int(math.ceil(WINDOW * fwhm.max() / STEP)) + 1
    offsets = np.arange(-half, half + 1)
    idx = np.rint((dist - RMIN) / STEP).astype(np.int64)[:, None] + offsets[None, :]
    inside = (idx >= 0) & (idx < len(r)) & (np.abs(offsets[None, :]) * STEP <= WINDOW * fwhm[:, None])
    x = RMIN + idx * STEP - dist[:, None]
    g = mult[:, None] * 0.93943727 / fwhm[:, None] * np.exp(-2.7725887 * x ** 2 / fwhm[:, None] ** 2)
    s = np.bincount(idx[inside], weights=g[inside], minlength=len(r))
    rho0 = len(cart) / a ** 3
    gr = s / len(cart) / r - 4.0 * math.pi * rho0 * r
    return r, SCALE * gr * np.exp(-(QDAMP * r) ** 2 / 2.0) * envelope(r)


def main():
    if len(sys.argv) == 5 and sys.argv[1] == "--whole" and sys.argv[2] == "nickel" and sys.argv[3].isdigit():
        r, g = nickel_curve(int(sys.argv[3]))
        np.savetxt(sys.argv[4], np.column_stack([r, g]), fmt="%.5f %.6f")
        return
    serve(__doc__, answer)


def answer(words):
    if len(words) == 3 and words[:2] == ["calc", "nickel"] and words[2].isdigit():
        return timeit.timeit(lambda: nickel_curve(int(words[2])), number=1)
    return 0


if __name__ == "__main__":
    main()
