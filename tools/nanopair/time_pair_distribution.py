#!/usr/bin/python3
"""Times the peer of bench/nanopair_bench.cpp: G(r) of PbSO4 (X-rays,
anisotropic U, the job of make_gr_fixtures.py) to 30 angstrom by 0.01 the
numpy way: the neighbour list of the cell that cctbx expands to P1 over the
lattice translations within reach, U projected along each pair, and each
pair's unit-area Gaussian evaluated on its window of +-2.15 FWHM, summed with
numpy.add.at.

With --whole nickel N FILE it writes the curve of the nickel cell of N^3
face-centred cells (below) to FILE and ends: a whole process to time; with
--whole-fit nickel N FILE, the values of its fit (below).
With --serve it prints "ready", then answers each line "pdf" with its time
in seconds, and each line "jac N" with the time of the unit cell's curve to
20 angstrom with a forward-difference Jacobian of N parameters (the curve
N + 1 times, the cost of such a Jacobian); "calc nickel N" and "fit nickel
N" with the time of the nickel cell of N^3 face-centred cells (4 N^3 atoms,
neutrons, Biso 0.45, to 20 angstrom by 0.01; the job of nickel_cell_job):
its G(r) the windowed numpy way (the windows of a block of pairs at a
time, summed by numpy.bincount), and scipy's least_squares of scale, Qdamp,
Qbroad and delta1 from 0.8, 1.2, 1.5 and 0.9 times the values of the
curve, over the pairs merged to their distinct distances first, with
two-point derivatives; 0 for any other line. Run with /usr/bin/python3
(python3-cctbx, python3-numpy, python3-scipy).
"""
import math
import os
import sys
import timeit

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_gr_fixtures as fx  # noqa: E402


def pair_distribution(case, rmax):
    r, n_atoms, rho0 = fx.grid_and_density(case, rmax)
    step, rmin, npts = case["step"], case["rmin"], len(r)
    s_sum = np.zeros(npts)
    half = 140  # points of the widest window: 2.15 FWHM of the widest peak at 30 angstrom
    offsets = np.arange(-half, half + 1)
    for amp, dist, fwhm in fx.pair_peaks(case, rmax):
        idx = np.rint((dist - rmin) / step).astype(int)[:, None] + offsets[None, :]
        inside = (idx >= 0) & (idx < npts) & (np.abs(offsets[None, :]) * step <= 2.15 * fwhm[:, None])
        x = rmin + idx * step - dist[:, None]
        g = 0.93943727 / fwhm[:, None] * np.exp(-2.7725887 * x ** 2 / fwhm[:, None] ** 2)
        np.add.at(s_sum, idx[inside], (amp * g)[inside])
    return s_sum / n_atoms / r - 4.0 * math.pi * rho0 * r


NICKEL_A = 3.52387
NICKEL = dict(rmin=0.5, step=0.01, rmax=20.0, biso=0.45, scale=1.0, damp=0.03, broad=0.01, delta1=1.2,
              size=60.0, terms=3)


def nickel_pairs(n):
    """The distances of every pair of the P1 cell of n^3 nickel cells within
    rmax + 3 angstrom (both directions), the atom count and the density."""
    a = NICKEL_A * n
    base = np.array([(0, 0, 0), (0, .5, .5), (.5, 0, .5), (.5, .5, 0)])
    cells = np.array([(i, j, k) for i in range(n) for j in range(n) for k in range(n)], dtype=float)
    frac = ((cells[:, None, :] + base[None, :, :]) / n).reshape(-1, 3)
    cart = frac * a
    cutoff = NICKEL["rmax"] + 3.0
    reach = int(math.ceil(cutoff / a)) + 1
    grid = np.mgrid[-reach:reach + 1, -reach:reach + 1, -reach:reach + 1].reshape(3, -1).T * a
    out = []
    for i in range(len(cart)):
        vec = (cart[None, :, :] - cart[i] + grid[:, None, :]).reshape(-1, 3)
        dist = np.sqrt((vec ** 2).sum(axis=1))
        out.append(dist[(dist > 0.1) & (dist <= cutoff)])
    return np.concatenate(out), len(cart), len(cart) / a ** 3


def nickel_curve(dist, weight, n_atoms, rho0, r, scale, damp, broad, delta1):
    c = NICKEL
    u2 = 2.0 * c["biso"] / (8.0 * math.pi ** 2)
    fwhm = 2.35482 * np.sqrt(u2 * (1.0 + broad ** 2 * dist ** 2 - delta1 / dist))
    g = (weight[:, None] * 0.93943727 / fwhm[:, None] *
         np.exp(-2.7725887 * (r[None, :] - dist[:, None]) ** 2 / fwhm[:, None] ** 2)).sum(axis=0)
    g = g / n_atoms / r - 4.0 * math.pi * rho0 * r
    return scale * g * np.exp(-(damp * r) ** 2 / 2.0) * envelope(r, c["size"], c["terms"])


