#!/usr/bin/env python3
"""Fixtures of the magnetic groups built from the database:

library/magnetic/tests/data/magnetic_types.txt: for each of the 1651 groups
  in BNS order, python3-spglib's get_magnetic_spacegroup_type: the group
  number, BNS number, OG number, magnetic type and the number of the
  reference space group.
library/magnetic/tests/data/magnetic_operators.txt: for each group, and for
  about 50 groups in 10 settings, the number of operators and an
  order-free checksum of the operator set (rotation, translation in 48ths
  mod 1, time inversion) of python3-pymatgen's MagneticSpaceGroup. A grey
  group lists each operator once with and once without time inversion; the
  database's general position lists it once, with a zero moment matrix, so
  the fixture holds the operators without time inversion (after checking
  that the primed half repeats them). Pymatgen's setting change keeps the
  old lattice; for a larger cell the new centring translations are added
  here (the images of the old lattice points that fall inside the new cell).
A setting whose cell does not suit the group (the rotations come out
non-integral) is written with the count 0.

The checksum: for each operator the text "r11 r12 ... r33 t1 t2 t3 s" (the
rotation row by row, the translations as integers 0..47) is hashed with
64-bit FNV-1a; the checksum is the sum of the hashes modulo 2^64.
"""
import itertools
import sys
from pathlib import Path

import numpy as np
import spglib
import pymatgen.core  # noqa: F401  (imported first: the package needs its core before maggroups)
from pymatgen.symmetry.maggroups import MagneticSpaceGroup

sys.path.insert(0, str(Path(__file__).resolve().parents[1]))
from fixture_header import header  # noqa: E402

ROOT = Path(__file__).resolve().parents[2]
DATA = ROOT / "library/magnetic/tests/data"
SETTINGS = ["a,b,c;1/4,0,0", "b,c,a;0,0,0", "c,a,b;0,1/2,1/4", "-a,-b,c;1/2,1/2,0", "b,a,-c;0,0,0",
            "a,b,a+c;0,0,0", "a-b,a+b,c;0,0,0", "2a,b,c;0,0,0", "a,b,2c;0,0,1/2", "2a,2b,2c;0,0,0"]
SETTING_GROUPS = list(range(1, 1652, 33)) + [1651]


def fnv(text):
    h = 0xcbf29ce484222325
    for b in text.encode():
        h = ((h ^ b) * 0x100000001b3) % 2**64
    return h


def key(rot, trans, tr):
    t = [int(round(x * 48)) % 48 for x in trans]
    return " ".join(str(int(round(v))) for v in np.array(rot).flatten()) + " " + " ".join(map(str, t)) + f" {int(tr)}"


def checksum(keys):
    return sum(fnv(k) for k in keys) % 2**64


def op_keys(ops, grey):
    keys = {key(op.rotation_matrix, op.translation_vector, op.time_reversal) for op in ops}
    if grey:
        plain = {k for k in keys if k.endswith(" 1")}
        primed = {k[:-3] + " 1" for k in keys if k.endswith(" -1")}
        assert plain == primed
        keys = plain
    return keys


def new_lattice(P):
    """Translations of the new cell: the old lattice points inside it."""
    Q = np.linalg.inv(P)
    n = int(round(abs(np.linalg.det(P))))
    out = set()
    for i, j, k in itertools.product(range(-2 * n, 2 * n + 1), repeat=3):
        t = Q @ np.array([i, j, k], dtype=float)
        out.add(tuple(int(round(x * 48)) % 48 for x in t))
    assert len(out) == n
    return out


def with_lattice(keys, P):
    out = set()
    for k in keys:
        v = k.split()
        for lt in new_lattice(P):
            t = [(int(v[9 + i]) + lt[i]) % 48 for i in range(3)]
            out.add(" ".join(v[:9] + [str(x) for x in t] + [v[12]]))
    return out


def main():
    lines = [header("tools/magnetic/make_magnetic_fixtures.py", ["python3-spglib"])]
    for g in range(1, 1652):
        t = spglib.get_magnetic_spacegroup_type(g)
        assert t["uni_number"] == g
        lines.append(f"{g} {t['bns_number']} {t['og_number']} {t['type']} {t['number']}")
    (DATA / "magnetic_types.txt").write_text("\n".join(lines) + "\n")

    import sqlite3
    db = sqlite3.connect("/usr/lib/python3/dist-packages/pymatgen/symmetry/symm_data_magnetic.sqlite")
    labels = [r[0] for r in db.execute("SELECT BNS_label FROM space_groups ORDER BY BNS1, BNS2")]
    lines = [header("tools/magnetic/make_magnetic_fixtures.py", ["python3-pymatgen"])]
    for g, label in enumerate(labels, start=1):
        msg = MagneticSpaceGroup(label)
        keys = op_keys(msg.symmetry_ops, msg._data["magtype"] == 2)
        lines.append(f"{g} a,b,c;0,0,0 {len(keys)} {checksum(keys)}")
    for g in SETTING_GROUPS:
        for s in SETTINGS:
            msg = MagneticSpaceGroup(labels[g - 1], setting_transformation=s)
            rots = np.array([op.rotation_matrix for op in msg.symmetry_ops])
            if np.abs(rots - np.round(rots)).max() > 1e-3:
                # The new cell does not suit the group: no integral rotations.
                lines.append(f"{g} {s} 0 0")
                continue
            keys = op_keys(msg.symmetry_ops, msg._data["magtype"] == 2)
            P = np.array(msg.jf.P, dtype=float)
            if abs(np.linalg.det(P)) > 1.5:
                keys = with_lattice(keys, P)
            lines.append(f"{g} {s} {len(keys)} {checksum(keys)}")
    (DATA / "magnetic_operators.txt").write_text("\n".join(lines) + "\n")


main()
