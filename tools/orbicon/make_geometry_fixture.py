"""Metric results in a triclinic and a hexagonal cell, for the tests of the
calculator's geometry options.

Writes programs/orbicon/tests/data/geometry.txt, one case a line:
    CELL a b c alpha beta gamma
    ANGLE <option 3|4|5> x1 y1 z1 x2 y2 z2 <angle>
    UNIT <option 6|7> x y z  <unit vector in its own components>  <in the other space's components>
    BASIS <transformation> a b c alpha beta gamma
The metric tensors are cctbx's (uctbx metrical_matrix, reciprocal too);
angles and lengths are numpy on them: direct directions with G, reciprocal
ones with G*, the angle between [hkl]* and [uvw] from h.u / (|h*| |u|).
The new cell is uctbx's change_basis with the new axes as rows of the
matrix of the text.

Run with /usr/bin/python3 from the source root.
"""
import os
import sys

import numpy as np
from cctbx import sgtbx, uctbx

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from fixture_header import header  # noqa: E402

OUT = "programs/orbicon/tests/data/geometry.txt"
CELLS = [(5.1, 6.3, 7.2, 83.0, 97.0, 105.0), (3.2, 3.2, 5.2, 90.0, 90.0, 120.0)]
DIRS = [((1, 0, 0), (0, 1, 0)), ((1, 2, 3), (-1, 0.5, 2)), ((0, 0, 1), (1, 1, 1)), ((2, -1, 0), (1, 1, 0))]
BASES = ["2a+b,c,-b", "a-b,a+b,c", "-a,-b,a+b+c"]


def metric(cell):
    uc = uctbx.unit_cell(cell)
    g = np.array(uc.metrical_matrix())
    gs = np.array(uc.reciprocal_metrical_matrix())
    sym = lambda m: np.array([[m[0], m[3], m[4]], [m[3], m[1], m[5]], [m[4], m[5], m[2]]])  # noqa: E731
    return uc, sym(g), sym(gs)


def angle(c):
    return float(np.degrees(np.arccos(np.clip(c, -1.0, 1.0))))


def main():
    lines = [header("tools/orbicon/make_geometry_fixture.py", ["python3-cctbx", "python3-numpy"])]
    for cell in CELLS:
        uc, g, gs = metric(cell)
        lines.append("CELL " + " ".join(str(v) for v in cell))
        f = lambda v: " ".join(f"{x:g}" for x in v)  # noqa: E731
        for a, b in DIRS:
            a, b = np.array(a, float), np.array(b, float)
            la, lb = np.sqrt(a @ g @ a), np.sqrt(b @ g @ b)
            lines.append(f"ANGLE 3 {f(a)} {f(b)} {angle(a @ g @ b / la / lb):.5f}")
            la, lb = np.sqrt(a @ gs @ a), np.sqrt(b @ gs @ b)
            lines.append(f"ANGLE 4 {f(a)} {f(b)} {angle(a @ gs @ b / la / lb):.5f}")
            lines.append(f"ANGLE 5 {f(a)} {f(b)} {angle(a @ b / np.sqrt(a @ gs @ a) / np.sqrt(b @ g @ b)):.5f}")
            for option, m, other in ((6, g, g), (7, gs, gs)):
                length = np.sqrt(a @ m @ a)
                lines.append(f"UNIT {option} {f(a)} " + " ".join(f"{x:.6f}" for x in a / length) + " "
                             + " ".join(f"{x:.6f}" for x in other @ a / length))
        for text in BASES:
            cb = sgtbx.change_of_basis_op(text)
            p = uc.change_basis(cb).parameters()
            lines.append(f"BASIS {text} " + " ".join(f"{v:.5f}" for v in p))
    with open(OUT, "w") as fh:
        fh.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
