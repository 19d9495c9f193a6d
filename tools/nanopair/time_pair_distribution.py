#!/usr/bin/python3
"""Times the peer of bench/nanopair_bench.cpp: G(r) of PbSO4 (X-rays,
anisotropic U, the job of make_gr_fixtures.py) to 30 angstrom by 0.01 the
numpy way: the neighbour list of the cell that cctbx expands to P1 over the
lattice translations within reach, U projected along each pair, and each
pair's unit-area Gaussian evaluated on its window of +-2.15 FWHM, summed with
numpy.add.at.

With --serve it prints "ready", then answers each line "pdf" with its time
in seconds, and each line "jac N" with the time of the unit cell's curve to
20 angstrom with a forward-difference Jacobian of N parameters (the curve
N + 1 times, the cost of such a Jacobian); 0 for any other line. Run with /usr/bin/python3
(python3-cctbx, python3-numpy).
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


def main():
    if "--serve" not in sys.argv:
        print(timeit.timeit(lambda: pair_distribution(fx.PBSO4, 30.0), number=1))
        return
    print("ready", flush=True)
    for line in sys.stdin:
        words = line.split()
        if words == ["pdf"]:
            print(timeit.timeit(lambda: pair_distribution(fx.PBSO4, 30.0), number=1), flush=True)
        elif len(words) == 2 and words[0] == "jac" and words[1].isdigit():
            print(timeit.timeit(lambda: pair_distribution(fx.PBSO4, 20.0), number=int(words[1]) + 1), flush=True)
        else:
            print(0, flush=True)


if __name__ == "__main__":
    main()
