#!/usr/bin/python3
"""Symmetry constraints on a site tensor, from cctbx adp_constraints: for
every Wyckoff position of the 230 space groups (standard settings), a point
of the position, the number of free components of a symmetric tensor there
(beta-like, in the group's own axes) and a random tensor symmetrised by the
site symmetry.

Writes library/atoms/tests/data/tensor_constraints.txt:
    group <number> <Hall symbol>
    ops <x,y,z>;...               (all operators, for a Hall symbol with a
                                   change of basis)
    site <letter> x y z <free> t11 t22 t33 t12 t13 t23
"""
import os
import random
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from fixture_header import header  # noqa: E402

from cctbx import crystal, sgtbx  # noqa: E402
from cctbx import adptbx  # noqa: E402,F401


def main():
    out = os.path.join(os.path.dirname(__file__), "../../library/atoms/tests/data/tensor_constraints.txt")
    rnd = random.Random(20261219)
    lines = [header("tools/atoms/make_tensor_constraints_fixture.py", ["python3-cctbx"])]
    general = (0.1234, 0.2345, 0.3456)
    for number in range(1, 231):
        info = sgtbx.space_group_info(number)
        group = info.group()
        cs = crystal.symmetry(unit_cell=info.any_compatible_unit_cell(volume=1000), space_group_info=info)
        lines.append(f"group {number} " + info.type().hall_symbol())
        if "(" in info.type().hall_symbol():
            lines.append("ops " + ";".join(op.as_xyz() for op in group.all_ops()))
        table = info.wyckoff_table()
        for i in range(table.size()):
            pos = table.position(i)
            x = pos.special_op() * general
            site = cs.special_position_settings(min_distance_sym_equiv=0.01).site_symmetry(x)
            constraints = site.adp_constraints()
            u = [rnd.uniform(0.5, 2.0) for _ in range(3)] + [rnd.uniform(-0.3, 0.3) for _ in range(3)]
            s = site.average_u_star(tuple(u))
            # cctbx orders the off-diagonal terms 12, 13, 23 as we do.
            lines.append(f"site {pos.letter()} " + " ".join(f"{v:.7f}" for v in x) +
                         f" {constraints.n_independent_params()} " + " ".join(f"{v:.7f}" for v in s))
    with open(out, "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
