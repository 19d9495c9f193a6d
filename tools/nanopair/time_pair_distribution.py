#!/usr/bin/python3
"""Times the peer of bench/nanopair_bench.cpp: G(r) of PbSO4 (X-rays,
anisotropic U, the job of make_gr_fixtures.py) to 30 angstrom by 0.01 the
numpy way: the neighbour list of the cell that cctbx expands to P1 over the
lattice translations within reach, U projected along each pair, and each
pair's unit-area Gaussian evaluated on its window of +-2.15 FWHM, summed with
numpy.add.at.

With --serve it prints "ready", then answers each line "pdf" with its time
in seconds (0 for any other line). Run with /usr/bin/python3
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
    p1 = fx.structure(case)
    uc = p1.unit_cell()
    orth = np.array(uc.orthogonalization_matrix()).reshape(3, 3)
    cart = np.array(p1.sites_frac()) @ orth.T
    ucart = []
    for s in p1.scatterers():
        u = fx.adptbx.u_star_as_u_cart(uc, s.u_star)
        ucart.append(np.array([[u[0], u[3], u[4]], [u[3], u[1], u[5]], [u[4], u[5], u[2]]]))
    w = np.array([fx.weight(case, s.scattering_type) for s in p1.scatterers()])
    mean_b = w.mean()
    n_atoms = len(w)
    step, rmin = case["step"], case["rmin"]
    npts = int(round((rmax - rmin) / step)) + 1
    r = rmin + step * np.arange(npts)
    cutoff = rmax + 3.0
    reach = [int(math.ceil(cutoff / l)) + 1 for l in uc.parameters()[:3]]
    grid = np.mgrid[-reach[0]:reach[0] + 1, -reach[1]:reach[1] + 1, -reach[2]:reach[2] + 1].reshape(3, -1).T
    shift = grid.astype(float) @ orth.T
    s_sum = np.zeros(npts)
    half = 140  # points of the widest window: 2.15 FWHM of the widest peak at 30 angstrom
    offsets = np.arange(-half, half + 1)
    d1, d2 = case["deltas"]
    for i in range(n_atoms):
        for j in range(n_atoms):
            vec = cart[j] - cart[i] + shift
            dist = np.sqrt((vec ** 2).sum(axis=1))
            keep = (dist > 0.1) & (dist <= cutoff)
            vec, dist = vec[keep], dist[keep]
            unit = vec / dist[:, None]
            u2 = np.einsum("ni,ij,nj->n", unit, ucart[i] + ucart[j], unit)
            q = 1.0 + case["broad"] ** 2 * dist ** 2 - d1 / dist - d2 / dist ** 2
            fwhm = 2.35482 * np.sqrt(u2 * q)
            fwhm = np.where(dist < case["rcut"], fwhm * case["sratio"], fwhm)
            centre = np.rint((dist - rmin) / step).astype(int)
            idx = centre[:, None] + offsets[None, :]
            inside = (idx >= 0) & (idx < npts) & (np.abs(offsets[None, :]) * step <= 2.15 * fwhm[:, None])
            x = rmin + idx * step - dist[:, None]
            g = 0.93943727 / fwhm[:, None] * np.exp(-2.7725887 * x ** 2 / fwhm[:, None] ** 2)
            np.add.at(s_sum, idx[inside], (w[i] * w[j] / mean_b ** 2 * g)[inside])
    return s_sum / n_atoms / r - 4.0 * math.pi * n_atoms / uc.volume() * r


def main():
    if "--serve" not in sys.argv:
        print(timeit.timeit(lambda: pair_distribution(fx.PBSO4, 30.0), number=1))
        return
    print("ready", flush=True)
    for line in sys.stdin:
        if line.strip() == "pdf":
            print(timeit.timeit(lambda: pair_distribution(fx.PBSO4, 30.0), number=1), flush=True)
        else:
            print(0, flush=True)


if __name__ == "__main__":
    main()
