#!/usr/bin/python3
"""Fixture of the groups in the conventions of the transformation table.

For each group number the standard setting is the first row of the settings
table (its Hall symbol, read from library/space_group_tables/settings_data.cpp);
each of its transformations to the ML, KO, BC and ZA conventions (read from
library/space_group_tables/transform_data.cpp) is applied with python3-cctbx's
change_basis. Each line:

    number  code  multiplicity  centring_vectors  digest

the digest being the 64-bit FNV-1a hash of the sorted operator list, one
operator per line as "r11 r12 ... r33 t1 t2 t3" with the translations in 24ths
reduced to 0..23, lines joined by newlines. A transformation cctbx refuses is
written with multiplicity 0 and digest "-".

Usage: table_settings.py > library/symmetry/tests/data/table_settings.txt
"""
import os
import re
import sys
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from fixture_header import header  # noqa: E402

from cctbx import sgtbx

ROOT = os.path.join(os.path.dirname(__file__), "..", "..")
FIELDS = {"ML": (6, 17), "KO": (23, 18), "BC": (41, 32), "ZA": (73, 18)}


def fnv1a(text):
    h = 0xcbf29ce484222325
    for b in text.encode():
        h ^= b
        h = (h * 0x100000001b3) & 0xFFFFFFFFFFFFFFFF
    return "%016x" % h


def digest(group):
    ops = []
    for op in group.all_ops():
        r = op.r()
        assert r.den() == 1
        t = op.t()
        trans = []
        for v in t.num():
            assert (24 * v) % t.den() == 0
            trans.append((24 * v // t.den()) % 24)
        ops.append(" ".join(str(v) for v in list(r.num()) + trans))
    return fnv1a("\n".join(sorted(ops)))


def main():
    hall = {}
    with open(os.path.join(ROOT, "library/space_group_tables/settings_data.cpp")) as f:
        for line in f:
            m = re.match(r'\s*\{\s*(\d+), "(?:[^"\\]|\\.)*", "((?:[^"\\]|\\.)*)"', line)
            if m and int(m.group(1)) not in hall:
                hall[int(m.group(1))] = re.sub(r'\\(.)', r'\1', m.group(2))
    rows = []
    with open(os.path.join(ROOT, "library/space_group_tables/transform_data.cpp")) as f:
        for line in f:
            m = re.match(r'\s*"(.*)",\s*// (\d+)', line)
            if m:
                rows.append(m.group(1))
    assert len(rows) == 230 and len(hall) == 230
    print(header("tools/symmetry_settings/table_settings.py", ["python3-cctbx"]))
    print("# groups of the settings table carried to the table conventions by python3-cctbx;")
    print("# number code multiplicity centring digest; written by tools/symmetry_settings/table_settings.py")
    for number in range(1, 231):
        group = sgtbx.space_group(hall[number])
        row = rows[number - 1].ljust(91)
        for code, (start, width) in FIELDS.items():
            text = row[start:start + width].strip()
            if not text:
                continue
            try:
                cb = sgtbx.change_of_basis_op(sgtbx.rt_mx(text, r_den=12, t_den=144))
                new = group.change_basis(cb)
                print(number, code, new.order_z(), new.n_ltr(), digest(new))
            except Exception:
                print(number, code, 0, 0, "-")


if __name__ == "__main__":
    main()
