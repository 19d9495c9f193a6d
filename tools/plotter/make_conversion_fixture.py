#!/usr/bin/python3
"""Writes plotter/xspace/tests/data/pbso4_positions.txt: the first reflections
of PbSO4 (Pnma, the cell and wavelength of examples/pbso4/pbso4.pcr) with
their 2theta, d, Q = 2 pi / d and s = 1 / d as python3-cctbx gives them.

Run from the repository root: /usr/bin/python3 tools/plotter/make_conversion_fixture.py
"""
import math
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from fixture_header import header  # noqa: E402

from cctbx import crystal, miller  # noqa: E402

WAVELENGTH = 1.909
CELL = (8.482, 5.398, 6.959, 90, 90, 90)


def main():
    symmetry = crystal.symmetry(unit_cell=CELL, space_group_symbol="P n m a")
    d_min = WAVELENGTH / (2 * math.sin(math.radians(155.0 / 2)))
    indices = miller.build_set(symmetry, anomalous_flag=False, d_min=d_min)
    cell = symmetry.unit_cell()
    rows = []
    for hkl in indices.indices():
        d = cell.d(hkl)
        rows.append((cell.two_theta(hkl, WAVELENGTH, deg=True), d, hkl))
    rows.sort()
    out = os.path.join("plotter", "xspace", "tests", "data", "pbso4_positions.txt")
    with open(out, "w") as f:
        f.write(header("tools/plotter/make_conversion_fixture.py", ["python3-cctbx"]) + "\n")
        f.write(f"# wavelength {WAVELENGTH}; h k l, 2theta, d, Q, s\n")
        for tth, d, hkl in rows[:60]:
            f.write(f"{hkl[0]:3d} {hkl[1]:3d} {hkl[2]:3d} {tth:12.6f} {d:12.8f} {2 * math.pi / d:12.8f} {1 / d:12.8f}\n")


if __name__ == "__main__":
    main()
