#!/usr/bin/python3
"""The Mulliken character tables of the 32 point groups from phonopy, for
modalis's irreps at the zone centre.

For each point group the first symmorphic space group (gemmi's operators)
whose rotations all stand in phonopy's mapping table of the group is
written, with every class (its rotations in the lattice basis) and every
irrep's characters on the classes. Phonopy's tables are real: an irrep
with complex characters stands there summed with its conjugate.

    /usr/bin/python3 tools/modalis/make_gamma_fixture.py
writes programs/modalis/little_group/tests/data/phonopy_gamma.txt.
"""
import os
import sys

import gemmi
from phonopy.phonon.character_table import character_table

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))
from fixture_header import header  # noqa: E402

OUT = os.path.join(HERE, "..", "..", "programs", "modalis", "little_group", "tests", "data", "phonopy_gamma.txt")

# point group -> candidates (our symbol, gemmi name)
CANDIDATES = {
    "1": [("P 1", "P 1")], "-1": [("P -1", "P -1")], "2": [("P 2", "P 1 2 1")], "m": [("P m", "P 1 m 1")],
    "2/m": [("P 2/m", "P 1 2/m 1")], "222": [("P 2 2 2", "P 2 2 2")], "mm2": [("P m m 2", "P m m 2")],
    "mmm": [("P m m m", "P m m m")], "4": [("P 4", "P 4")], "-4": [("P -4", "P -4")], "4/m": [("P 4/m", "P 4/m")],
    "422": [("P 4 2 2", "P 4 2 2")], "4mm": [("P 4 m m", "P 4 m m")],
    "-42m": [("P -4 2 m", "P -4 2 m"), ("P -4 m 2", "P -4 m 2")], "4/mmm": [("P 4/m m m", "P 4/m m m")],
    "3": [("P 3", "P 3")], "-3": [("P -3", "P -3")], "32": [("P 3 2 1", "P 3 2 1"), ("P 3 1 2", "P 3 1 2")],
    "3m": [("P 3 m 1", "P 3 m 1"), ("P 3 1 m", "P 3 1 m")], "-3m": [("P -3 m 1", "P -3 m 1"), ("P -3 1 m", "P -3 1 m")],
    "6": [("P 6", "P 6")], "-6": [("P -6", "P -6")], "6/m": [("P 6/m", "P 6/m")], "622": [("P 6 2 2", "P 6 2 2")],
    "6mm": [("P 6 m m", "P 6 m m")], "-6m2": [("P -6 m 2", "P -6 m 2"), ("P -6 2 m", "P -6 2 m")],
    "6/mmm": [("P 6/m m m", "P 6/m m m")], "23": [("P 2 3", "P 2 3")], "m-3": [("P m -3", "P m -3")],
    "432": [("P 4 3 2", "P 4 3 2")], "-43m": [("P -4 3 m", "P -4 3 m")], "m-3m": [("P m -3 m", "P m -3 m")],
}


def main():
    lines = [header("tools/modalis/make_gamma_fixture.py", ["python3-phonopy", "python3-gemmi"])]
    lines.append("# group <symbol>|<point group>; class <name> <count> then <count> lines of 9 integers;")
    lines.append("# irrep <label> <character on each class, in class order>")
    for pg, cands in CANDIDATES.items():
        table = character_table[pg][0]
        classes = table["rotation_list"]
        mapping = table["mapping_table"]
        known = {tuple(v for row in r for v in row) for c in classes for r in mapping[c]}
        chosen = None
        for ours, name in cands:
            rots = {tuple(v // 24 for row in op.rot for v in row) for op in gemmi.find_spacegroup_by_name(name).operations().sym_ops}
            if rots <= known and len(rots) == len(known):
                chosen = ours
                break
        assert chosen, pg
        lines.append("group %s|%s" % (chosen, pg))
        for c in classes:
            lines.append("class %s %d" % (c, len(mapping[c])))
            for r in mapping[c]:
                lines.append(" ".join(str(v) for row in r for v in row))
        for label, chars in table["character_table"].items():
            chars = chars if isinstance(chars, tuple) else (chars,)
            lines.append("irrep %s %s" % (label, " ".join(str(x) for x in chars)))
    with open(OUT, "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
