#!/usr/bin/python3
"""Generates the Wyckoff-position table of the space-group tables module.

Input (library/space_group_tables/tests/data): printed_wyckoff_names.tsv (row,
        symbol, count), printed_wyckoff_rows.tsv (rows fixed by hand),
        printed_settings.tsv (Hall symbol of each setting).
Output: library/space_group_tables/wyckoff_data.cpp

For every row the special positions of its setting, in letter order, one
triplet each in the table's grammar (see wyckoff_forms.py):

- Standard settings (the 230 groups, origin choice 2, hexagonal axes) and
  rhombohedral axes: cctbx's Wyckoff table of the row's Hall symbol; its
  representative of each position is the Tables' first triplet with the
  constants not yet reduced, so they are taken modulo 1 ("0,-1/4,1/8" is
  "0,3/4,1/8").
- Monoclinic cell choices 2 and 3 ("A 2", "I 2/M", "P 2/N", ...): the row of
  cell choice 1 carried over by the coordinate change of the Tables,
  x2 = -z1, z2 = x1 - z1 and x3 = z1 - x1, z3 = -x1 (y unchanged), constants
  modulo 1 and the parameters written in the layout of cell choice 1. cctbx
  letters these settings through another change of basis, so its letters are
  not used there; the carried group is checked to be the row's group.
- Origin choice 1: the orbit of cctbx's position (the origin-choice-2
  position moved by the origin shift), written in the parameter layout of the
  origin-choice-2 entry; among its triplets a point on the body diagonal
  first (in cubic groups, and where no triplet of the orbit has a zero
  constant), then the smallest sum of constants, then the smallest constants
  read cyclically from the component after the first parameter.

Entries that the table fixes by hand (FIXED below: another triplet of the same
position) and the printed rows override; the script checks that the rules
above and FIXED reproduce every printed row, that every entry lies on the
position of its letter with the printed multiplicities, and that the counts
add up to 273 rows and 1783 entries.

It also writes tests/data/wyckoff_spglib.tsv: for every row and entry the
Wyckoff letter and multiplicity that spglib finds for a point on the entry's
position, in the row's own setting (spglib's Hall number of the same group).

Run with /usr/bin/python3 (needs python3-cctbx, python3-spglib, python3-numpy).
"""
from fractions import Fraction
from pathlib import Path
import re
import sys
import os
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from fixture_header import data_lines, header  # noqa: E402

import numpy as np
from cctbx import sgtbx

sys.path.insert(0, str(Path(__file__).resolve().parent))
import wyckoff_forms as wf  # noqa: E402

HERE = Path(__file__).resolve().parent
DATA = HERE.parent.parent / "library" / "space_group_tables" / "tests" / "data"
MOD = HERE.parent.parent / "library" / "space_group_tables"

# Entries stored as another triplet of the same position than the rules give
# (row symbol: {entry number: triplet}).
FIXED = {
    "P 6 2 2": {12: "x,-x,0", 13: "x,-x,1/2"},
    "P 4 B M": {2: "0,1/2,z"},
    "I 4 C M": {2: "1/2,0,z"},
    "P 4/N N C:1": {3: "1/2,0,0", 4: "1/2,0,1/4", 7: "1/2,0,z"},
    "P 4/N B M:1": {13: "x,x+1/2,z"},
    "P 4/N M M:1": {10: "x,x+1/2,z"},
    "P 42/N C M:1": {9: "x,x+1/2,z"},
}

# Monoclinic cell choices 2 and 3: symbol -> (symbol of cell choice 1, choice).
CELL_CHOICE = {
    "A 2": ("C 2", 2), "I 2": ("C 2", 3),
    "A M": ("C M", 2), "I M": ("C M", 3),
    "A 2/M": ("C 2/M", 2), "I 2/M": ("C 2/M", 3),
    "P 2/N": ("P 2/C", 2), "P 2/A": ("P 2/C", 3),
    "P 21/N": ("P 21/C", 2), "P 21/A": ("P 21/C", 3),
    "A 2/N": ("C 2/C", 2), "I 2/A": ("C 2/C", 3),
}
F = Fraction
CELL_MATRIX = {
    2: [[F(0), F(0), F(-1)], [F(0), F(1), F(0)], [F(1), F(0), F(-1)]],
    3: [[F(-1), F(0), F(1)], [F(0), F(1), F(0)], [F(-1), F(0), F(0)]],
}


def group_ops(hall):
    """Operators (rotation, translation) of a Hall symbol, centrings included."""
    sgi = sgtbx.space_group_info(symbol="Hall: " + hall)
    out = []
    for op in sgi.group().all_ops():
        r = [[F(v) for v in op.r().num()[3 * i:3 * i + 3]] for i in range(3)]
        t = [F(v).limit_denominator(48) for v in op.t().as_double()]
        out.append((r, t))
    return sgi, out


