#!/usr/bin/env python3
"""Writes maps/view/tests/data/sections.txt: sections of a small monoclinic
density grid resampled by numpy, for the map viewer's section geometry.

The cell is a = 7.1, b = 5.3, c = 9.2 angstrom, beta = 104.5 degrees, on an
8 x 6 x 10 grid of float32 values (x fastest). Its orthogonalisation matrix
is the library's frame C (c along z, b in the yz plane): cctbx's frame of the
reversed cell (c, b, a; gamma, beta, alpha) with x and z exchanged.

- "oblique": the section normal to y through layer 3 (y = 2/6) on the
  Cartesian net of the section's bounding box, (2 n3 + 1) x (2 n1 + 1)
  points, z across and x up;
- "plane": the 50 x 50 section of the plane through three points with a
  visualisation radius of 3 angstrom.

Every value is numpy's trilinear interpolation of the periodic grid at the
fractional point. Run with /usr/bin/python3 (python3-numpy, python3-cctbx).
"""
import math
import os
import sys

import numpy as np
from cctbx import uctbx

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from fixture_header import header  # noqa: E402

CELL = (7.1, 5.3, 9.2, 90.0, 104.5, 90.0)
N = (8, 6, 10)
POINTS = ((0.1, 0.2, 0.3), (0.6, 0.1, 0.4), (0.3, 0.7, 0.9))
RADIUS = 3.0
LAYER = 3


def grid():
    i, j, k = np.meshgrid(np.arange(N[0]), np.arange(N[1]), np.arange(N[2]), indexing="ij")
    x, y, z = i / N[0], j / N[1], k / N[2]
    rho = (3.0 * np.cos(2 * np.pi * (x + 0.1)) * np.cos(2 * np.pi * y) + 1.7 * np.sin(2 * np.pi * (z + 2 * x))
           + 0.8 * np.cos(2 * np.pi * (y - 2 * z)) + 0.3 * i - 0.2 * k)
    return rho.astype(np.float32)


def frame_c():
    a, b, c, al, be, ga = CELL
    m = np.array(uctbx.unit_cell((c, b, a, ga, be, al)).orthogonalization_matrix()).reshape(3, 3)
    return m[::-1, ::-1].copy()


def trilinear(rho, f):
    g = (np.asarray(f) % 1.0) * np.array(N)
    i0 = np.floor(g).astype(int)
    t = g - i0
    value = 0.0
    for corner in range(8):
        d = np.array([(corner >> 2) & 1, (corner >> 1) & 1, corner & 1])
        w = np.prod(np.where(d == 1, t, 1.0 - t))
        idx = (i0 + d) % np.array(N)
        value += w * float(rho[idx[0], idx[1], idx[2]])
    return value


def oblique(rho, m, minv):
    t = (LAYER - 1) / N[1]
    corners = []
    for h, v in ((0, 0), (0, 1), (1, 1), (1, 0)):  # (z, x) at y = t
        cart = m @ np.array([v, t, h])
        corners.append((cart[2], cart[0]))
    xs, ys = [p[0] for p in corners], [p[1] for p in corners]
    nh, nv = 2 * N[2] + 1, 2 * N[0] + 1
    sx, sy = (max(xs) - min(xs)) / (nh - 1), (max(ys) - min(ys)) / (nv - 1)
    gy = (m @ np.array([0.0, t, 0.0]))[1]
    out = []
    for j in range(nv):
        for i in range(nh):
            cart = np.array([min(ys) + j * sy, gy, min(xs) + i * sx])
            out.append(trilinear(rho, minv @ cart))
    return nh, nv, out


def plane(rho, m, minv):
    c = [m @ np.array(p) for p in POINTS]
    n = np.cross(c[1] - c[0], c[2] - c[0])
    phi = math.atan2(n[1], n[0])
    theta = math.acos(n[2] / np.linalg.norm(n))
    rz = np.array([[math.cos(phi), math.sin(phi), 0], [-math.sin(phi), math.cos(phi), 0], [0, 0, 1]])
    ry = np.array([[math.cos(theta), 0, -math.sin(theta)], [0, 1, 0], [math.sin(theta), 0, math.cos(theta)]])
    to_plane = ry @ rz
    q = [to_plane @ p for p in c]
    assert np.allclose(to_plane @ n / np.linalg.norm(n), [0, 0, 1])
    cx = (min(p[0] for p in q) + max(p[0] for p in q)) / 2
    cy = (min(p[1] for p in q) + max(p[1] for p in q)) / 2
    s = 2 * RADIUS / 49
    out = []
    for k in range(50):
        for j in range(50):
            p = to_plane.T @ np.array([cx - RADIUS + j * s, cy - RADIUS + k * s, q[2][2]])
            out.append(trilinear(rho, minv @ p))
    return out


def main():
    rho = grid()
    m = frame_c()
    minv = np.linalg.inv(m)
    lines = [header("tools/map_view/make_section_fixtures.py", ["python3-numpy", "python3-cctbx"])]
    lines.append("cell " + " ".join(repr(x) for x in CELL))
    lines.append("grid %d %d %d" % N)
    lines.append(" ".join("%.9g" % rho[i, j, k] for k in range(N[2]) for j in range(N[1]) for i in range(N[0])))
    lines.append("matrix " + " ".join("%.9g" % x for x in m.flatten()))
    nh, nv, values = oblique(rho, m, minv)
    lines.append("oblique %d %d %d" % (LAYER, nh, nv))
    lines.append(" ".join("%.9g" % x for x in values))
    lines.append("plane " + " ".join(repr(x) for p in POINTS for x in p) + " " + repr(RADIUS))
    lines.append(" ".join("%.9g" % x for x in plane(rho, m, minv)))
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "maps", "view", "tests", "data",
                       "sections.txt")
    with open(out, "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
