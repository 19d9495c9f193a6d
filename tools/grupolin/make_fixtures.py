#!/usr/bin/python3
"""Fixture of Grupolin's Wyckoff listing: the special positions (letter and
multiplicity) and the general multiplicity of groups of every crystal
system, from cctbx's wyckoff_table().

    /usr/bin/python3 tools/grupolin/make_fixtures.py
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))
from fixture_header import header  # noqa: E402

from cctbx import sgtbx  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(HERE))
OUT = os.path.join(ROOT, "programs/grupolin/model/tests/data/wyckoff.txt")
# (the symbol Grupolin is given, the symbol cctbx is asked)
GROUPS = [("P 21/c", "P 1 21/c 1"), ("C 2/c", "C 1 2/c 1"), ("P n m a", "P n m a"), ("F d d d", "F d d d :2"),
          ("P 41 21 2", "P 41 21 2"), ("I 41/a m d", "I 41/a m d :2"), ("P 4/m m m", "P 4/m m m"),
          ("R -3 c", "R -3 c :H"), ("P 63/m m c", "P 63/m m c"), ("P 6 2 2", "P 6 2 2"), ("F m -3 m", "F m -3 m"),
          ("I a -3 d", "I a -3 d"), ("P m -3 n", "P m -3 n"), ("P -1", "P -1")]

with open(OUT, "w") as f:
    f.write(header("tools/grupolin/make_fixtures.py", ["python3-cctbx"]) + "\n")
    f.write("# symbol | general multiplicity | special positions from the last letter down: letter:multiplicity\n")
    for ours, s in GROUPS:
        t = sgtbx.space_group_info(s).wyckoff_table()
        special = [(t.position(i).letter(), t.position(i).multiplicity()) for i in range(1, t.size())]
        f.write(f"{ours} | {t.position(0).multiplicity()} | " + " ".join(f"{l}:{m}" for l, m in special) + "\n")

# Operators with their symmetry elements, reflection conditions and setting
# changes, over groups of every crystal system (given to Grupolin by their
# Hall symbols as cctbx writes them, or by the Hermann-Mauguin symbol where
# the Hall symbol carries a change of basis).
SYMBOL_GROUPS = ["P 1 21/c 1", "C 1 2/c 1", "P n m a", "F d d d :2", "I 41/a m d :2", "P 42/n b c :2",
                 "P 43 3 2", "R -3 c :H", "P 63/m m c", "P 61 2 2", "P -6 2 c", "F d -3 m :2", "I a -3 d",
                 "P a -3", "P -4 21 c", "P 31 2 1", "I 41 2 2", "P 4/n c c :2"]


def given(info):
    hall = info.type().hall_symbol().strip()
    return info.type().lookup_symbol() if "(" in hall else hall


def frac(x):
    from fractions import Fraction
    return str(Fraction(x).limit_denominator(12))


with open(os.path.join(ROOT, "programs/grupolin/model/tests/data/operators.txt"), "w") as f:
    f.write(header("tools/grupolin/make_fixtures.py", ["python3-cctbx"]) + "\n")
    f.write("# group: Hall symbol; then one line an operator: x,y,z form | rot_mx_info type | sense |"
            " intrinsic translation (translation_part_info) | axis (ev, to which the sense refers)\n")
    for s in SYMBOL_GROUPS:
        info = sgtbx.space_group_info(s)
        g = info.group()
        f.write(f"group: {given(info)}\n")
        for op in g.all_ops():
            op = op.mod_positive()
            ri = op.r().info()
            w = sgtbx.translation_part_info(op).intrinsic_part().as_double()
            f.write(f"{op.as_xyz()} | {ri.type()} | {ri.sense()} | {' '.join(frac(x) for x in w)} |"
                    f" {' '.join(str(x) for x in ri.ev())}\n")

# The absences of |h|, |k|, |l| <= 8 as bits, h slowest, l fastest, from
# -8 to 8 each, four to a hex digit (the first bit the highest).
with open(os.path.join(ROOT, "programs/grupolin/model/tests/data/absences.txt"), "w") as f:
    f.write(header("tools/grupolin/make_fixtures.py", ["python3-cctbx"]) + "\n")
    f.write("# Hall symbol | absent reflections (is_sys_absent) of -8 <= h, k, l <= 8 as hex bits\n")
    for s in SYMBOL_GROUPS + ["P 21 21 21", "C m c e", "I m m a", "F m -3 m", "P 42 3 2", "I 41/a :2",
                              "P 6/m c c", "R 3 c :H", "I -4 2 d", "P b c a", "A b a 2", "F d d 2"]:
        info = sgtbx.space_group_info(s)
        g = info.group()
        bits = [1 if g.is_sys_absent((h, k, l)) else 0 for h in range(-8, 9) for k in range(-8, 9)
                for l in range(-8, 9)]
        bits += [0] * (-len(bits) % 4)
        digits = "".join("%x" % (bits[i] * 8 + bits[i + 1] * 4 + bits[i + 2] * 2 + bits[i + 3])
                         for i in range(0, len(bits), 4))
        f.write(f"{given(info)} | {digits}\n")

# Setting changes: the group in the setting (new axes in terms of the old,
# then the new origin in the old cell), as cctbx's change_basis gives it.
SETTINGS = [("P 1 21/c 1", "c,b,-a;1/4,0,0"), ("P n m a", "b,c,a;0,1/4,0"), ("P 4/m m m", "a-b,a+b,c;0,0,0"),
            ("C 1 2/c 1", "a,b,-a+c;0,0,0"), ("P 63/m m c", "-b,a+b,c;0,0,1/4"), ("I 41/a m d :2", "a,b,c;1/4,0,1/8")]


def setting_op(text):
    from fractions import Fraction
    from scitbx import matrix
    axes, origin = text.split(";")
    rows = []
    for expr in axes.split(","):
        v = [Fraction(0)] * 3
        sign, coef = 1, ""
        for ch in expr + "+":
            if ch in "+-":
                sign = 1 if ch == "+" else -1
            elif ch in "abc":
                v["abc".index(ch)] += sign * Fraction(coef or "1")
                coef = ""
            else:
                coef += ch
        rows.append(v)
    p = matrix.sqr([float(rows[j][i]) for i in range(3) for j in range(3)])  # new axes as columns
    o = matrix.col([float(Fraction(x)) for x in origin.split(",")])
    pi = p.inverse()
    r = sgtbx.rot_mx([int(round(x * 12)) for x in pi.elems], 12)
    t = sgtbx.tr_vec([int(round(x * 144)) for x in (-(pi * o)).elems], 144)
    c = sgtbx.rt_mx(r, t)
    return sgtbx.change_of_basis_op(c)


with open(os.path.join(ROOT, "programs/grupolin/model/tests/data/settings.txt"), "w") as f:
    f.write(header("tools/grupolin/make_fixtures.py", ["python3-cctbx"]) + "\n")
    f.write("# Hall symbol | setting | operators of the group in the setting (change_basis), ';' between\n")
    for s, setting in SETTINGS:
        info = sgtbx.space_group_info(s)
        g = info.group().change_basis(setting_op(setting))
        ops = sorted(op.mod_positive().as_xyz() for op in g.all_ops())
        f.write(f"{given(info)} | {setting} | {';'.join(ops)}\n")
