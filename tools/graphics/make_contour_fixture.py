#!/usr/bin/python3
"""Contour lines and filled bands of a few grids from matplotlib (the
mpl2014 generator of contourpy), for platform/graphics's contour tests.

Writes platform/graphics/tests/data/contours.txt:

    grid <name> <nx> <ny>
    z <nx*ny values, x fastest>
    levels <n> <values>
    line <level index> <points> x y x y ...     one per contour line
    band <k> <area>                             band from level k to k+1

Coordinates are in grid cells (value (i, j) at x = i, y = j); band areas are
the shoelace sums of contourf's polygons (holes run the other way).
"""
import os
import sys

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402
import numpy as np  # noqa: E402

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
from fixture_header import header  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
OUT = os.path.join(ROOT, "platform/graphics/tests/data/contours.txt")


def grids():
    nx, ny = 14, 11
    x, y = np.meshgrid(np.arange(nx), np.arange(ny))
    wave = np.sin(0.55 * x) * np.cos(0.7 * y) + 0.04 * x
    yield "waves", wave, np.linspace(-0.83, 0.97, 7)
    rng = np.random.default_rng(20261227)
    noise = rng.uniform(-1, 1, size=(9, 10))
    yield "noise", noise, np.array([-0.61, -0.23, 0.07, 0.41, 0.77])
    # a peak, a pit and a ridge: closed lines and a band with a hole
    nx, ny = 25, 20
    x, y = np.meshgrid(np.arange(nx), np.arange(ny))
    bumps = (np.exp(-((x - 7.3) ** 2 + (y - 9.1) ** 2) / 12.0) - 0.8 * np.exp(-((x - 17.2) ** 2 + (y - 8.4) ** 2) / 9.0)
             + 0.3 * np.exp(-((y - 15.5) ** 2) / 4.0))
    yield "bumps", bumps, np.linspace(-0.7, 0.9, 20)


def shoelace(p):
    x, y = p[:, 0], p[:, 1]
    return 0.5 * float(np.sum(x * np.roll(y, -1) - np.roll(x, -1) * y))


def main():
    lines = [header("tools/graphics/make_contour_fixture.py", ["python3-matplotlib", "python3-contourpy"])]
    for name, z, levels in grids():
        ny, nx = z.shape
        lines.append(f"grid {name} {nx} {ny}")
        lines.append("z " + " ".join(repr(float(v)) for v in z.ravel()))
        lines.append(f"levels {len(levels)} " + " ".join(repr(float(v)) for v in levels))
        xs, ys = np.arange(nx), np.arange(ny)
        cs = plt.contour(xs, ys, z, levels=levels, algorithm="mpl2014")
        for k, segs in enumerate(cs.allsegs):
            for seg in segs:
                lines.append(f"line {k} {len(seg)} " + " ".join(repr(float(v)) for v in seg.ravel()))
        plt.close("all")
        cf = plt.contourf(xs, ys, z, levels=levels, algorithm="mpl2014")
        for k, coll in enumerate(cf.collections):
            area = 0.0
            for path in coll.get_paths():
                for ring in path.to_polygons(closed_only=True):
                    area += shoelace(ring[:-1])
            lines.append(f"band {k} {abs(area)!r}")
        plt.close("all")
    with open(OUT, "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