def op_key(r, t):
    return (tuple(tuple(x) for x in r), tuple(v % 1 for v in t))


def orbit_size(ops, text):
    """Multiplicity of the position of text: the number of distinct triplets
    (modulo unit translations) that ops make of it, as the library counts
    them; two operators give one triplet exactly when they agree on the
    whole position."""
    return len({op_key(*wf.apply(r, t, wf.parse(text))) for r, t in ops})


def in_orbit(ops, text, other):
    g = wf.parse(other)
    return any(wf.same_set(wf.apply(r, t, wf.parse(text)), g) for r, t in ops)


def direct(text):
    """cctbx's triplet with its constants taken modulo 1 ("2*x" is "2x")."""
    out = []
    for c in text.replace("2*x", "2x").split(","):
        m = re.fullmatch(r"([+-]?\d?[xyz])?([+-]\d+(?:/\d+)?|\d+(?:/\d+)?)?", c)
        assert m, text
        term = (m.group(1) or "").lstrip("+")
        v = F(m.group(2)) % 1 if m.group(2) else F(0)
        cs = "0" if v == 0 else f"{v.numerator}/{v.denominator}"
        out.append((term if v == 0 else f"{term}+{cs}") if term else cs)
    return ",".join(out)


def layout(text):
    return tuple(re.sub(r"\+.*", "", c) if re.search("[xyz]", c) else None
                 for c in text.split(","))


def consts(text):
    out = []
    for c in text.split(","):
        if re.search("[xyz]", c):
            out.append(F(c.split("+")[1]) if "+" in c else F(0))
        else:
            out.append(F(c))
    return out


def origin1_choice(cands, oc2_text, cubic):
    lay = layout(oc2_text)
    # Points on the body diagonal come first in cubic groups, and elsewhere
    # where every triplet of the orbit is off the zero planes.
    diagonal_first = cubic or all(0 not in consts(tx) for tx in cands)

    def key(tx):
        cs = consts(tx)
        params = [i for i, c in enumerate(tx.split(",")) if re.search("[xyz]", c)]
        start = (params[0] + 1) % 3 if params else 0
        point_on_diagonal = not params and cs[0] == cs[1] == cs[2]
        return (layout(tx) != lay, diagonal_first and not point_on_diagonal,
                sum(cs), cs[start:] + cs[:start])

    return min(cands, key=key)


def carry(matrix, text):
    """The triplet carried by the coordinate change, in the layout of text."""
    zero = [F(0)] * 3
    image = wf.apply(matrix, zero, wf.parse(text))
    cands = [t for t in wf.texts(image) if wf.in_grammar(t)]
    same = [t for t in cands if layout(t) == layout(text)]
    assert cands, text
    return (same or cands)[0]


def check_carried_group(ops1, ops2, matrix):
    inv = np.linalg.inv(np.array(matrix, dtype=float))
    inv = [[F(v).limit_denominator(12) for v in row] for row in inv]
    mine = set()
    for r, t in ops1:
        pr = [[sum(matrix[i][k] * r[k][j] for k in range(3)) for j in range(3)] for i in range(3)]
        rr = [[sum(pr[i][k] * inv[k][j] for k in range(3)) for j in range(3)] for i in range(3)]
        tt = [sum(matrix[i][k] * t[k] for k in range(3)) for i in range(3)]
        mine.add(op_key(rr, tt))
    assert mine == {op_key(r, t) for r, t in ops2}