def envelope(r, d, n):
    return fx.envelope(r, d, n)


def nickel_calc(n):
    c = NICKEL
    dist, n_atoms, rho0 = nickel_pairs(n)
    r = c["rmin"] + c["step"] * np.arange(int(round((c["rmax"] - c["rmin"]) / c["step"])) + 1)
    u2 = 2.0 * c["biso"] / (8.0 * math.pi ** 2)
    half = 60
    offsets = np.arange(-half, half + 1)
    s_sum = np.zeros(len(r))
    # The windows of the pairs a block at a time: some 100 MB an array.
    for first in range(0, len(dist), 100000):
        d = dist[first:first + 100000]
        fwhm = 2.35482 * np.sqrt(u2 * (1.0 + c["broad"] ** 2 * d ** 2 - c["delta1"] / d))
        idx = np.rint((d - c["rmin"]) / c["step"]).astype(int)[:, None] + offsets[None, :]
        inside = (idx >= 0) & (idx < len(r)) & (np.abs(offsets[None, :]) * c["step"] <= 2.15 * fwhm[:, None])
        x = c["rmin"] + idx * c["step"] - d[:, None]
        g = 0.93943727 / fwhm[:, None] * np.exp(-2.7725887 * x ** 2 / fwhm[:, None] ** 2)
        s_sum += np.bincount(idx[inside], weights=g[inside], minlength=len(r))
    g = s_sum / n_atoms / r - 4.0 * math.pi * rho0 * r
    return c["scale"] * g * np.exp(-(c["damp"] * r) ** 2 / 2.0) * envelope(r, c["size"], c["terms"])


def nickel_fit(n):
    from scipy.optimize import least_squares
    c = NICKEL
    dist, n_atoms, rho0 = nickel_pairs(n)
    shells, weight = np.unique(np.round(dist, 5), return_counts=True)
    r = c["rmin"] + c["step"] * np.arange(int(round((c["rmax"] - c["rmin"]) / c["step"])) + 1)
    truth = [c["scale"], c["damp"], c["broad"], c["delta1"]]
    obs = nickel_curve(shells, weight.astype(float), n_atoms, rho0, r, *truth)
    sigma = 0.01 * np.abs(obs).max()
    start = [v * f for v, f in zip(truth, (0.8, 1.2, 1.5, 0.9))]
    fit = least_squares(lambda p: (obs - nickel_curve(shells, weight.astype(float), n_atoms, rho0, r, *p)) / sigma,
                        start, jac="2-point", xtol=1e-6, ftol=1e-10)
    return fit.x


def main():
    if len(sys.argv) == 5 and sys.argv[1] == "--whole" and sys.argv[2] == "nickel" and sys.argv[3].isdigit():
        # One whole process: the nickel cell's curve written to a file.
        c = NICKEL
        g = nickel_calc(int(sys.argv[3]))
        r = c["rmin"] + c["step"] * np.arange(len(g))
        np.savetxt(sys.argv[4], np.column_stack([r, g]), fmt="%.5f %.6f")
        return
    if len(sys.argv) == 5 and sys.argv[1] == "--whole-fit" and sys.argv[2] == "nickel" and sys.argv[3].isdigit():
        # One whole process: the nickel cell's fit, its values written to a file.
        np.savetxt(sys.argv[4], nickel_fit(int(sys.argv[3])), fmt="%.6f")
        return
    if "--serve" not in sys.argv:
        print(timeit.timeit(lambda: pair_distribution(fx.PBSO4, 30.0), number=1))
        return
    print("ready", flush=True)
    for line in sys.stdin:
        words = line.split()
        if words == ["pdf"]:
            print(timeit.timeit(lambda: pair_distribution(fx.PBSO4, 30.0), number=1), flush=True)
        elif len(words) == 3 and words[0] in ("calc", "fit") and words[1] == "nickel" and words[2].isdigit():
            run = nickel_calc if words[0] == "calc" else nickel_fit
            print(timeit.timeit(lambda: run(int(words[2])), number=1), flush=True)
        elif len(words) == 2 and words[0] == "jac" and words[1].isdigit():
            print(timeit.timeit(lambda: pair_distribution(fx.PBSO4, 20.0), number=int(words[1]) + 1), flush=True)
        else:
            print(0, flush=True)


if __name__ == "__main__":
    main()
