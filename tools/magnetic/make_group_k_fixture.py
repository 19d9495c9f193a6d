#!/usr/bin/env python3
"""library/magnetic/tests/data/group_k.txt: the little group and the star of
special propagation vectors in the 230 space groups (the first setting of
each number in python3-cctbx), computed here from cctbx's operators.

Two vectors are equivalent when their difference d is an integer vector
whose scalar product with every centring translation of the lattice is an
integer (d is a vector of the reciprocal lattice). The operators examined
are the point operations of the group without centring (cctbx's order_p).

Each line: the Hermann-Mauguin symbol | k | |G_k| and the number of arms | the arms,
as k R of the first operator that gives it.
"""
import sys
from fractions import Fraction as F
from itertools import product
from pathlib import Path

from cctbx import sgtbx

sys.path.insert(0, str(Path(__file__).resolve().parents[1]))
from fixture_header import header  # noqa: E402

OUT = Path(__file__).resolve().parents[2] / "library/magnetic/tests/data/group_k.txt"
H = F(1, 2)
KS = [tuple(v) for v in product([0, H], repeat=3)] + [
    (F(1, 3), F(1, 3), 0), (F(1, 3), F(1, 3), H), (1, 0, 0), (0, 0, 1), (1, 1, 0), (1, 1, 1),
    (F(1, 10), F(1, 5), F(3, 10)), (0, 0, F(3, 10)), (F(3, 10), F(3, 10), 0), (F(1, 5), 0, H)]


def equivalent(k1, k2, centring):
    d = [a - b for a, b in zip(k1, k2)]
    if any(x.denominator != 1 for x in d):
        return False
    return all(sum(x * t for x, t in zip(d, c)).denominator == 1 for c in centring)


def main():
    lines = [header("tools/magnetic/make_group_k_fixture.py", ["python3-cctbx"])]
    for number in range(1, 231):
        info = sgtbx.space_group_info(number)
        g = info.group()
        hall = info.type().lookup_symbol()
        centring = [tuple(F(x).limit_denominator(12) for x in g(i, 0, 0).t().as_double()) for i in range(g.n_ltr())]
        rotations = []
        for i_inv, s in product(range(g.f_inv()), range(g.n_smx())):
            r = g(0, i_inv, s).r().num()
            rotations.append([[r[0], r[1], r[2]], [r[3], r[4], r[5]], [r[6], r[7], r[8]]])
        for k in KS:
            k = tuple(F(x) for x in k)
            arms, gk = [], 0
            for R in rotations:
                kr = tuple(sum(k[i] * R[i][j] for i in range(3)) for j in range(3))
                if equivalent(kr, k, centring):
                    gk += 1
                if not any(equivalent(kr, a, centring) for a in arms):
                    arms.append(kr)
            assert gk * len(arms) == len(rotations)
            text = " ".join(",".join(str(x) for x in a) for a in arms)
            lines.append(f"{hall} | {','.join(str(x) for x in k)} | {gk} {len(arms)} | {text}")
    OUT.write_text("\n".join(lines) + "\n")


main()
