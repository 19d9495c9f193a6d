#!/usr/bin/python3
"""Writes the fixture of the spellings of every setting cctbx lists.

Output: library/symmetry/tests/data/setting_spellings.txt

One line per setting: its spellings (blanks as "_", parted by "|"), then
every operator of cctbx's group of the setting, as setting_groups.txt
writes them (make_fixtures.py: the nine rotation entries and the
translation in twelfths, base 12).

The spellings of each setting of sgtbx.space_group_symbol_iterator: its
universal Hermann-Mauguin symbol ("F d -3 m :2", "R -3 c :R", "P 1 21/c 1"),
the same without the blank before the colon ("F d -3 m:2"), without any
blank ("Fd-3m:2"), and gemmi's extended symbol (xhm) and short name of the
same operators; a spelling is kept only when both cctbx and gemmi read it
as those operators (gemmi reads a bare symbol of a group with two origin
choices as origin choice 1, where the suite's table names origin choice 2
so: no bare symbol of such a group is kept, nor one the two read apart).

Run once with /usr/bin/python3 (needs python3-cctbx and python3-gemmi).
"""
import os
import sys
from pathlib import Path

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from fixture_header import header  # noqa: E402
from make_fixtures import code  # noqa: E402

import gemmi  # noqa: E402
from cctbx import sgtbx  # noqa: E402

ROOT = Path(__file__).resolve().parent.parent.parent
OUT = ROOT / "library" / "symmetry" / "tests" / "data" / "setting_spellings.txt"


def cctbx_codes(symbol):
    """The operators cctbx reads from a symbol, or None when it reads none."""
    try:
        group = sgtbx.space_group_info(symbol).group()
    except RuntimeError:
        return None
    return frozenset(code(op.mod_positive()) for op in group.all_ops())


def gemmi_codes(symbol):
    """The operators gemmi reads from a symbol, or None when it reads none."""
    sg = gemmi.find_spacegroup_by_name(symbol)
    if sg is None:
        return None
    group = sgtbx.space_group(sg.hall)
    return frozenset(code(op.mod_positive()) for op in group.all_ops())


def main():
    lines = []
    for s in sgtbx.space_group_symbol_iterator():
        ops = frozenset(code(op.mod_positive()) for op in sgtbx.space_group(s.hall()).all_ops())
        universal = s.universal_hermann_mauguin()
        spellings = [universal, universal.replace(" :", ":"), universal.replace(" ", "")]
        sg = gemmi.find_spacegroup_by_ops(gemmi.symops_from_hall(s.hall()))
        if sg is not None:
            spellings += [sg.xhm(), sg.short_name()]
        kept = []
        for spelling in spellings:
            if spelling in kept or cctbx_codes(spelling) != ops or gemmi_codes(spelling) != ops:
                continue
            kept.append(spelling)
        assert kept, universal
        lines.append("|".join(k.replace(" ", "_") for k in kept) + " " + " ".join(sorted(ops)))
    with open(OUT, "w") as f:
        f.write(header("tools/symmetry_symbols/make_setting_spellings.py", ["python3-cctbx", "python3-gemmi"]) + "\n")
        for line in lines:
            f.write(line + "\n")


if __name__ == "__main__":
    main()
