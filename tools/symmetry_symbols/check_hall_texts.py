#!/usr/bin/python3
"""Checks the Hall texts that Find_Hall_Symbol derives for the 612 settings.

Input: library/symmetry/tests/data/derived_hall_texts.txt, one line per
settings row: row number, the row's Hall symbol and the text derived from the
group that symbol builds (blanks as "_"). The test Hall_Of_Group.
DerivedTextsOfTheSettings keeps the library's output equal to this file.

Every derived text must be read by cctbx as the group of the row's Hall
symbol, except where the letters cannot write the row's origin shift (rows
whose symbol holds "("): those are listed and, for them, the file records
the text the library derives all the same.

Run with /usr/bin/python3 (needs python3-cctbx).
"""
from pathlib import Path

from cctbx import sgtbx

DATA = Path(__file__).resolve().parent.parent.parent / "library" / "symmetry" / "tests" / "data"


def ops(hall):
    return sorted(op.mod_positive().as_xyz() for op in sgtbx.space_group(hall).all_ops())


def main():
    bad = []
    for line in (DATA / "derived_hall_texts.txt").read_text().splitlines():
        if line.startswith("#"):
            continue
        row, hall, text = line.split()
        hall, text = hall.replace("_", " "), text.replace("_", " ").strip()
        if ops(hall) != ops(text):
            bad.append((row, hall, text))
    for b in bad:
        print("not the same group:", *b)
    assert all("(" in hall for _, hall, _ in bad), "a derived text without an origin shift differs"
    print(len(bad), "rows need an origin shift")


if __name__ == "__main__":
    main()
