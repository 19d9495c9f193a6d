#!/usr/bin/python3
"""Fixture of the symmetry counts that the control-file reader derives from a
space-group symbol.

For each of the 230 groups in its reference setting, python3-cctbx gives the
Hermann-Mauguin symbol, the number of operators of the general position
(order_z) and the Laue class. The Laue class is numbered as the library numbers
it (1 -1, 2 2/m, 3 mmm, 4 4/m, 5 4/mmm, 8 -3, 9 -3m1, 10 -31m, 11 6/m,
12 6/mmm, 13 m-3, 14 m-3m; rhombohedral groups are in hexagonal axes). cctbx
names both trigonal -3m classes "-3m": the class is -3m1 when the twofold
x-y,-y,-z is in the Laue group, else -31m. Each line:

    number;symbol;order_z;laue

Usage: space_group_counts.py > refinement/pcr_reader/tests/data/space_group_counts.txt
"""
import subprocess

from cctbx import sgtbx

LAUE = {"-1": 1, "2/m": 2, "mmm": 3, "4/m": 4, "4/mmm": 5, "-3": 8, "6/m": 11,
        "6/mmm": 12, "m-3": 13, "m-3m": 14}


def laue_number(group):
    name = group.laue_group_type()
    if name != "-3m":
        return LAUE[name]
    twofold = sgtbx.rt_mx("x-y,-y,-z").r()
    rotations = [op.r() for op in group.build_derived_laue_group().all_ops()]
    return 9 if any(r == twofold for r in rotations) else 10


def main():
    version = subprocess.run(["dpkg-query", "-W", "-f=${Version}", "python3-cctbx"],
                             capture_output=True, text=True).stdout.strip()
    print("# written by tools/pcr_reader/space_group_counts.py with python3-cctbx " + version)
    for n in range(1, 231):
        symbols = sgtbx.space_group_symbols(n)
        group = sgtbx.space_group(symbols.hall())
        print("%d;%s;%d;%d" % (n, symbols.hermann_mauguin(), group.order_z(), laue_number(group)))


if __name__ == "__main__":
    main()
