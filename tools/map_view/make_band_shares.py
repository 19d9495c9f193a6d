#!/usr/bin/env python3
"""Writes programs/mapdens/tests/data/pbso4_bands.txt: the share of the
section's area that each band of the 20 contour levels takes in layer 6
(z = 5/32) of the PbSO4 Fobs map, for the filled-contour picture of mapdens.

The map is maps/calculator/tests/data/pbso4_fobs.map (numpy's synthesis,
64 x 32 x 32, x fastest). The layer is closed periodically to 65 x 33
points over the cell; the levels divide the map's minimum ... maximum into
21 equal steps (level k at min + (max - min) k / 21). numpy samples the
bilinear surface of every grid cell at 16 x 16 points; band 0 is below the
first level, band k between levels k and k + 1, band 20 above the last.
Run with /usr/bin/python3 (python3-numpy).
"""
import os
import sys

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, ".."))
from fixture_header import header  # noqa: E402

ROOT = os.path.join(HERE, "..", "..")
SUB = 16


def main():
    with open(os.path.join(ROOT, "maps", "calculator", "tests", "data", "pbso4_fobs.map"), "rb") as f:
        f.readline()
        n1, n2, n3 = (int(x) for x in f.readline().split()[:3])
        rho = np.frombuffer(f.read(), dtype="<f4").reshape(n3, n2, n1)
    lo, hi = float(rho.min()), float(rho.max())
    levels = [lo + (hi - lo) * k / 21 for k in range(1, 21)]
    layer = rho[5]  # (y, x)
    closed = np.zeros((n2 + 1, n1 + 1))
    closed[:n2, :n1] = layer
    closed[n2, :n1] = layer[0]
    closed[:, n1] = closed[:, 0]
    t = (np.arange(SUB) + 0.5) / SUB
    tu, tv = np.meshgrid(t, t, indexing="xy")
    counts = np.zeros(21)
    for j in range(n2):
        for i in range(n1):
            v = (closed[j, i] * (1 - tu) * (1 - tv) + closed[j, i + 1] * tu * (1 - tv)
                 + closed[j + 1, i] * (1 - tu) * tv + closed[j + 1, i + 1] * tu * tv)
            counts += np.bincount(np.searchsorted(levels, v.ravel(), side="right"), minlength=21)
    shares = counts / counts.sum()
    with open(os.path.join(ROOT, "programs", "mapdens", "tests", "data", "pbso4_bands.txt"), "w") as f:
        f.write(header("tools/map_view/make_band_shares.py", ["python3-numpy"]) + "\n")
        f.write(" ".join("%.6f" % s for s in shares) + "\n")


if __name__ == "__main__":
    main()
