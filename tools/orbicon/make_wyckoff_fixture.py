"""Special Wyckoff positions of the 230 standard settings and of 60 other
settings, for the test of the calculator's derived Wyckoff positions.

Writes programs/orbicon/tests/data/wyckoff.txt: per setting a line
    GROUP <symbol typed to the calculator>
then one line per special position of cctbx's wyckoff_table() (the general
position left out), from the last letter to "a":
    <multiplicity> <letter> <representative x,y,z> <px> <py> <pz>
where (px, py, pz) is a point of the position in general place on it: the
position's special operator applied to the point (0.1327, 0.2519, 0.3761).
The standard settings are typed as their Hall symbols (as number for the
six whose Hall symbol carries a change of basis); the others are the first
60 settings of cctbx's symbol table that are not the standard ones, typed
as their Hall symbols.

Run with /usr/bin/python3 from the source root.
"""
import os
import sys

from cctbx import sgtbx

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from fixture_header import header  # noqa: E402

OUT = "programs/orbicon/tests/data/wyckoff.txt"
GENERAL_POINT = (0.1327, 0.2519, 0.3761)


def positions(info):
    table = info.wyckoff_table()
    rows = []
    for i in range(1, table.size()):
        p = table.position(i)
        point = " ".join(f"{c:.7f}" for c in p.special_op() * GENERAL_POINT)
        rows.append(f"{p.multiplicity()} {p.letter()} {str(p.special_op_simplified())} {point}")
    return rows


def main():
    lines = [header("tools/orbicon/make_wyckoff_fixture.py", ["python3-cctbx"])]
    for n in range(1, 231):
        info = sgtbx.space_group_info(n)
        hall = info.type().hall_symbol().strip()
        lines.append(f"GROUP {hall if '(' not in hall else n}")
        lines.extend(positions(info))
    others = 0
    for symbols in sgtbx.space_group_symbol_iterator():
        hall = symbols.hall().strip()
        info = sgtbx.space_group_info(group=sgtbx.space_group(hall))
        if info.type().hall_symbol().strip() == hall or "(" in hall or symbols.number() < 3:
            continue
        lines.append(f"GROUP {hall}")
        lines.extend(positions(info))
        others += 1
        if others == 60:
            break
    with open(OUT, "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
