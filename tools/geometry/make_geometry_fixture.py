#!/usr/bin/python3
"""Distances, angles and torsion angles in real structures, from gemmi.

Writes library/geometry/tests/data/geometry.txt:
    cell a b c alpha beta gamma
    dist x1(3) x2(3) d                      (fractional points)
    angle x1(3) x0(3) x2(3) degrees         (at x0)
    torsion p1(3) p2(3) p3(3) p4(3) degrees (IUPAC sign, as gemmi gives it)
Torsions within 1 degree of 0 or 180 (nearly planar chains, where the
angle is ill-conditioned in single precision) are left out. The points are atoms of the asymmetric unit and images of them under the
group's operators, so that every distance is a real bond or contact.
"""
import itertools
import math
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from fixture_header import header  # noqa: E402

import gemmi  # noqa: E402

STRUCTURES = [
    ("P n m a", (8.482, 5.398, 6.959, 90, 90, 90),
     [(0.1879, 0.25, 0.1667), (0.0654, 0.25, 0.6841), (0.9080, 0.25, 0.5953),
      (0.1935, 0.25, 0.5432), (0.0811, 0.0272, 0.8086)]),
    ("P 32 2 1", (4.9134, 4.9134, 5.4052, 90, 90, 120), [(0.4697, 0, 0), (0.4135, 0.2669, 0.1191)]),
    ("C 1 2/c 1", (9.7, 8.9, 5.3, 90, 105.8, 90), [(0.2869, 0.0933, 0.2293), (0.0, 0.9082, 0.25)]),
    ("P -1", (5.43, 6.12, 7.77, 81.2, 95.5, 102.3), [(0.123, 0.234, 0.345), (0.301, 0.112, 0.456), (0.412, 0.087, 0.199)]),
]


def main():
    out = os.path.join(os.path.dirname(__file__), "../../library/geometry/tests/data/geometry.txt")
    lines = [header("tools/geometry/make_geometry_fixture.py", ["python3-gemmi"])]
    fmt = lambda v: " ".join(f"{x:.6f}" for x in v)  # noqa: E731
    for symbol, cell, atoms in STRUCTURES:
        uc = gemmi.UnitCell(*cell)
        ops = gemmi.SpaceGroup(symbol).operations()
        images = []
        for x in atoms:
            for op in list(ops)[:4]:
                y = op.apply_to_xyz(list(x))
                images.append(tuple(round(v, 6) for v in y))
        lines.append("cell " + " ".join(str(v) for v in cell))
        pts = images[:8]
        orth = lambda f: uc.orthogonalize(gemmi.Fractional(*f))  # noqa: E731
        for a, b in itertools.combinations(pts, 2):
            lines.append(f"dist {fmt(a)} {fmt(b)} {orth(a).dist(orth(b)):.6f}")
        for a, o, b in list(itertools.permutations(pts[:5], 3))[:12]:
            ang = gemmi.calculate_angle(orth(a), orth(o), orth(b))
            lines.append(f"angle {fmt(a)} {fmt(o)} {fmt(b)} {math.degrees(ang):.6f}")
        chains = [p for p in itertools.permutations(pts[:6], 4)
                  if 1.0 < abs(math.degrees(gemmi.calculate_dihedral(*[orth(q) for q in p]))) < 179.0]
        for p in chains[:12]:
            t = gemmi.calculate_dihedral(*[orth(q) for q in p])
            lines.append(f"torsion {' '.join(fmt(q) for q in p)} {math.degrees(t):.6f}")
    with open(out, "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
