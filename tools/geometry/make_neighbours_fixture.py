#!/usr/bin/python3
"""Neighbours of every atom of about twenty real structures within a distance
limit, from cctbx's pair generation (asu mappings and the full pair table):
each atom's sorted list of distances to every image of every atom, images of
one atom on a special position counted once.

Writes library/geometry/tests/data/neighbours.txt:
    group <Hall symbol>
    cell a b c alpha beta gamma
    dmax <limit>
    atom <label> x y z
    dists <i> <n> d1 d2 ...       (angstrom, ascending, 5 decimals)
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from fixture_header import header  # noqa: E402

from cctbx import crystal  # noqa: E402
from scitbx.array_family import flex  # noqa: E402

# (symbol, cell, dmax, atoms): published structures, coordinates as printed.
STRUCTURES = [
    ("F m -3 m", (5.6402, 5.6402, 5.6402, 90, 90, 90), 4.2, [("Na", (0, 0, 0)), ("Cl", (0.5, 0.5, 0.5))]),
    ("P m -3 m", (4.1200, 4.1200, 4.1200, 90, 90, 90), 4.2, [("Cs", (0, 0, 0)), ("Cl", (0.5, 0.5, 0.5))]),
    ("F d -3 m :2", (5.4307, 5.4307, 5.4307, 90, 90, 90), 4.0, [("Si", (0.125, 0.125, 0.125))]),
    ("F m -3 m", (5.4630, 5.4630, 5.4630, 90, 90, 90), 3.5, [("Ca", (0, 0, 0)), ("F", (0.25, 0.25, 0.25))]),
    ("P 42/m n m", (4.5937, 4.5937, 2.9587, 90, 90, 90), 3.7, [("Ti", (0, 0, 0)), ("O", (0.3053, 0.3053, 0))]),
    ("P 32 2 1", (4.9134, 4.9134, 5.4052, 90, 90, 120), 3.5,
     [("Si", (0.4697, 0, 0)), ("O", (0.4135, 0.2669, 0.1191))]),
    ("R -3 c :H", (4.7589, 4.7589, 12.991, 90, 90, 120), 3.3, [("Al", (0, 0, 0.3523)), ("O", (0.3064, 0, 0.25))]),
    ("P n m a", (8.482, 5.398, 6.959, 90, 90, 90), 3.6,
     [("Pb", (0.1879, 0.25, 0.1667)), ("S", (0.0654, 0.25, 0.6841)), ("O1", (0.9080, 0.25, 0.5953)),
      ("O2", (0.1935, 0.25, 0.5432)), ("O3", (0.0811, 0.0272, 0.8086))]),
    ("I 4/m m m", (3.9, 3.9, 13.2, 90, 90, 90), 3.5,
     [("Ba", (0, 0, 0.3545)), ("Cu", (0, 0, 0)), ("O1", (0, 0.5, 0)), ("O2", (0, 0, 0.16))]),
    ("P 63 m c", (3.2496, 3.2496, 5.2065, 90, 90, 120), 3.6, [("Zn", (1 / 3., 2 / 3., 0)), ("O", (1 / 3., 2 / 3., 0.3819))]),
    ("R -3 c :H", (4.9896, 4.9896, 17.0610, 90, 90, 120), 3.4,
     [("Ca", (0, 0, 0)), ("C", (0, 0, 0.25)), ("O", (0.2578, 0, 0.25))]),
    ("P m -3 m", (3.9050, 3.9050, 3.9050, 90, 90, 90), 3.5,
     [("Sr", (0.5, 0.5, 0.5)), ("Ti", (0, 0, 0)), ("O", (0.5, 0, 0))]),
    ("F d -3 m :2", (8.0832, 8.0832, 8.0832, 90, 90, 90), 3.2,
     [("Mg", (0.125, 0.125, 0.125)), ("Al", (0.5, 0.5, 0.5)), ("O", (0.2624, 0.2624, 0.2624))]),
    ("I 41/a m d :2", (6.6042, 6.6042, 5.9796, 90, 90, 90), 3.4,
     [("Zr", (0, 0.75, 0.125)), ("Si", (0, 0.25, 0.375)), ("O", (0, 0.0661, 0.1953))]),
    ("P n m a", (10.2070, 5.9800, 4.7560, 90, 90, 90), 3.2,
     [("Mg1", (0, 0, 0)), ("Mg2", (0.2774, 0.25, 0.9915)), ("Si", (0.0940, 0.25, 0.4262)),
      ("O1", (0.0913, 0.25, 0.7657)), ("O2", (0.4474, 0.25, 0.2215)), ("O3", (0.1628, 0.0331, 0.2777))]),
    ("P 21/c", (7.1, 9.3, 6.2, 90, 101.3, 90), 4.0, [("C1", (0.1234, 0.3456, 0.7891)), ("Fe", (0, 0, 0.5))]),
    ("C 1 2/c 1", (9.7, 8.9, 5.3, 90, 105.8, 90), 3.6,
     [("Si", (0.2869, 0.0933, 0.2293)), ("Mg", (0, 0.9082, 0.25)), ("O1", (0.1156, 0.0873, 0.1400))]),
    ("P -1", (5.1, 6.2, 7.3, 82.5, 95.4, 103.2), 3.5,
     [("K", (0.1, 0.2, 0.3)), ("Al", (0.4, 0.15, 0.6)), ("O", (0.25, 0.1, 0.45))]),
    ("P 63/m m c", (2.4560, 2.4560, 6.6960, 90, 90, 120), 3.7, [("C1", (0, 0, 0.25)), ("C2", (1 / 3., 2 / 3., 0.25))]),
    ("I m -3 m", (2.8665, 2.8665, 2.8665, 90, 90, 90), 4.1, [("Fe", (0, 0, 0))]),
    ("P 1", (2.5, 10, 10, 90, 90, 90), 5.5, [("Fe", (0, 0, 0)), ("Fe2", (0.5, 0.5, 0.5))]),
]


def main():
    out = os.path.join(os.path.dirname(__file__), "../../library/geometry/tests/data/neighbours.txt")
    lines = [header("tools/geometry/make_neighbours_fixture.py", ["python3-cctbx"])]
    for symbol, cell, dmax, atoms in STRUCTURES:
        cs = crystal.symmetry(unit_cell=cell, space_group_symbol=symbol)
        sf = flex.vec3_double([x for _, x in atoms])
        am = cs.asu_mappings(buffer_thickness=dmax)
        am.process_sites_frac(sf, min_distance_sym_equiv=0.01)
        table = crystal.pair_asu_table(am)
        table.add_all_pairs(distance_cutoff=dmax)
        uc = cs.unit_cell()
        lines.append("group " + cs.space_group().type().hall_symbol())
        lines.append("cell " + " ".join(f"{v}" for v in cell))
        lines.append(f"dmax {dmax}")
        for label, x in atoms:
            lines.append(f"atom {label} " + " ".join(f"{v:.7f}" for v in x))
        for i, pairs in enumerate(table.table()):
            ds = []
            rti = am.get_rt_mx(i, 0).inverse()
            for j, groups in pairs.items():
                for g in groups:
                    for js in g:
                        d = uc.distance(sf[i], rti.multiply(am.get_rt_mx(j, js)) * sf[j])
                        assert abs(d - dmax) > 2e-3, (symbol, i, d)
                        ds.append(d)
            ds.sort()
            lines.append(f"dists {i + 1} {len(ds)} " + " ".join(f"{d:.5f}" for d in ds))
    with open(out, "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
