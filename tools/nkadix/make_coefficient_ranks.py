#!/usr/bin/python3
"""The number of independent coefficients of the microstructure models per
Laue class: the rank of the group average, over the class's rotations (those
of python3-cctbx's space group of the class), of the 15 quartic monomials of
h, k, l (the strain form) and of the complex spherical harmonics of each
order l = 0..8 (python3-scipy's sph_harm, in the Cartesian frame of a cell of
the class; the size model). Written to
editor/pages/tests/data/coefficient_ranks.txt as "strain <class> <rank>" and
"size <class> <rank l=0> ... <rank l=8>".

Run: /usr/bin/python3 tools/nkadix/make_coefficient_ranks.py
"""
import os
import sys

import numpy as np
from cctbx import sgtbx
from scipy.special import sph_harm

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from fixture_header import header  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
OUT = os.path.join(ROOT, "editor", "pages", "tests", "data", "coefficient_ranks.txt")

# The classes as the editor names them, and a space group of each.
STRAIN = {"-1": "P -1", "1 2/m 1": "P 1 2/m 1", "1 1 2/m": "P 1 1 2/m", "mmm": "P m m m", "4/m": "P 4/m",
          "4/mmm": "P 4/m m m", "-3R": "R -3 :R", "-3mR": "R -3 m :R", "-3": "P -3", "-3m1": "P -3 m 1",
          "-31m": "P -3 1 m", "6/m": "P 6/m", "6/mmm": "P 6/m m m", "m3": "P m -3", "m3m": "P m -3 m"}
SIZE = {"-1": "P -1", "2/m": "P 1 2/m 1", "-3mH": "P -3 m 1", "m3": "P m -3", "mmm": "P m m m",
        "6/m": "P 6/m", "-3H": "P -3", "4/m": "P 4/m"}
MONOMIALS = [(a, b, 4 - a - b) for a in range(5) for b in range(5 - a)]


def rotations(symbol):
    return [np.array(op.r().as_double()).reshape(3, 3) for op in sgtbx.space_group_info(symbol).group().all_ops()]


def strain_rank(symbol):
    h = np.random.default_rng(1).normal(size=(60, 3))
    m = np.zeros((len(MONOMIALS), len(h)))
    for r in rotations(symbol):
        hr = h @ r  # an index vector h transforms as h R
        for i, (a, b, c) in enumerate(MONOMIALS):
            m[i] += hr[:, 0] ** a * hr[:, 1] ** b * hr[:, 2] ** c
    return np.linalg.matrix_rank(m, tol=1e-8 * np.abs(m).max())


def size_ranks(symbol, lmax=8):
    cell = sgtbx.space_group_info(symbol).any_compatible_unit_cell(volume=100)
    a = np.array(cell.orthogonalization_matrix()).reshape(3, 3)
    ai = np.linalg.inv(a)
    u = np.random.default_rng(2).normal(size=(300, 3))
    u /= np.linalg.norm(u, axis=1)[:, None]
    ranks = []
    for l in range(lmax + 1):
        m = np.zeros((2 * l + 1, len(u)), complex)
        for r in rotations(symbol):
            v = u @ (a @ r @ ai).T
            theta = np.arccos(np.clip(v[:, 2], -1.0, 1.0))
            phi = np.arctan2(v[:, 1], v[:, 0])
            for i, mm in enumerate(range(-l, l + 1)):
                m[i] += sph_harm(mm, l, phi, theta)
        ranks.append(np.linalg.matrix_rank(m, tol=1e-8 * max(1.0, np.abs(m).max())))
    return ranks


def main():
    lines = [header("tools/nkadix/make_coefficient_ranks.py", ["python3-cctbx", "python3-scipy", "python3-numpy"])]
    lines += ["strain {} {}".format(k, strain_rank(v)) for k, v in STRAIN.items()]
    lines += ["size {} {}".format(k, " ".join(str(r) for r in size_ranks(v))) for k, v in SIZE.items()]
    os.makedirs(os.path.dirname(OUT), exist_ok=True)
    with open(OUT, "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
