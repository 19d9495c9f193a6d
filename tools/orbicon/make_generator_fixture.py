"""Generator sets of the 230 standard settings, for the test of the
calculator's groups from generators.

Writes programs/orbicon/tests/data/generators.txt: per group a line
    GROUP <number> <order>
then its generators, one x,y,z text a line: the centring translations of
cctbx's space_group_info(number) first, then a few of its operators taken in
their order, each kept when it enlarges the group generated so far
(expand_smx), until the whole group is reached.
The operator set itself is the one of operators.txt.

Run with /usr/bin/python3 from the source root.
"""
import os
import sys

from cctbx import sgtbx

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from fixture_header import header  # noqa: E402

OUT = "programs/orbicon/tests/data/generators.txt"


def main():
    lines = [header("tools/orbicon/make_generator_fixture.py", ["python3-cctbx"])]
    for n in range(1, 231):
        full = sgtbx.space_group_info(n).group()
        g = sgtbx.space_group()
        gens = []
        for k in range(1, full.n_ltr()):
            t = sgtbx.rt_mx(sgtbx.rot_mx(), full(k, 0, 0).t())
            g.expand_smx(t)
            gens.append(t.as_xyz())
        for op in full.all_ops():
            if g.order_z() == full.order_z():
                break
            trial = sgtbx.space_group(g)
            trial.expand_smx(op)
            if trial.order_z() > g.order_z():
                g = trial
                gens.append(op.as_xyz())
        if not gens:
            gens = ["x,y,z"]
        lines.append(f"GROUP {n} {full.order_z()}")
        lines.extend(gens)
    with open(OUT, "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
