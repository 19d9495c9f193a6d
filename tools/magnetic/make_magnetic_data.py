#!/usr/bin/env python3
"""Writes the magnetic-group database data/Docs/magnetic_data.txt (1651
magnetic space groups) and the credit file beside it from the magnetic
space-group data shipped with Debian's python3-pymatgen
(symmetry/symm_data_magnetic.sqlite, tables point_operators, space_groups
and credit).

Layout, one read group per line, values separated by blanks:
  48 non-hexagonal and 24 hexagonal point operators: n 'name' 'x,y,z' and
  the nine matrix elements row by row;
  then every group in BNS order (sorted by the two BNS numbers): the BNS
  numbers, number text, symbol, the OG numbers, number text, symbol; the
  magnetic type; for type 4 the OG-to-BNS matrix (column by column), origin
  numerators and denominator; the operator count and the operators (point
  operator, three translation numerators, denominator, time inversion);
  the lattice-vector count and the vectors (three numerators, denominator);
  the site count and for every site its position count, multiplicity
  (positions times the site's factor) and letter, then one line per
  position: three translation numerators, denominator, the coordinate
  matrix and the moment matrix, both column by column; for type 4 the same
  operator, lattice and site blocks of the OG description.
Wyckoff letters run from the last site ('a') upwards; a 27th site is 'A'.

With --fixture FILE it writes instead a small database of the same layout
holding only the groups named in FIXTURE_GROUPS (for unit tests), with a
header line.
"""
import sqlite3
import sys
from array import array
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1]))
from fixture_header import header  # noqa: E402

SQLITE = "/usr/lib/python3/dist-packages/pymatgen/symmetry/symm_data_magnetic.sqlite"
ROOT = Path(__file__).resolve().parents[2]
FIXTURE_GROUPS = ["P1", "P11'", "P_S1", "P-1'", "P2'/m'", "Pn'ma'", "C_c2/c", "P6_3/mmc", "Fm-3m1'", "Pmmm"]


def quoted(text):
    return "'" + text.replace("'", "''") + "'"


def ints(values):
    return " ".join(str(v) for v in values)


def letter(idx):
    return chr(97 + idx) if idx <= 25 else "A"


def site_lines(blob):
    b = array("b", blob)
    if len(b) == 0:
        return ["0"]
    n = b[0]
    out = [str(n)]
    o = 0
    for s in range(1, n + 1):
        m, factor = b[1 + o], b[2 + o]
        out.append(f"{m} {m * factor} {letter(n - s)}")
        for j in range(m):
            start = 3 + o + j * 22
            out.append(ints(b[start:start + 22]))
        o += m * 22 + 2
    assert o + 1 == len(b)
    return out


def ops_lines(blob):
    b = array("b", blob)
    assert len(b) % 6 == 0
    return [str(len(b) // 6), ints(b)]


def latt_lines(blob):
    b = array("b", blob)
    assert len(b) % 4 == 0
    return [str(len(b) // 4), ints(b)]


def group_lines(r):
    (magtype, bns1, bns2, bns_label, og1, og2, og3, og_label, og_bns, bns_ops, bns_latt, bns_wyck, og_ops,
     og_latt, og_wyck) = r
    out = [f"{bns1} {bns2} {quoted(f'{bns1}.{bns2}')} {quoted(bns_label)} {og1} {og2} {og3} "
           f"{quoted(f'{og1}.{og2}.{og3}')} {quoted(og_label)}", str(magtype)]
    if magtype == 4:
        t = array("b", og_bns)
        assert len(t) == 13
        out.append(ints(t))
    out += ops_lines(bns_ops) + latt_lines(bns_latt) + site_lines(bns_wyck)
    if magtype == 4:
        out += ops_lines(og_ops) + latt_lines(og_latt) + site_lines(og_wyck)
    return out


def main():
    db = sqlite3.connect(SQLITE)
    lines = []
    for hexagonal, count in ((0, 48), (1, 24)):
        rows = db.execute("SELECT idx, symbol, matrix, string FROM point_operators WHERE hex=? ORDER BY idx",
                          (hexagonal,)).fetchall()
        assert len(rows) == count
        for idx, symbol, matrix, string in rows:
            lines.append(f"{idx + 1} {quoted(symbol)} {quoted(string)} {ints(matrix.split(','))}")
    rows = db.execute("SELECT * FROM space_groups ORDER BY BNS1, BNS2").fetchall()
    assert len(rows) == 1651
    fixture = sys.argv[1:2] == ["--fixture"]
    if fixture:
        rows = [r for name in FIXTURE_GROUPS for r in rows if r[3] == name]
        assert len(rows) == len(FIXTURE_GROUPS)
    for r in rows:
        lines += group_lines(r)
    text = "\n".join(lines) + "\n"
    if fixture:
        Path(sys.argv[2]).write_text(header("tools/magnetic/make_magnetic_data.py --fixture", ["python3-pymatgen"])
                                     + "\n" + text)
        return
    (ROOT / "data/Docs/magnetic_data.txt").write_text(text)
    credit = db.execute("SELECT credit FROM credit").fetchone()[0]
    (ROOT / "data/Docs/magnetic_data_credit.txt").write_text(
        "magnetic_data.txt: the 1651 magnetic space groups in the BNS and OG settings.\n"
        + header("tools/magnetic/make_magnetic_data.py", ["python3-pymatgen"]) + "\n"
        "from symmetry/symm_data_magnetic.sqlite, whose credit reads:\n\n" + credit.strip() + "\n")


main()
