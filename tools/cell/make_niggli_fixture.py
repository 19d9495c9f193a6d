#!/usr/bin/python3
"""Niggli reduction of known cells given in other bases, from cctbx
niggli_cell and spglib niggli_reduce.

Writes library/cell/tests/data/niggli.txt, one cell a line:
    a b c alpha beta gamma | cctbx a b c alpha beta gamma | spglib a b c alpha beta gamma | tmax
where the given cell is a known cell in the basis of an integer matrix of
determinant 1, and tmax is the largest entry (in size) of the integer
transformation from the given basis to spglib's reduced one.
The given parameters carry rounding, so angles of 90 degrees come out
slightly off: cctbx reduces with the library's relative tolerance 1.0e-4,
and spglib, which scales its tolerance otherwise, with eps 3.0e-4, so that
both judge those angles as right angles, as the library does.
"""
import os
import sys

import numpy as np

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from fixture_header import header  # noqa: E402

import spglib  # noqa: E402
from cctbx import uctbx  # noqa: E402

KNOWN = [
    (5.0, 5.0, 5.0, 90, 90, 90),
    (3.2094, 3.2094, 5.2103, 90, 90, 120),
    (8.123, 5.432, 10.987, 90, 103.75, 90),
    (4.0, 4.0, 4.0, 60, 60, 60),
    (5.43, 6.12, 7.77, 81.2, 95.5, 102.3),
    (4.7589, 4.7589, 12.991, 90, 90, 120),
    (10.2, 10.2, 10.2, 109.4712206, 109.4712206, 109.4712206),
    (3.9, 4.1, 13.2, 90, 90, 90),
    (7.1, 9.3, 6.2, 90, 101.3, 90),
    (6.0, 6.5, 7.0, 70.0, 75.0, 80.0),
]

MATRICES = [
    [[1, 0, 0], [0, 1, 0], [0, 0, 1]],
    [[1, 1, 0], [0, 1, 0], [0, 0, 1]],
    [[1, 0, 1], [0, 1, 1], [0, 0, 1]],
    [[0, 1, 0], [0, 0, 1], [1, 0, 0]],
    [[1, -1, 0], [1, 0, 1], [0, 0, 1]],
    [[2, 1, 0], [1, 1, 0], [0, 0, 1]],
    [[1, 2, 1], [0, 1, 1], [0, 0, 1]],
    [[-1, 0, 0], [0, 1, 1], [0, 1, 0]],
]


def lattice(p):
    return uctbx.unit_cell(p).orthogonalization_matrix()


def params_of(rows):
    g = rows @ rows.T
    a, b, c = np.sqrt(np.diag(g))
    al = np.degrees(np.arccos(g[1, 2] / (b * c)))
    be = np.degrees(np.arccos(g[0, 2] / (a * c)))
    ga = np.degrees(np.arccos(g[0, 1] / (a * b)))
    return (a, b, c, al, be, ga)


def main():
    out = os.path.join(os.path.dirname(__file__), "../../library/cell/tests/data/niggli.txt")
    os.makedirs(os.path.dirname(out), exist_ok=True)
    lines = [header("tools/cell/make_niggli_fixture.py", ["python3-cctbx", "python3-spglib"])]
    for k, known in enumerate(KNOWN):
        rows_known = np.array(lattice(known)).reshape(3, 3).T  # rows a, b, c
        for m in MATRICES[k % 3::2][:3] + [MATRICES[0]]:
            rows = np.array(m, dtype=float) @ rows_known
            given = tuple(float(f"{v:.7g}") for v in params_of(rows))
            rows = np.array(lattice(given)).reshape(3, 3).T
            red_c = uctbx.unit_cell(given).niggli_cell(relative_epsilon=1.0e-4).parameters()
            red_s = spglib.niggli_reduce(rows, eps=3.0e-4)
            t = red_s @ np.linalg.inv(rows)
            tmax = int(np.max(np.abs(np.rint(t))))
            fmt = lambda p: " ".join(f"{v:.7f}" for v in p)  # noqa: E731
            lines.append(f"{fmt(given)} | {fmt(red_c)} | {fmt(params_of(red_s))} | {tmax}")
    with open(out, "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
