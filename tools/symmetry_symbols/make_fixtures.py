#!/usr/bin/python3
"""Writes the cctbx fixtures of the symmetry module's symbol tests.

Input:  library/space_group_tables/settings_data.cpp (the 612 Hall symbols)
        library/space_group_tables/generators_data.cpp (the 230 generator texts)
Output: library/symmetry/tests/data/setting_groups.txt
        library/symmetry/tests/data/element_analysis.txt

setting_groups.txt, one line per settings row:
    row number, the row's Hall symbol (blanks as "_"), the row's group number
    that the row's generator text closes to when this row is where the
    generators of its group number land ("G" marks it, "-" otherwise), then
    every operator of cctbx's group of that Hall symbol.
An operator is 12 characters: the nine rotation entries row by row
("-", "0", "1") and the three translation components in twelfths, reduced
to 0..11 and written in base 12 ("0".."9", "a", "b").

element_analysis.txt, one line per distinct operator of those groups:
    the operator's 12 characters, the rotation type (1, 2, 3, 4, 6, -1, -2,
    -3, -4, -6), the sense (+1, -1 or 0), the axis direction ev (three
    integers), the intrinsic (screw or glide) part and cctbx's origin shift
    (a point of the element), each as three fractions.
From sgtbx.rot_mx_info and sgtbx.translation_part_info of the operator.

Run once with /usr/bin/python3 (needs python3-cctbx).
"""
import re
from fractions import Fraction
from pathlib import Path
import os
import sys
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from fixture_header import header  # noqa: E402

from cctbx import sgtbx

ROOT = Path(__file__).resolve().parent.parent.parent
TABLES = ROOT / "library" / "space_group_tables"
OUT = ROOT / "library" / "symmetry" / "tests" / "data"

DIGITS = "0123456789ab"


def code(op):
    r = op.r().num()
    rd = op.r().den()
    rot = "".join({-1: "-", 0: "0", 1: "1"}[v // rd] for v in r)
    t = op.t().as_double()
    tw = ""
    for v in t:
        n = round(v * 12) % 12
        assert abs(v * 12 - round(v * 12)) < 1e-9
        tw += DIGITS[n]
    return rot + tw


def mod1(op):
    return op.mod_positive()


def frac(x):
    return str(Fraction(x).limit_denominator(144))


def main():
    cstr = r'"((?:[^"\\]|\\.)*)"'
    rows = re.findall(r'\{\s*(\d+), ' + cstr + ', ' + cstr + ',', (TABLES / "settings_data.cpp").read_text())
    rows = [(n, h, a.replace('\\"', '"')) for n, h, a in rows]
    assert len(rows) == 612, len(rows)
    gens = re.findall(r'"(.{10}): ([^"]*)"', (TABLES / "generators_data.cpp").read_text())
    assert len(gens) == 230, len(gens)

    groups = []
    for num, hm, hall in rows:
        g = sgtbx.space_group(hall)
        groups.append((int(num), hall, frozenset(code(mod1(op)) for op in g.all_ops())))

    # Row where the generators of each number land.
    landing = {}
    for n, (_, text) in enumerate(gens, start=1):
        g = sgtbx.space_group()
        for piece in text.split(";"):
            g.expand_smx(sgtbx.rt_mx(piece.strip()))
        ops = frozenset(code(mod1(op)) for op in g.all_ops())
        hits = [i for i, (num, _, s) in enumerate(groups) if num == n and s == ops]
        assert hits, n
        landing[n] = hits[0]

    top = header("tools/symmetry_symbols/make_fixtures.py", ["python3-cctbx"]) + "\n"
    with open(OUT / "setting_groups.txt", "w") as f:
        f.write(top)
        for i, (num, hall, ops) in enumerate(groups):
            mark = "G" if landing[num] == i else "-"
            f.write(f"{i + 1} {hall.replace(' ', '_')} {mark} {' '.join(sorted(ops))}\n")
        g_ops = {}
        for num, hall, ops in groups:
            for op in sgtbx.space_group(hall).all_ops():
                op = mod1(op)
                g_ops.setdefault(code(op), op)
    with open(OUT / "element_analysis.txt", "w") as f:
        f.write(top)
        for c in sorted(g_ops):
            op = g_ops[c]
            ri = op.r().info()
            ti = sgtbx.translation_part_info(op)
            ip = " ".join(frac(v) for v in ti.intrinsic_part().as_double())
            os_ = " ".join(frac(v) for v in ti.origin_shift().as_double())
            ev = " ".join(str(v) for v in ri.ev())
            f.write(f"{c} {ri.type()} {ri.sense()} {ev} {ip} {os_}\n")


if __name__ == "__main__":
    main()
