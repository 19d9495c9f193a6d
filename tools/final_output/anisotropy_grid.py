#!/usr/bin/python3
"""The inside test of the size and strain diagrams, for the grid tests.

The direction table V(theta, phi) = 0.45 + 0.4 sin^2(theta) cos^2(phi) +
0.1 cos(theta) (theta, phi whole degrees, single precision) and the 61^3
points x = -1 + 2 i/60 (likewise y, z): a point is inside (20) when its
distance from the centre does not exceed V at its direction rounded to whole
degrees (theta of the lower half mirrored, phi in 0..360), outside (0)
otherwise. numpy in single precision, as the writer computes.

Output: per layer m = 1..61 of the last index, the number of inside points
and, for the points of the layer, the sum of i + 61 j (from 0) over them.

Run once from the repository root:
    /usr/bin/python3 tools/final_output/anisotropy_grid.py \\
        > refinement/final_output/tests/data/anisotropy_grid.txt
"""
import os
import sys

import numpy as np

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from fixture_header import header  # noqa: E402

f = np.float32


def table():
    t = np.radians(np.arange(91, dtype=np.float64))[:, None]
    p = np.radians(np.arange(361, dtype=np.float64))[None, :]
    st, ct, cp = np.sin(t).astype(f), np.cos(t).astype(f), np.cos(p).astype(f)
    return (f(0.45) + f(0.4) * st * st * cp * cp + f(0.1) * ct).astype(f)


def inside(v):
    """The 61^3 inside flags [i][j][m] of the diagram of the direction table
    v[theta][phi] (already normalised)."""
    step = f(2.0) / f(60.0)
    idx = np.arange(61)
    c = (f(-1.0) + idx.astype(f) * step).astype(f)
    x, y, z = np.meshgrid(c, c, c, indexing="ij")
    r = np.sqrt(x * x + y * y + z * z).astype(f)
    with np.errstate(invalid="ignore", divide="ignore"):
        cz = np.where(r > 0, z / np.where(r > 0, r, f(1)), f(1)).astype(f)
    theta = np.degrees(np.arccos(np.clip(cz, -1, 1)).astype(f)).astype(f)
    phi = np.degrees(np.arctan2(y, x).astype(f)).astype(f)
    phi = np.where(np.isclose(theta, 0, atol=1e-5) | np.isclose(theta, 180, atol=1e-5), f(0), phi)
    theta = np.where(theta > 90, f(180) - theta, theta)
    phi = np.where(phi < 0, phi + f(360), phi)
    tn = np.floor(theta + 0.5).astype(int)
    pn = np.floor(phi + 0.5).astype(int)
    return ~(r > v[tn, pn])


def main():
    flags = inside(table())
    idx = np.arange(61)
    print(header("tools/final_output/anisotropy_grid.py", ["python3-numpy"]))
    ii, jj = np.meshgrid(idx, idx, indexing="ij")
    for m in range(61):
        layer = flags[:, :, m]
        print(m + 1, int(layer.sum()), int((ii + 61 * jj)[layer].sum()))


if __name__ == "__main__":
    main()
