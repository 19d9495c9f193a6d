#!/usr/bin/env python3
"""Writes library/density_maps/tests/data/sphere_skimage.txt: the area of
scikit-image's marching_cubes surface of the 0/1 grid of a sphere (R = 0.3
about the centre of an n^3 grid of the unit cell, 1 where r <= R) at the
level 0.5, whose vertices are the midpoints of the crossing edges, as the
isosurface routine places them. One line after the header: "n area".
Run with /usr/bin/python3 (python3-skimage, python3-numpy).
"""
import os
import sys

import numpy as np
from skimage import measure

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from fixture_header import header  # noqa: E402

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
OUT = os.path.join(ROOT, "library", "density_maps", "tests", "data", "sphere_skimage.txt")


def main():
    n = 64
    x = np.arange(n) / n - 0.5
    r2 = x[:, None, None] ** 2 + x[None, :, None] ** 2 + x[None, None, :] ** 2
    grid = (r2 <= 0.09).astype(np.float64)
    verts, faces, _, _ = measure.marching_cubes(grid, 0.5, spacing=(1.0 / n,) * 3)
    area = measure.mesh_surface_area(verts, faces)
    with open(OUT, "w") as f:
        f.write(header("tools/density_maps/make_sphere_mesh.py", ["python3-skimage", "python3-numpy"]) + "\n")
        f.write("%d %.9f\n" % (n, area))


if __name__ == "__main__":
    main()