def main():
    halls = {}
    for ln in data_lines(DATA / "printed_settings.tsv"):
        f = ln.split("\t")
        halls.setdefault(f[1], f[2])
    names = [ln.split("\t") for ln in data_lines(DATA / "printed_wyckoff_names.tsv")]
    printed = {}
    for ln in data_lines(DATA / "printed_wyckoff_rows.tsv"):
        f = ln.split("\t")
        printed[f[1]] = (f[3].split(";"), [int(v) for v in f[4].split(",")])

    rows = {}
    ops_of = {}
    mults = {}
    agree = 0
    # Origin choice 1 follows its origin-choice-2 row, which comes after it.
    order = [n for n in names if not n[1].endswith(":1")] + [n for n in names if n[1].endswith(":1")]
    for row_s, sym, count in order:
        sgi, ops = group_ops(halls[sym])
        ops_of[sym] = ops
        table = sgi.wyckoff_table()
        positions = [table.position(i) for i in range(table.size() - 1, 0, -1)]
        if sym in CELL_CHOICE:
            base, choice = CELL_CHOICE[sym]
            check_carried_group(ops_of[base], ops, CELL_MATRIX[choice])
            entries = [carry(CELL_MATRIX[choice], e) for e in rows[base]]
        elif sym.endswith(":1"):
            plain = sym[:-2]
            cubic = sgi.group().crystal_system() == "Cubic"
            entries = []
            for k, pos in enumerate(positions):
                special = wf.parse(str(pos.special_op_simplified()))
                cands = []
                for r, t in ops:
                    for tx in wf.texts(wf.apply(r, t, special)):
                        if wf.in_grammar(tx) and tx not in cands:
                            cands.append(tx)
                entries.append(origin1_choice(cands, rows[plain][k], cubic))
        else:
            entries = [direct(str(p.special_op_simplified())) for p in positions]
        assert len(entries) == int(count), (sym, len(entries), count)
        for k, tx in FIXED.get(sym, {}).items():
            assert in_orbit(ops, entries[k - 1], tx), (sym, k, tx)
            entries[k - 1] = tx
        if sym in printed:
            if printed[sym][0] == entries:
                agree += 1
            else:
                diff = [(k + 1, a, b) for k, (a, b) in enumerate(zip(printed[sym][0], entries)) if a != b]
                print(f"{sym}: the rules differ from the printed row at", diff, file=sys.stderr)
            entries = printed[sym][0]
        for tx in entries:
            assert wf.in_grammar(tx), (sym, tx)
        m = [orbit_size(ops, tx) for tx in entries]
        if sym in CELL_CHOICE:
            assert m == mults[CELL_CHOICE[sym][0]], sym
        else:
            assert m == [p.multiplicity() for p in positions], (sym, m)
            for tx, p in zip(entries, positions):
                assert in_orbit(ops, tx, direct(str(p.special_op_simplified()))), (sym, tx)
        if sym in printed:
            assert m == printed[sym][1], (sym, m, printed[sym][1])
        rows[sym] = entries
        mults[sym] = m
    print(f"printed rows reproduced by the rules: {agree} of {len(printed)}", file=sys.stderr)
    assert agree == len(printed)
    assert len(rows) == 273
    total = sum(len(e) for e in rows.values())
    assert total == 1783, total
    write_data(names, rows)
    write_spglib(names, rows, mults, ops_of, halls)


def write_data(names, rows):
    out = ["// Rows of the Wyckoff-position table, generated by",
           "// tools/space_group_tables/make_wyckoff.py from cctbx's Wyckoff tables:",
           "// standard settings and rhombohedral axes as cctbx gives them (constants",
           "// modulo 1), other monoclinic cells carried over from cell choice 1,",
           "// origin choice 1 by the simplest triplet of each orbit in the layout of",
           "// origin choice 2; a few entries and the 33 rows of",
           "// tests/data/printed_wyckoff_rows.tsv fixed by hand. Do not edit: regenerate.",
           '#include "vdl/space_group_tables/wyckoff_table.hpp"',
           "",
           "namespace vdl::space_group_tables {",
           "",
           "// Symbol, number of special positions, representatives in letter order.",
           "const Wyckoff_Data Wyckoff_Rows_Data[Wyckoff_Rows] = {"]
    for row_s, sym, _ in names:
        ents = rows[sym]
        body = ", ".join(f'"{e}"' for e in ents)
        out.append(f'    {{"{sym}", {len(ents)}, {{{body}}}}},  // {row_s}')
    out += ["};", "", "}  // namespace vdl::space_group_tables"]
    (MOD / "wyckoff_data.cpp").write_text("\n".join(out) + "\n")


def write_spglib(names, rows, mults, ops_of, halls):
    import spglib_check
    lines = [header("tools/space_group_tables/make_wyckoff.py", ["python3-spglib", "python3-cctbx"]),
             "# Wyckoff letters and multiplicities that spglib finds for a point on",
             "# each entry of the Wyckoff table, in the row's own setting.",
             "# row, symbol, letters, multiplicities."]
    for row_s, sym, _ in names:
        letters, ms = spglib_check.letters(sym, halls[sym], rows[sym], ops_of[sym])
        want = "abcdefghijklmnopqrstuvwxyz"[:len(rows[sym])]
        if "".join(letters) != want or ms != mults[sym]:
            print(f"spglib differs on {sym}: {''.join(letters)} {ms} (table {mults[sym]})",
                  file=sys.stderr)
        lines.append(f"{row_s}\t{sym}\t{''.join(letters)}\t{','.join(map(str, ms))}")
    (DATA / "wyckoff_spglib.tsv").write_text("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
