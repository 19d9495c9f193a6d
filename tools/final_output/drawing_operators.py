#!/usr/bin/python3
"""The general positions of four space groups by python3-cctbx, for the test
of the symmetry lines of the structure-drawing file: every operator of the
group as its rotation (nine integers, row by row) and its translation
reduced to [0, 1) in twelfths.

    /usr/bin/python3 tools/final_output/drawing_operators.py \
        > refinement/final_output/tests/data/drawing_operators_cctbx.txt
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from fixture_header import header  # noqa: E402

from cctbx import sgtbx  # noqa: E402

# The symbol the suite reads, and the same setting for cctbx.
GROUPS = [("P n m a", "P n m a"), ("F m -3 m", "F m -3 m"), ("R -3 m", "R -3 m :H"),
          ("I 41/a m d", "I 41/a m d")]


def operator_lines(groups):
    """The records of the groups: "group <ours>|<order>", then each operator."""
    lines = []
    for ours, theirs in groups:
        g = sgtbx.space_group_info(theirs).group()
        lines.append(f"group {ours}|{g.order_z()}")
        for op in g.all_ops():
            r = op.r().num()
            t = [(x * 12 // op.t().den()) % 12 for x in op.t().num()]
            lines.append(" ".join(str(v) for v in list(r) + t))
    return lines


def main():
    print(header("tools/final_output/drawing_operators.py", ["python3-cctbx"]))
    print("\n".join(operator_lines(GROUPS)))


if __name__ == "__main__":
    main()
