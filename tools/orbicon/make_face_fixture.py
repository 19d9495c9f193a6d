"""Lattice vectors of planes and faces with known edges, for the tests of
the calculator's plane, zone and face options.

Writes programs/orbicon/tests/data/faces.txt:
    PLANE <a b c alpha beta gamma>|<a1>|<a2>|<D or R>|<limit>
        u v w length               numpy's brute force: every primitive
                                   integer vector of the plane of a1 and a2
                                   (components up to 12) not longer than the
                                   limit (D: limit in angstrom, metric G;
                                   R: 1/limit in 1/angstrom, metric G*), with
                                   its length, sorted
    TRAPEZOID <cell>|<h k l>|<A1 A2 A3>|<dmax>
        the interior angles, in order, of a trapezoid of the face whose
        edges are the lattice directions listed on the next line
    ZONE <cell>|<u v w>|<dmin>
        h1 k1 l1 h2 k2 l2 angle    two planes of the zone and the angle
                                   between their faces (180 - the angle of
                                   the normals)
Metric tensors are cctbx's (uctbx).

Run with /usr/bin/python3 from the source root.
"""
import itertools
import math
import os
import sys

import numpy as np
from cctbx import uctbx

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from fixture_header import header  # noqa: E402

OUT = "programs/orbicon/tests/data/faces.txt"
TRICLINIC = (5.1, 6.3, 7.2, 83.0, 97.0, 75.0)
HEXAGONAL = (3.2, 3.2, 5.2, 90.0, 90.0, 120.0)
PLANES = [(TRICLINIC, (1, 0, 0), (0, 1, 0), "D", 14.0), (TRICLINIC, (1, 0, 1), (0, 1, 0), "D", 16.0),
          (HEXAGONAL, (1, 0, 0), (0, 1, 0), "D", 10.0), (TRICLINIC, (1, 0, 0), (0, 0, 1), "R", 1.2),
          (HEXAGONAL, (1, -1, 0), (0, 0, 1), "R", 0.9)]
# Face, its edges as lattice directions going round the trapezoid, dmax.
TRAPEZOIDS = [(TRICLINIC, (0, 0, 1), [(1, 0, 0), (-1, 1, 0), (-1, 0, 0), (-1, -1, 0)], 10.0),
              (HEXAGONAL, (0, 0, 1), [(1, 0, 0), (-1, 1, 0), (-1, 0, 0), (0, -1, 0)], 6.0)]
ZONES = [(TRICLINIC, (0, 0, 1), (1, 0, 0), (1, 1, 0), 1.5), (HEXAGONAL, (0, 0, 1), (1, 0, 0), (1, 1, 0), 1.0)]


def metrics(cell):
    uc = uctbx.unit_cell(cell)
    sym = lambda m: np.array([[m[0], m[3], m[4]], [m[3], m[1], m[5]], [m[4], m[5], m[2]]])  # noqa: E731
    return sym(uc.metrical_matrix()), sym(uc.reciprocal_metrical_matrix())


def angle(x, y, g):
    c = x @ g @ y / math.sqrt(x @ g @ x) / math.sqrt(y @ g @ y)
    return math.degrees(math.acos(max(-1.0, min(1.0, c))))


def text(v):
    return " ".join(f"{x:g}" for x in v)


def main():
    lines = [header("tools/orbicon/make_face_fixture.py", ["python3-cctbx", "python3-numpy"])]
    for cell, a1, a2, kind, limit in PLANES:
        g, gs = metrics(cell)
        m, lim = (g, limit) if kind == "D" else (gs, 1.0 / limit)
        normal = np.cross(a1, a2)
        rows = []
        for v in itertools.product(range(-12, 13), repeat=3):
            v = np.array(v)
            if not v.any() or v @ normal != 0 or math.gcd(*map(int, v)) != 1:
                continue
            length = math.sqrt(v @ m @ v)
            if length <= lim:
                rows.append((tuple(int(x) for x in v), length))
        lines.append(f"PLANE {text(cell)}|{text(a1)}|{text(a2)}|{kind}|{limit}")
        lines.extend(f"{text(v)} {length:.5f}" for v, length in sorted(rows))
    for cell, hkl, edges, dmax in TRAPEZOIDS:
        g, _ = metrics(cell)
        e = [np.array(x, float) for x in edges]
        inner = [angle(-e[i], e[i + 1], g) for i in range(3)]
        lines.append(f"TRAPEZOID {text(cell)}|{text(hkl)}|{' '.join(f'{a:.4f}' for a in inner)}|{dmax}")
        lines.append(" ".join(text(x) for x in edges))
    for cell, uvw, h1, h2, dmin in ZONES:
        _, gs = metrics(cell)
        face = 180.0 - angle(np.array(h1, float), np.array(h2, float), gs)
        lines.append(f"ZONE {text(cell)}|{text(uvw)}|{dmin}")
        lines.append(f"{text(h1)} {text(h2)} {face:.4f}")
    with open(OUT, "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
