#!/usr/bin/python3
"""Convex hulls of a few point sets, from scipy's ConvexHull (Qhull).

The sets: points in a ball, points on a sphere, the corners of a cube with
points inside it, an octahedron with its centre and repeated corners, and
the two coordination polyhedra of PbSO4 (the four O around S and the twelve
O around Pb within 3.3 A, Cartesian, from the refined model with cctbx's
symmetry operators of P n m a).

Writes viewer/scene/tests/data/hulls.txt, per set:
    set <name> <number of points>
    p <x> <y> <z>                     (the points, in the order given)
    vertices <indices of the hull's corners, ascending>
    facet <nx> <ny> <nz> <offset> <corner indices, ascending>
                                      (one per plane: unit outward normal,
                                       n.x + offset = 0 on the plane)
    volume <v>
    area <a>
    edges <number of edges between facets of different planes>
    sharp <the number of those whose unit normals differ by more than
           0.01 in some component: the edges drawn>
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from fixture_header import header  # noqa: E402

import numpy as np  # noqa: E402
from cctbx import crystal  # noqa: E402
from scipy.spatial import ConvexHull  # noqa: E402

CELL = (8.465067, 5.388344, 6.947159, 90, 90, 90)
ATOMS = {"Pb": (0.18762, 0.25, 0.16742), "S": (0.065, 0.25, 0.68338), "O1": (0.90806, 0.25, 0.59488),
         "O2": (0.19407, 0.25, 0.54349), "O3": (0.081, 0.02684, 0.80888)}


def neighbours(centre, dmin, dmax):
    cs = crystal.symmetry(unit_cell=CELL, space_group_symbol="P n m a")
    uc = cs.unit_cell()
    x = ATOMS[centre]
    found = []
    for label in ("O1", "O2", "O3"):
        for op in cs.space_group().all_ops():
            y = op * ATOMS[label]
            for t in np.ndindex(5, 5, 5):
                p = tuple(y[i] + t[i] - 2 for i in range(3))
                d = uc.distance(x, p)
                if dmin <= d <= dmax and not any(np.allclose(p, q, atol=1e-6) for q in found):
                    found.append(p)
    return [uc.orthogonalize(p) for p in found]


def sets():
    rng = np.random.default_rng(7)
    ball = rng.normal(size=(40, 3))
    ball = 2.0 * ball / np.linalg.norm(ball, axis=1)[:, None] * rng.random(40)[:, None] ** (1 / 3)
    k = np.arange(30) + 0.5
    phi, theta = np.pi * (1 + 5 ** 0.5) * k, np.arccos(1 - 2 * k / 30)
    sphere = 1.5 * np.c_[np.cos(phi) * np.sin(theta), np.sin(phi) * np.sin(theta), np.cos(theta)]
    corners = np.array([[x, y, z] for x in (-1, 1) for y in (-1, 1) for z in (-1, 1)], dtype=float)
    inner = rng.uniform(-0.8, 0.8, size=(6, 3))
    cube = np.r_[inner[:3], corners[:4], inner[3:], corners[4:]]
    octa = np.array([[1, 0, 0], [0, 1, 0], [0, 0, 1], [0, 0, 0], [-1, 0, 0], [0, -1, 0], [0, 1, 0], [0, 0, -1],
                     [1, 0, 0]], dtype=float) * 1.2
    return [("ball", ball), ("sphere", sphere), ("cube_inner", cube), ("octahedron_repeats", octa),
            ("SO4", np.array(neighbours("S", 1.3, 1.6))), ("PbO12", np.array(neighbours("Pb", 2.5, 3.3)))]


def main():
    lines = [header("tools/viewer/make_hull_fixture.py", ["python3-scipy", "python3-numpy", "python3-cctbx"])]
    for name, pts in sets():
        pts = np.round(pts, 6)
        h = ConvexHull(pts)
        lines.append(f"set {name} {len(pts)}")
        lines += ["p " + " ".join(f"{v:.6f}" for v in p) for p in pts]
        lines.append("vertices " + " ".join(str(i) for i in sorted(h.vertices)))
        planes = {}
        for simplex, eq in zip(h.simplices, h.equations):
            key = tuple(np.round(eq, 5))
            planes.setdefault(key, (eq, set()))[1].update(int(i) for i in simplex)
        for eq, corners in planes.values():
            lines.append("facet " + " ".join(f"{v:.6f}" for v in eq) + " " + " ".join(str(i) for i in sorted(corners)))
        lines.append(f"volume {h.volume:.6f}")
        lines.append(f"area {h.area:.6f}")
        edges = sharp = 0
        for i, neighbours_of in enumerate(h.neighbors):
            for j in neighbours_of:
                if not np.allclose(h.equations[i], h.equations[j], atol=1e-5):
                    edges += 1
                    sharp += np.max(np.abs(h.equations[i][:3] - h.equations[j][:3])) > 0.01
        lines.append(f"edges {edges // 2}")
        lines.append(f"sharp {sharp // 2}")
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "../../viewer/scene/tests/data/hulls.txt")
    with open(out, "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
