#!/usr/bin/python3
"""Atoms of the unit cell of a few real structures, from cctbx site symmetry:
for every atom of the asymmetric unit its multiplicity, the order of its
site symmetry and its distinct positions in the conventional cell.

Writes library/atoms/tests/data/cell_atoms.txt:
    group <Hall symbol>           (one per structure)
    cell a b c alpha beta gamma
    atom <label> x y z <multiplicity> <site-symmetry order>
    pos x y z                     (multiplicity lines, in [0, 1))
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from fixture_header import header  # noqa: E402

from cctbx import crystal  # noqa: E402

# (space-group symbol, cell, atoms): published structures, coordinates as
# printed; some sit on cell faces (0 or 1/2 in a coordinate).
STRUCTURES = [
    ("F m -3 m", (5.6402, 5.6402, 5.6402, 90, 90, 90), [("Na", (0, 0, 0)), ("Cl", (0.5, 0.5, 0.5))]),
    ("P 42/m n m", (4.5937, 4.5937, 2.9587, 90, 90, 90), [("Ti", (0, 0, 0)), ("O", (0.3053, 0.3053, 0))]),
    ("P 32 2 1", (4.9134, 4.9134, 5.4052, 90, 90, 120), [("Si", (0.4697, 0, 0)), ("O", (0.4135, 0.2669, 0.1191))]),
    ("R -3 c :H", (4.7589, 4.7589, 12.991, 90, 90, 120), [("Al", (0, 0, 0.3523)), ("O", (0.3064, 0, 0.25))]),
    ("P n m a", (8.482, 5.398, 6.959, 90, 90, 90),
     [("Pb", (0.1879, 0.25, 0.1667)), ("S", (0.0654, 0.25, 0.6841)), ("O1", (0.9080, 0.25, 0.5953)),
      ("O2", (0.1935, 0.25, 0.5432)), ("O3", (0.0811, 0.0272, 0.8086))]),
    ("F d -3 m :2", (5.4307, 5.4307, 5.4307, 90, 90, 90), [("C", (0.125, 0.125, 0.125))]),
    ("I 4/m m m", (3.9, 3.9, 13.2, 90, 90, 90),
     [("Ba", (0, 0, 0.3545)), ("Cu", (0, 0, 0)), ("O1", (0, 0.5, 0)), ("O2", (0, 0, 0.16))]),
    ("P 21/c", (7.1, 9.3, 6.2, 90, 101.3, 90), [("C1", (0.1234, 0.3456, 0.7891)), ("Fe", (0, 0, 0.5))]),
    ("C 1 2/c 1", (9.7, 8.9, 5.3, 90, 105.8, 90), [("Si", (0.2869, 0.0933, 0.2293)), ("Mg", (0, 0.9082, 0.25))]),
]


def main():
    out = os.path.join(os.path.dirname(__file__), "../../library/atoms/tests/data/cell_atoms.txt")
    lines = [header("tools/atoms/make_cell_atoms_fixture.py", ["python3-cctbx"])]
    for symbol, cell, atoms in STRUCTURES:
        cs = crystal.symmetry(unit_cell=cell, space_group_symbol=symbol)
        sg = cs.space_group()
        lines.append("group " + sg.type().hall_symbol())
        lines.append("cell " + " ".join(f"{v}" for v in cell))
        for label, x in atoms:
            site = cs.special_position_settings().site_symmetry(x)
            equiv = site.multiplicity()
            orbit = []
            for op in sg.all_ops():
                y = [v % 1.0 for v in op * x]
                y = [0.0 if abs(v - 1.0) < 1e-7 else v for v in y]
                if not any(max(abs(((a - b) + 0.5) % 1.0 - 0.5) for a, b in zip(y, p)) < 1e-6 for p in orbit):
                    orbit.append(y)
            assert len(orbit) == equiv, (symbol, label)
            lines.append(f"atom {label} {x[0]} {x[1]} {x[2]} {equiv} {sg.order_z() // equiv}")
            for p in orbit:
                lines.append("pos " + " ".join(f"{v:.7f}" for v in p))
    with open(out, "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
