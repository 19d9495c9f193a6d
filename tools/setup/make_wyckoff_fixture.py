#!/usr/bin/python3
"""Writes refinement/setup/tests/data/wyckoff_cctbx.txt: for 20 space groups
(every crystal system, centred lattices, origin shifts, the cubic groups
with their many special positions) a point on every Wyckoff position, from
the position's special operator applied to a general point, with the
position's multiplicity and the group's general multiplicity, from cctbx.

Line layout: group-number Hermann-Mauguin-symbol general-multiplicity
letter multiplicity x y z (the Hall symbol, its blanks as "_")

    /usr/bin/python3 tools/setup/make_wyckoff_fixture.py
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from fixture_header import header  # noqa: E402

from cctbx import sgtbx  # noqa: E402

OUT = "refinement/setup/tests/data/wyckoff_cctbx.txt"
GROUPS = [2, 10, 12, 15, 47, 62, 63, 65, 74, 123, 129, 139, 141, 148, 166, 191, 194, 221, 225, 227]


def main():
    lines = [header("tools/setup/make_wyckoff_fixture.py", ["python3-cctbx"])]
    general = (0.1234, 0.2345, 0.3456)
    for number in GROUPS:
        info = sgtbx.space_group_info(number)
        symbol = info.type().hall_symbol().strip().replace(" ", "_")
        order = info.group().order_z()
        table = info.wyckoff_table()
        for i in range(table.size()):
            pos = table.position(i)
            x = [v % 1.0 for v in pos.special_op() * general]
            lines.append(f"{number} {symbol} {order} {pos.letter()} {pos.multiplicity()} "
                         + " ".join(f"{v:.6f}" for v in x))
    with open(OUT, "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
