"""Fixture of the pair-distribution calculation of a large P 1 cell: a box
of 5 x 5 x 5 face-centred nickel cells (500 atoms) with every atom moved
off its site by a fixed pseudo-random shift and two alternating Biso, so
that almost every pair has a peak of its own; neutrons. G(r) is summed by
numpy over every pair of atoms and every lattice translation within reach,
each pair a unit-area Gaussian of the program's width rule (DAMP, BROAD,
DELTAS, RCUT/SRATIO) over +-5 FWHM.

    /usr/bin/python3 tools/nanopair/make_large_cell_fixture.py [CELLS FOLDER]

writes nickel_p1_500.vdf and nickel_p1_500_gr.txt under
programs/nanopair/pdf/tests/data; with CELLS and FOLDER, the box of
CELLS^3 face-centred cells (4 CELLS^3 atoms, the same shifts drawn in
turn), nickel_p1_<atoms>.vdf and nickel_p1_<atoms>_gr.txt in FOLDER: the
check of larger cells (CELLS 8: 2048 atoms), too large to keep as a
fixture.
"""
import math
import os
import sys

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))
from fixture_header import header  # noqa: E402

SCRIPT = "tools/nanopair/make_large_cell_fixture.py"
OUT = os.path.join(HERE, "..", "..", "programs", "nanopair", "pdf", "tests", "data")
PACKAGES = ["python3-numpy"]

A = 3.52387
CELL_COUNT = [5]
RMIN, STEP, RMAX = 0.5, 0.01, 10.0
DAMP, BROAD, DELTA1, DELTA2, RCUT, SRATIO = 0.03, 0.01, 1.2, 0.0, 3.0, 0.9
BISO = (0.45, 0.60)


def atoms():
    """Fractional positions (5 decimals, as the job writes them) and Biso."""
    CELLS = CELL_COUNT[0]
    rng = np.random.default_rng(131)
    base = [(0, 0, 0), (0, .5, .5), (.5, 0, .5), (.5, .5, 0)]
    out = []
    for i in range(CELLS):
        for j in range(CELLS):
            for k in range(CELLS):
                for b in base:
                    x = (np.array((i, j, k), dtype=float) + b + rng.uniform(-0.03, 0.03, 3)) / CELLS
                    out.append((np.round(x % 1.0, 5), BISO[len(out) % 2]))
    return out


def write_job(path, sites):
    a = A * CELL_COUNT[0]
    lines = [header(SCRIPT, PACKAGES, comment="!"), "PATTERN_1  1.0", "TITLE  Nickel box",
             "JOBTYPE  Neutrons", "PDF_RANGE  %.4f  %.4f  %.4f" % (RMIN, STEP, RMAX), "SCALE_FACTOR  1.0",
             "DAMP  %.4f" % DAMP, "BROAD  %.4f" % BROAD, "PHASE_1  1.0", "TITLE  Nickel box",
             "CELL  %.5f %.5f %.5f 90 90 90" % (a, a, a), "SPGR  P 1"]
    for n, (x, b) in enumerate(sites):
        lines.append("ATOM  Ni%d  Ni  %.5f %.5f %.5f  %.4f" % (n + 1, x[0], x[1], x[2], b))
    lines += ["DELTAS  %.4f  %.4f" % (DELTA1, DELTA2), "RCUT  %.3f" % RCUT, "SRATIO  %.3f" % SRATIO]
    with open(path, "w") as f:
        f.write("\n".join(lines) + "\n")


def g_of_r(sites):
    a = A * CELL_COUNT[0]
    frac = np.array([x for x, _ in sites])
    biso = np.array([b for _, b in sites])
    cart = frac * a
    cutoff = RMAX + 3.0
    reach = int(math.ceil(cutoff / a)) + 1
    shift = np.mgrid[-reach:reach + 1, -reach:reach + 1, -reach:reach + 1].reshape(3, -1).T * a
    r = RMIN + STEP * np.arange(int(round((RMAX - RMIN) / STEP)) + 1)
    s_sum = np.zeros(len(r))
    for i in range(len(cart)):
        vec = cart[None, :, :] - cart[i] + shift[:, None, :]
        dist = np.sqrt((vec ** 2).sum(axis=2))
        u2 = np.broadcast_to((biso[i] + biso) / (8.0 * math.pi ** 2), dist.shape)
        keep = (dist > 0.1) & (dist <= cutoff)
        dist, u2 = dist[keep], u2[keep]
        q = 1.0 + BROAD ** 2 * dist ** 2 - DELTA1 / dist - DELTA2 / dist ** 2
        fwhm = 2.35482 * np.sqrt(u2 * q)
        fwhm = np.where(dist < RCUT, fwhm * SRATIO, fwhm)
        lo = np.searchsorted(r, dist - 5.0 * fwhm)
        hi = np.searchsorted(r, dist + 5.0 * fwhm)
        for d, f, a0, a1 in zip(dist, fwhm, lo, hi):
            if a1 > a0:
                x = r[a0:a1] - d
                s_sum[a0:a1] += 0.93943727 / f * np.exp(-2.7725887 * x * x / (f * f))
    rho0 = len(cart) / a ** 3
    g = s_sum / len(cart) / r - 4.0 * math.pi * rho0 * r
    return r, g * np.exp(-(DAMP * r) ** 2 / 2.0)


def main():
    out = OUT
    if len(sys.argv) == 3:
        CELL_COUNT[0] = int(sys.argv[1])
        out = sys.argv[2]
    name = "nickel_p1_%d" % (4 * CELL_COUNT[0] ** 3)
    sites = atoms()
    write_job(os.path.join(out, name + ".vdf"), sites)
    r, g = g_of_r(sites)
    with open(os.path.join(out, name + "_gr.txt"), "w") as f:
        f.write(header(SCRIPT, PACKAGES) + "\n")
        f.write("# r  G\n")
        for a, b in zip(r, g):
            f.write("%.5f %.8e\n" % (a, b))


if __name__ == "__main__":
    main()
