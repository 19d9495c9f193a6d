#!/usr/bin/python3
"""Fixture of Gyranto's magnetic groups against pymatgen: for groups spread
over the database (every 97th in BNS order, which is spglib's UNI order,
and the grey groups P-11', P2_1/c1', Pnma1' and Fm-3m1'),
the operators with their time inversion (MagneticSpaceGroup.symmetry_ops)
and the orbit of a general position with its moment (get_orbit).

    /usr/bin/python3 tools/gyranto/make_pymatgen_fixtures.py
"""
import os
import sys
from fractions import Fraction

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))
from fixture_header import header  # noqa: E402

import pymatgen.core  # noqa: E402,F401  (imported first: the package needs its core before maggroups)
import spglib  # noqa: E402
from pymatgen.symmetry.maggroups import MagneticSpaceGroup  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(HERE))
OUT = os.path.join(ROOT, "programs/gyranto/model/tests/data/pymatgen_groups.txt")
POSITION = [0.1234, 0.2345, 0.3456]
MOMENT = [1.0, 2.0, 3.0]
# P-11', P2_1/c1', Pnma1' and Fm-3m1' (2.5, 14.76, 62.442, 225.117).
GREY = [5, 83, 540, 1619]


def text(x):
    return str(Fraction(x % 1).limit_denominator(24))


with open(OUT, "w") as f:
    f.write(header("tools/gyranto/make_pymatgen_fixtures.py", ["python3-pymatgen", "python3-spglib"]) + "\n")
    f.write("# group: number in the database | BNS symbol; then ops: count and one an operator (rotation by rows,"
            " translation, time inversion); then orbit: count and one a member (position, moment) of"
            f" {POSITION} with {MOMENT}\n")
    for uni in list(range(1, 1652, 97)) + [548, 553, 1651] + GREY:
        t = spglib.get_magnetic_spacegroup_type(uni)
        family, serial = (int(x) for x in t["bns_number"].split("."))
        g = MagneticSpaceGroup([family, serial])
        f.write(f"group: {uni} | {g._data['bns_label']}\n")
        ops = g.symmetry_ops
        f.write(f"ops: {len(ops)}\n")
        for op in ops:
            r = " ".join(str(int(round(v))) for v in op.rotation_matrix.flatten())
            f.write(f"{r} | {' '.join(text(v) for v in op.translation_vector)} | {op.time_reversal}\n")
        positions, moments = g.get_orbit(POSITION, MOMENT)
        f.write(f"orbit: {len(positions)}\n")
        for p, m in zip(positions, moments):
            f.write(" ".join(f"{v % 1:.6f}" for v in p) + " | " + " ".join(f"{v:.6f}" for v in m.moment) + "\n")
