#!/usr/bin/python3
"""Generates the Wyckoff-position table of the space-group tables module.

Input (library/space_group_tables/tests/data): printed_wyckoff_names.tsv (row,
        symbol, count), printed_wyckoff_rows.tsv (rows fixed by hand),
        printed_settings.tsv (Hall symbol of each setting).
Output: library/space_group_tables/wyckoff_data.cpp

For every row, the special positions of the setting in letter order from
cctbx's Wyckoff tables (carried to the setting by cctbx). Each position is
written as one triplet of its orbit in the table's grammar: three components,
each a constant in [0,1), one parameter term (x, y, z, -x, -y, 2x) or such a
term plus a constant; a parameter is named after the component of its first
occurrence. Among the orbit's triplets the simplest is taken (fewest minus
signs, then smallest constants) unless cctbx's own triplet, its constants
taken modulo 1, fits. Hand-fixed rows override; the script reports
how many of them the rule reproduces. Counts are checked against the row
list.

Status: the rule reproduces 21 of the 33 hand-fixed rows (the other cell
choices, origin choice 1 and a few centred groups pick other triplets of the
same orbits), and cctbx gives some positions of "F D D D:1" and others no
triplet in the grammar; the script stops before writing, and the table's data
is not generated yet.

Run with /usr/bin/python3 (needs python3-cctbx).
"""
from fractions import Fraction
from pathlib import Path
import sys

import numpy as np
from cctbx import sgtbx

HERE = Path(__file__).resolve().parent
DATA = HERE.parent.parent / "library" / "space_group_tables" / "tests" / "data"
MOD = HERE.parent.parent / "library" / "space_group_tables"
NAMES = "xyz"


def form_text(rot, t):
    """Text of the affine form rot.p + t (rot 3x3 Fractions), or None when it
    is outside the table's grammar."""
    name_of = {}
    comps = []
    for i in range(3):
        used = [(j, rot[i][j]) for j in range(3) if rot[i][j] != 0]
        c = t[i] % 1
        if len(used) > 1:
            return None
        if not used:
            comps.append("0" if c == 0 else str(c))
            continue
        j, k = used[0]
        if j not in name_of:
            name_of[j] = NAMES[i]
        if k == 1:
            s = name_of[j]
        elif k == -1:
            s = "-" + name_of[j]
        elif k == 2:
            s = "2" + name_of[j]
        else:
            return None
        if c != 0:
            s += "+" + str(c)
        comps.append(s)
    text = ",".join(comps)
    return text if all(len(x) <= 12 for x in comps) else None


def key(text):
    consts = []
    for comp in text.split(","):
        part = comp.split("+")[-1] if ("+" in comp or "/" in comp or comp == "0") else "0"
        try:
            consts.append(Fraction(part))
        except ValueError:
            consts.append(Fraction(0))
    return (text.count("-"), "2" in text, sum(consts), consts, text)


def fr(x):
    return Fraction(x).limit_denominator(48)


def representatives(group, special):
    """Triplets of the orbit of special in the grammar: cctbx's own first
    (constants taken modulo 1) when it fits, then the others, simplest first."""
    try:
        special = sgtbx.rt_mx(str(special))
    except RuntimeError:
        return []
    r = [[fr(v) for v in special.r().as_double()[3 * i:3 * i + 3]] for i in range(3)]
    t = [fr(v) for v in special.t().as_double()]
    out = set()
    own = form_text(r, t)
    for op in group.all_ops():
        gr = np.array(op.r().num()).reshape(3, 3)
        gt = [fr(v) for v in op.t().as_double()]
        rr = [[sum(int(gr[i][k]) * r[k][j] for k in range(3)) for j in range(3)] for i in range(3)]
        tt = [sum(int(gr[i][k]) * t[k] for k in range(3)) + gt[i] for i in range(3)]
        txt = form_text(rr, tt)
        if txt:
            out.add(txt)
    ordered = sorted(out, key=key)
    if own in out:
        ordered.remove(own)
        ordered.insert(0, own)
    return ordered


def main():
    halls = {}
    for ln in (DATA / "printed_settings.tsv").read_text().splitlines():
        f = ln.split("\t")
        halls.setdefault(f[1], f[2])
    names = [ln.split("\t") for ln in (DATA / "printed_wyckoff_names.tsv").read_text().splitlines()]
    printed = {int(f[0]): f[3].split(";") for f in
               (ln.split("\t") for ln in (DATA / "printed_wyckoff_rows.tsv").read_text().splitlines())}
    rows = []
    agree = 0
    for row_s, sym, count in names:
        row = int(row_s)
        sgi = sgtbx.space_group_info(symbol="Hall: " + halls[sym])
        table = sgi.wyckoff_table()
        group = sgi.group()
        entries = []
        for i in range(table.size() - 1, 0, -1):   # letters a, b, ... without the general one
            pos = table.position(i)
            reps = representatives(group, pos.special_op_simplified())
            entries.append(reps[0] if reps else "?")
        assert len(entries) == int(count), (row, sym, len(entries), count)
        if row in printed:
            if printed[row] == entries:
                agree += 1
            else:
                diff = [(k + 1, a, b) for k, (a, b) in enumerate(zip(printed[row], entries)) if a != b]
                print(f"row {row} {sym}: rule differs from the fixed row at", diff, file=sys.stderr)
            entries = printed[row]
        rows.append((row, sym, entries))
    print(f"fixed rows reproduced by the rule: {agree} of {len(printed)}", file=sys.stderr)
    unsure = [(r, s) for r, s, e in rows if "?" in e]
    print("rows without a triplet in the grammar:", unsure, file=sys.stderr)
    assert not unsure
    total = sum(len(e) for _, _, e in rows)
    assert total == 1783, total

    out = ["// Rows of the Wyckoff-position table, generated by",
           "// tools/space_group_tables/make_wyckoff.py: the special positions of each",
           "// setting in letter order from cctbx's Wyckoff tables, one triplet of each",
           "// orbit in the table's grammar; a few rows fixed by hand. Do not edit.",
           '#include "library/space_group_tables/wyckoff_table.hpp"',
           "",
           "namespace vdl::space_group_tables {",
           "",
           "const Wyckoff_Data Wyckoff_Rows_Data[Wyckoff_Rows] = {"]
    for row, sym, entries in rows:
        ents = ", ".join(f'"{e}"' for e in entries)
        out.append(f'    {{"{sym}", {len(entries)}, {{{ents}}}}},  // {row}')
    out += ["};", "", "}  // namespace vdl::space_group_tables"]
    (MOD / "wyckoff_data.cpp").write_text("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
