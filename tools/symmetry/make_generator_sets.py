#!/usr/bin/python3
"""Writes library/symmetry/tests/data/generator_sets.txt from cctbx (sgtbx).

For each of the 612 Hall symbols of the settings table one line

  hall|op;op;...

with a small generator set of the group as a user would type it: the
centring translations first, then, in cctbx's order of the complete
operator list, every operator the ones before it do not yet generate
(cctbx's space_group.expand_smx gives the closure).

Run once: /usr/bin/python3 tools/symmetry/make_generator_sets.py
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from fixture_header import header  # noqa: E402
from symmetry.make_fixed_groups import hall_symbols  # noqa: E402

from cctbx import sgtbx  # noqa: E402

ROOT = os.path.normpath(os.path.join(os.path.dirname(__file__), "..", ".."))
OUT = os.path.join(ROOT, "library", "symmetry", "tests", "data", "generator_sets.txt")


def generators(hall):
    group = sgtbx.space_group(hall)
    chosen = []
    closure = sgtbx.space_group()
    for i in range(1, group.n_ltr()):
        op = group(i, 0, 0)
        chosen.append(op)
        closure.expand_smx(op)
    for op in group.all_ops():
        if not closure.contains(op):
            chosen.append(op)
            closure.expand_smx(op)
    assert closure.order_z() == group.order_z(), hall
    return [op.as_xyz() for op in chosen] or ["x,y,z"]


def main():
    lines = [header("tools/symmetry/make_generator_sets.py", ["python3-cctbx"])]
    for hall in hall_symbols():
        lines.append(hall + "|" + ";".join(generators(hall)))
    with open(OUT, "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
