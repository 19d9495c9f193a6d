#!/usr/bin/python3
"""Where the twelve cell edges of the PbSO4 viewer file fall on the drawing
area, from numpy: the orthographic view of a cube of half-width
scale x (largest box edge) about the box centre, the model turned about that
centre by the rotation of the view quaternion.

Each view gives its edges in the coordinates of the square viewport, -1 at
the left and bottom, 1 at the right and top. The views: the file as it
opens (identity), and the file turned by ROTAX 30 about (1, 1, 0) and then
zoomed by two moves up the area (scale 0.95 x 0.95).

Writes programs/qd_studio/tests/data/pbso4_edges.txt:
    view <name> <rotax angle> <ux> <uy> <uz> <scale>
    edge <x1> <y1> <x2> <y2>      (twelve per view)
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from fixture_header import header  # noqa: E402

import numpy as np  # noqa: E402

CELL = (8.465067, 5.388344, 6.947159)
BOX = (-0.15, 1.15)
VIEWS = [("opened", 0.0, (0.0, 0.0, 0.0), 1.0), ("turned", 30.0, (1.0, 1.0, 0.0), 0.95 * 0.95)]
EDGES = [((0, 0, 0), (1, 0, 0)), ((0, 0, 0), (0, 1, 0)), ((0, 0, 0), (0, 0, 1)), ((1, 0, 0), (1, 1, 0)),
         ((1, 0, 0), (1, 0, 1)), ((0, 1, 0), (1, 1, 0)), ((0, 1, 0), (0, 1, 1)), ((0, 0, 1), (1, 0, 1)),
         ((0, 0, 1), (0, 1, 1)), ((1, 1, 0), (1, 1, 1)), ((1, 0, 1), (1, 1, 1)), ((0, 1, 1), (1, 1, 1))]


def rotation(angle, axis):
    axis = np.asarray(axis, dtype=float)
    n = np.linalg.norm(axis)
    if n < 1e-8:
        return np.eye(3)
    w, (x, y, z) = np.cos(np.radians(angle) / 2), np.sin(np.radians(angle) / 2) * axis / n
    return np.array([[1 - 2 * (y * y + z * z), 2 * (x * y - w * z), 2 * (x * z + w * y)],
                     [2 * (x * y + w * z), 1 - 2 * (x * x + z * z), 2 * (y * z - w * x)],
                     [2 * (x * z - w * y), 2 * (y * z + w * x), 1 - 2 * (x * x + y * y)]])


def main():
    m = np.diag(CELL)
    centre = m @ np.full(3, (BOX[0] + BOX[1]) / 2)
    size = (BOX[1] - BOX[0]) * max(CELL)
    lines = [header("tools/viewer/make_projection_fixture.py", ["python3-numpy"])]
    for name, angle, axis, scale in VIEWS:
        r = rotation(angle, axis)
        half = scale * size
        lines.append(f"view {name} {angle} {axis[0]} {axis[1]} {axis[2]} {scale:.6f}")
        for a, b in EDGES:
            p = [(r @ (m @ np.array(c, dtype=float) - centre))[:2] / half for c in (a, b)]
            lines.append("edge " + " ".join(f"{v:.6f}" for v in (*p[0], *p[1])))
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "../../programs/qd_studio/tests/data/pbso4_edges.txt")
    with open(out, "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
