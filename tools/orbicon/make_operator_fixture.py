"""The symmetry operators of the 230 standard settings, for the test of the
calculator's full operator list.

Writes programs/orbicon/tests/data/operators.txt: per group a line
    GROUP <number> <Hall symbol, or the number for the six whose Hall
    symbol carries a change of basis>
then one line per operator (centring translations included)
    r11 r12 r13 r21 r22 r23 r31 r32 r33 t1 t2 t3
with the translation in twelfths reduced to 0..11, and, for each operator,
cctbx's rotation type (rot_mx_info.type()) and its translation's intrinsic
part in twelfths (translation_part_info of the operator with its
translation in [0, 1)), as
    ... | type i1 i2 i3

Run with /usr/bin/python3 from the source root.
"""
import os
import sys

from cctbx import sgtbx

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from fixture_header import header  # noqa: E402

OUT = "programs/orbicon/tests/data/operators.txt"


def main():
    lines = [header("tools/orbicon/make_operator_fixture.py", ["python3-cctbx"])]
    for n in range(1, 231):
        info = sgtbx.space_group_info(n)
        hall = info.type().hall_symbol().strip()
        # A Hall symbol with a change of basis in brackets is typed as the
        # group number: the calculator reads the bracket-free Hall form only.
        lines.append(f"GROUP {n} {hall if '(' not in hall else n}")
        for op in info.group().all_ops():
            op = op.mod_positive()  # translations in [0, 1), as the calculator lists them
            r = op.r().num()
            t = op.t().new_denominator(12).num()
            tp = sgtbx.translation_part_info(op)
            intr = tp.intrinsic_part().new_denominator(12).num()
            rt = sgtbx.rot_mx_info(op.r()).type()
            lines.append(" ".join(str(v) for v in r) + " " + " ".join(str(v % 12) for v in t)
                         + f" | {rt} " + " ".join(str(v) for v in intr))
    with open(OUT, "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
