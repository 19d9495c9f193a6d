"""Fixture of the restraint geometry: distances and angles between atoms of
PbSO4's asymmetric unit and symmetry images of them, the images from
cctbx's operators of P n m a (with a lattice translation), the lengths and
angles by numpy from cctbx's metric matrix.

    /usr/bin/python3 tools/nanopair/make_restraint_fixture.py

writes programs/nanopair/fit/tests/data/pbso4_restraints.txt: per line the
kind (D or A), the atoms, for each image atom its operator (rotation rows
and translation of cctbx) and lattice translation, and the expected value.
"""
import math
import os
import sys

import numpy as np
from cctbx import crystal

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))
from fixture_header import header  # noqa: E402

SCRIPT = "tools/nanopair/make_restraint_fixture.py"
OUT = os.path.join(HERE, "..", "..", "programs", "nanopair", "fit", "tests", "data")
PACKAGES = ["python3-cctbx", "python3-numpy"]

ATOMS = {"Pb": (0.1879, 0.25, 0.1671), "S": (0.0654, 0.25, 0.6845), "O1": (0.9080, 0.25, 0.5953),
         "O2": (0.1935, 0.25, 0.5438), "O3": (0.0812, 0.0271, 0.8086)}

# (atom, operator index in cctbx's list, lattice translation, None: the one
# of -1, 0, 1 per axis nearest to the restraint's first atom); the first
# atom of a restraint is the atom itself.
DISTANCES = [("S", ("O1", 0, (-1, 0, 0))), ("S", ("O2", 0, (0, 0, 0))), ("S", ("O3", 0, (0, 0, 0))),
             ("S", ("O3", 3, (0, 0, 0))), ("Pb", ("O3", 5, None)), ("O3", ("O3", 2, None))]
ANGLES = [("O1", ("S", 0, (1, 0, 0)), ("O2", 0, (1, 0, 0))), ("O3", ("S", 0, (0, 0, 0)), ("O2", 0, (0, 0, 0))),
          ("O3", ("S", 0, (0, 0, 0)), ("O3", 3, (0, 0, 0))), ("O2", ("S", 0, (0, 0, 0)), ("Pb", 6, None))]


def main():
    sym = crystal.symmetry(unit_cell=(8.482, 5.398, 6.959, 90, 90, 90), space_group_symbol="P n m a")
    ops = list(sym.space_group().all_ops())
    g = np.array(sym.unit_cell().metrical_matrix())
    gd = np.array([[g[0], g[3], g[4]], [g[3], g[1], g[5]], [g[4], g[5], g[2]]])

    def image(spec, near):
        label, k, shift = spec
        op = ops[k]
        r = np.array(op.r().as_double()).reshape(3, 3)
        t = np.array(op.t().as_double())
        if shift is None:
            x0 = r.dot(np.array(ATOMS[label])) + t - np.array(ATOMS[near])
            shifts = [(i, j, k) for i in (-1, 0, 1) for j in (-1, 0, 1) for k in (-1, 0, 1)]
            shift = min(shifts, key=lambda s: (x0 + s).dot(gd).dot(x0 + s))
        x = r.dot(np.array(ATOMS[label])) + t + np.array(shift)
        words = [label] + ["%d" % v for v in op.r().num()] + ["%.6f" % v for v in t] + ["%d" % v for v in shift]
        return x, " ".join(words)

    lines = [header(SCRIPT, PACKAGES)]
    for first, second in DISTANCES:
        x2, text = image(second, first)
        u = x2 - np.array(ATOMS[first])
        lines.append("D %s %s %.6f" % (first, text, math.sqrt(u.dot(gd).dot(u))))
    for first, vertex, third in ANGLES:
        x2, t2 = image(vertex, first)
        x3, t3 = image(third, vertex[0])
        u = np.array(ATOMS[first]) - x2
        v = x3 - x2
        c = u.dot(gd).dot(v) / math.sqrt(u.dot(gd).dot(u) * v.dot(gd).dot(v))
        lines.append("A %s %s %s %.5f" % (first, t2, t3, math.degrees(math.acos(c))))
    os.makedirs(OUT, exist_ok=True)
    with open(os.path.join(OUT, "pbso4_restraints.txt"), "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
