#!/usr/bin/python3
"""Linear gridding of scattered points (scipy's griddata, method 'linear',
over Qhull's Delaunay triangles) onto 50 x 50 nodes, and the view of the 3D
plot box's corners (numpy rotation matrices), for platform/graphics's tests.

Writes platform/graphics/tests/data/gridding.txt:

    points <n> x y z x y z ...
    box <xmin> <xmax> <ymin> <ymax>
    grid <2500 values, x fastest; -100000 outside the hull>

and platform/graphics/tests/data/surface_view.txt:

    units <xl> <xr> <yl> <yu> <zl> <zu>
    view <elevation asked> <rotation> then per corner x y z u v depth

The view: x and y across the units to -1 ... 1, z to 0 ... 1, turned by the
rotation about the vertical axis, then tilted by the elevation (held to
0 ... 45 degrees) about the horizontal screen axis.
"""
import os
import sys

import numpy as np
from scipy.interpolate import griddata

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
from fixture_header import header  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
DATA = os.path.join(ROOT, "platform/graphics/tests/data")


def gridding():
    rng = np.random.default_rng(74)
    n = 40
    x = rng.uniform(0.5, 9.5, n)
    y = rng.uniform(-3.5, 4.0, n)
    z = np.sin(x) * np.cos(0.6 * y) + 0.1 * x * y
    xmin, xmax, ymin, ymax = 0.0, 10.0, -4.0, 4.5
    gx, gy = np.meshgrid(np.linspace(xmin, xmax, 50), np.linspace(ymin, ymax, 50))
    g = griddata(np.column_stack([x, y]), z, (gx, gy), method="linear")
    g = np.where(np.isnan(g), -100000.0, g)
    lines = [header("tools/graphics/make_gridding_fixture.py", ["python3-scipy", "python3-numpy"])]
    lines.append(f"points {n} " + " ".join(repr(float(v)) for v in np.column_stack([x, y, z]).ravel()))
    lines.append(f"box {xmin!r} {xmax!r} {ymin!r} {ymax!r}")
    lines.append("grid " + " ".join(repr(float(v)) for v in g.ravel()))
    with open(os.path.join(DATA, "gridding.txt"), "w") as f:
        f.write("\n".join(lines) + "\n")


def surface_view():
    units = (2.0, 7.0, -1.0, 3.0, 10.0, 50.0)
    lines = [header("tools/graphics/make_gridding_fixture.py", ["python3-numpy"])]
    lines.append("units " + " ".join(repr(v) for v in units))
    for elevation, rotation in [(0.0, 0.0), (22.0, 0.0), (45.0, 30.0), (30.0, -135.0), (60.0, 200.0)]:
        e = np.radians(min(max(elevation, 0.0), 45.0))
        a = np.radians(rotation)
        turn = np.array([[np.cos(a), -np.sin(a), 0], [np.sin(a), np.cos(a), 0], [0, 0, 1]])
        # screen u, v (up) and depth from the turned x, y, z
        tilt = np.array([[1, 0, 0], [0, np.sin(e), np.cos(e)], [0, np.cos(e), -np.sin(e)]])
        row = [f"view {elevation!r} {rotation!r}"]
        for k in range(8):
            x = units[1] if k & 1 else units[0]
            y = units[3] if k & 2 else units[2]
            z = units[5] if k & 4 else units[4]
            p = np.array([2 * (x - units[0]) / (units[1] - units[0]) - 1, 2 * (y - units[2]) / (units[3] - units[2]) - 1,
                          (z - units[4]) / (units[5] - units[4])])
            u, v, d = tilt @ (turn @ p)
            row.append(" ".join(repr(float(t)) for t in (x, y, z, u, v, d)))
        lines.append(" ".join(row))
    with open(os.path.join(DATA, "surface_view.txt"), "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    gridding()
    surface_view()
