#!/usr/bin/python3
"""Writes refinement/setup/tests/data/cell_limits_cctbx.txt: for a cell of
every crystal system, a lower and an upper limit cell and the coefficients
of the reciprocal metric of both from cctbx (uctbx reciprocal metrical
matrix), in the order of the refined cell slots: a*^2, b*^2, c*^2,
2 b*.c*, 2 a*.c*, 2 a*.b*.

Line layout: system | 6 lower cell values | 6 upper | the slots that
differ as a six-character mask of 0 and 1 | 6 coefficients of the lower cell | 6 of the upper

    /usr/bin/python3 tools/setup/make_cell_limit_fixture.py
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from fixture_header import header  # noqa: E402

from cctbx import uctbx  # noqa: E402

OUT = "refinement/setup/tests/data/cell_limits_cctbx.txt"

CASES = [
    ("cubic", (5.0, 5.0, 5.0, 90, 90, 90), (5.2, 5.2, 5.2, 90, 90, 90), "111000"),
    ("tetragonal", (4.0, 4.0, 6.1, 90, 90, 90), (4.1, 4.1, 6.3, 90, 90, 90), "111000"),
    ("hexagonal", (3.2, 3.2, 5.1, 90, 90, 120), (3.3, 3.3, 5.3, 90, 90, 120), "111000"),
    ("rhombohedral", (5.4, 5.4, 5.4, 55.0, 55.0, 55.0), (5.5, 5.5, 5.5, 56.0, 56.0, 56.0), "111111"),
    ("orthorhombic", (8.45, 5.38, 6.94, 90, 90, 90), (8.51, 5.42, 6.98, 90, 90, 90), "111000"),
    ("monoclinic", (7.1, 9.2, 5.3, 90, 101.0, 90), (7.3, 9.4, 5.5, 90, 104.0, 90), "111010"),
    ("triclinic", (5.1, 6.2, 7.3, 80.0, 95.0, 100.0), (5.3, 6.4, 7.5, 83.0, 97.0, 104.0), "111111"),
]


def coefficients(cell):
    g = uctbx.unit_cell(cell).reciprocal_metrical_matrix()  # a*a*, b*b*, c*c*, a*b*, a*c*, b*c*
    return (g[0], g[1], g[2], 2 * g[5], 2 * g[4], 2 * g[3])


def main():
    lines = [header("tools/setup/make_cell_limit_fixture.py", ["python3-cctbx"])]
    for name, low, high, mask in CASES:
        vals = [f"{v:g}" for v in low + high] + [mask]
        vals += [f"{v:.9e}" for v in coefficients(low) + coefficients(high)]
        lines.append(name + " " + " ".join(vals))
    with open(OUT, "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
