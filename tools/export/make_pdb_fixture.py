#!/usr/bin/python3
"""The PDB snapshots of the export tests read back by gemmi: the fractional
coordinates of every ATOM record, from gemmi's own reading of CRYST1 and the
SCALE records.

Reads library/export/tests/data/<name>.pdb (their first line, the snapshot
note, is skipped) and writes library/export/tests/data/pdb_gemmi.txt:
    structure <name> <number of atoms>
    x y z                           (one line per ATOM record, in file order)
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from fixture_header import header  # noqa: E402

import gemmi  # noqa: E402

NAMES = ["zno", "pbso4", "monoclinic"]


def main():
    data = os.path.join(os.path.dirname(os.path.abspath(__file__)), "../../library/export/tests/data")
    lines = [header("tools/export/make_pdb_fixture.py", ["python3-gemmi"])]
    for name in NAMES:
        with open(os.path.join(data, name + ".pdb")) as f:
            text = f.read().split("\n", 1)[1]
        st = gemmi.read_pdb_string(text)
        atoms = [a for a in st[0].all()]
        lines.append(f"structure {name} {len(atoms)}")
        for cra in atoms:
            fr = st.cell.fractionalize(cra.atom.pos)
            lines.append(f"{fr.x:.6f} {fr.y:.6f} {fr.z:.6f}")
    with open(os.path.join(data, "pdb_gemmi.txt"), "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
