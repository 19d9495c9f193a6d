"""Fixture of the box atoms: the atoms of PbSO4's unit cell that cctbx
expands to P1 (positions reduced into [0, 1)), repeated over a box of
2 x 1 x 3 cells by numpy ((i + x) / 2, y, (k + z) / 3).

    /usr/bin/python3 tools/nanopair/make_box_fixture.py

writes programs/nanopair/pdf/tests/data/pbso4_box.txt: per line the
element and the fractional position in the box, sorted.
"""
import os
import sys

import numpy as np
from cctbx import crystal, xray
from cctbx.array_family import flex

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))
from fixture_header import header  # noqa: E402

SCRIPT = "tools/nanopair/make_box_fixture.py"
OUT = os.path.join(HERE, "..", "..", "programs", "nanopair", "pdf", "tests", "data")
PACKAGES = ["python3-cctbx", "python3-numpy"]
BOX = (2, 1, 3)
ATOMS = [("Pb", (0.1879, 0.25, 0.1671)), ("S", (0.0654, 0.25, 0.6845)), ("O", (0.9080, 0.25, 0.5953)),
         ("O", (0.1935, 0.25, 0.5438)), ("O", (0.0812, 0.0271, 0.8086))]


def main():
    sym = crystal.symmetry(unit_cell=(8.482, 5.398, 6.959, 90, 90, 90), space_group_symbol="P n m a")
    scatterers = [xray.scatterer(label="%s%d" % (e, k), site=x, scattering_type=e)
                  for k, (e, x) in enumerate(ATOMS)]
    p1 = xray.structure(crystal_symmetry=sym, scatterers=flex.xray_scatterer(scatterers)).expand_to_p1(sites_mod_positive=True)
    rows = []
    for sc in p1.scatterers():
        x = np.array(sc.site) % 1.0
        for i in range(BOX[0]):
            for j in range(BOX[1]):
                for k in range(BOX[2]):
                    y = (np.array([i, j, k]) + x) / np.array(BOX)
                    rows.append((sc.scattering_type, tuple(round(float(v), 6) for v in y)))
    rows.sort()
    with open(os.path.join(OUT, "pbso4_box.txt"), "w") as f:
        f.write(header(SCRIPT, PACKAGES) + "\n")
        f.write("# box %d %d %d\n" % BOX)
        for e, y in rows:
            f.write("%s %.6f %.6f %.6f\n" % (e, y[0], y[1], y[2]))


if __name__ == "__main__":
    main()
