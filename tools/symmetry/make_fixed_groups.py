#!/usr/bin/python3
"""Writes library/symmetry/tests/data/fixed_groups.txt from cctbx (sgtbx).

For each of the 612 Hall symbols of the settings table (read from
library/space_group_tables/settings_data.cpp) one line:

  hall|op;op;...|codes|order|n_ltr|centro|laue|pg|x,y,z=mult/stab;...

op: the operator texts of cctbx's complete operator list in its own order
(centring blocks outermost). codes: per operator 9 rotation characters
("-", "0", "+") and 3 translation characters, the translation modulo 1 in
24ths as "a" (0) to "x" (23), joined by blanks. centro: 1 acentric, 2
centric with -1 at the origin, 0 centric with -1 elsewhere. laue, pg:
cctbx's Laue group and point group types. Sites: a random general
position and one point of every Wyckoff position, with cctbx's site
multiplicity and the order of the site's stabiliser in the conventional
cell (order / multiplicity).

Run once: /usr/bin/python3 tools/symmetry/make_fixed_groups.py
"""
import os
import random
import re
import sys
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from fixture_header import header  # noqa: E402

from cctbx import sgtbx

ROOT = os.path.normpath(os.path.join(os.path.dirname(__file__), "..", ".."))
SETTINGS = os.path.join(ROOT, "library", "space_group_tables", "settings_data.cpp")
OUT = os.path.join(ROOT, "library", "symmetry", "tests", "data", "fixed_groups.txt")

ROW = re.compile(r'^\s*\{\s*(\d+),\s*"((?:[^"\\]|\\.)*)",\s*"((?:[^"\\]|\\.)*)",')


def hall_symbols():
    out = []
    for line in open(SETTINGS):
        m = ROW.match(line)
        if m:
            out.append(m.group(3).replace('\\"', '"'))
    assert len(out) == 612, len(out)
    return out


def op_code(op):
    r = list(op.r().num())
    assert op.r().den() == 1
    assert all(v in (-1, 0, 1) for v in r), op.as_xyz()
    rot = "".join("-0+"[v + 1] for v in r)
    t = op.t().as_double()
    tr = ""
    for c in t:
        n = round((c % 1.0) * 24) % 24
        assert abs((c % 1.0) * 24 - round((c % 1.0) * 24)) < 1e-9, op.as_xyz()
        tr += chr(ord("a") + n)
    return rot + tr


def fmt(x):
    return "%.6f" % x


def site_entry(uc, g, x):
    x = [float(fmt(c % 1.0)) for c in x]
    x = [0.0 if c >= 1.0 else c for c in x]
    ss = sgtbx.site_symmetry(uc, g, x, min_distance_sym_equiv=0.01, assert_min_distance_sym_equiv=False)
    # The point moved onto its special position, written as read back.
    x = [float(fmt(c % 1.0)) for c in ss.exact_site()]
    x = [0.0 if c >= 1.0 else c for c in x]
    ss = sgtbx.site_symmetry(uc, g, x, min_distance_sym_equiv=0.01, assert_min_distance_sym_equiv=False)
    m = ss.multiplicity()
    return ",".join(fmt(c) for c in x) + "=%d/%d" % (m, g.order_z() // m), m


def main():
    rnd = random.Random(20240613)
    lines = []
    for hall in hall_symbols():
        g = sgtbx.space_group(hall)
        info = sgtbx.space_group_info(group=g)
        ops = list(g.all_ops())
        texts = ";".join(o.as_xyz() for o in ops)
        codes = " ".join(op_code(o) for o in ops)
        if not g.is_centric():
            centro = 1
        elif g.is_origin_centric():
            centro = 2
        else:
            centro = 0
        uc = info.any_compatible_unit_cell(volume=1000)
        sites = []
        while True:
            x = [rnd.uniform(0.05, 0.95) for _ in range(3)]
            entry, m = site_entry(uc, g, x)
            if m == g.order_z():
                sites.append(entry)
                break
        wt = info.wyckoff_table()
        for i in range(wt.size()):
            so = wt.position(i).special_op()
            x = so * [rnd.uniform(0.05, 0.95) for _ in range(3)]
            sites.append(site_entry(uc, g, x)[0])
        lines.append("|".join([hall, texts, codes, str(g.order_z()), str(g.n_ltr()), str(centro),
                               str(g.laue_group_type()), str(g.point_group_type()), ";".join(sites)]))
    os.makedirs(os.path.dirname(OUT), exist_ok=True)
    with open(OUT, "w") as f:
        f.write(header("tools/symmetry/make_fixed_groups.py", ["python3-cctbx"]) + "\n")
        for line in lines:
            f.write(line + "\n")


if __name__ == "__main__":
    main()
