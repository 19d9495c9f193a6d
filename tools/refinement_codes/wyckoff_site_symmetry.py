#!/usr/bin/python3
"""Writes library/refinement_codes/tests/data/wyckoff_site_symmetry.txt: the
number of independent coordinates and displacement parameters of every
special Wyckoff position of the 530 settings of cctbx's symbol table, from
sgtbx.site_symmetry (site_constraints, adp_constraints).

For each setting a line "G <Hall symbol>" and, when the symbol carries a
change of basis, a line "O" with every operator of the group separated by
";"; for each special position (the general one left out) a line

    W <letter> <multiplicity> <np> <na> x y z

np: site_constraints().n_independent_params(); na:
adp_constraints().n_independent_params(); x y z: a point of the position
(its special operator applied to a generic point, reduced into [0, 1)).
Every orbit member has the same counts; the test walks the orbit itself.

Run once from the repository root with Debian's python3-cctbx:
    /usr/bin/python3 tools/refinement_codes/wyckoff_site_symmetry.py
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from fixture_header import header  # noqa: E402

from cctbx import sgtbx  # noqa: E402

SCRIPT = "tools/refinement_codes/wyckoff_site_symmetry.py"
OUT = "library/refinement_codes/tests/data/wyckoff_site_symmetry.txt"
GENERIC = (0.1372, 0.2913, 0.4187)


def main():
    lines = [header(SCRIPT, ["python3-cctbx"])]
    for symbol in sgtbx.space_group_symbol_iterator():
        hall = symbol.hall().strip()
        sgi = sgtbx.space_group_info(group=sgtbx.space_group(hall))
        group = sgi.group()
        cell = sgi.any_compatible_unit_cell(volume=1000.0)
        lines.append("G " + hall)
        if "(" in hall:
            lines.append("O " + ";".join(op.as_xyz() for op in group.all_ops()))
        table = sgi.wyckoff_table()
        for i in range(table.size()):
            pos = table.position(i)
            if pos.multiplicity() == group.order_z():
                continue
            point = [v % 1.0 for v in pos.special_op() * GENERIC]
            point = [0.0 if abs(v - 1.0) < 1e-9 else v for v in point]
            site = sgtbx.site_symmetry(cell, group, point, min_distance_sym_equiv=0.01)
            assert site.multiplicity() == pos.multiplicity(), (hall, pos.letter())
            np_ = site.site_constraints().n_independent_params()
            na = site.adp_constraints().n_independent_params()
            lines.append("W %s %d %d %d %.7f %.7f %.7f" % (pos.letter(), pos.multiplicity(), np_, na, *point))
    with open(OUT, "w") as out:
        out.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
