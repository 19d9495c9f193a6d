#!/usr/bin/python3
"""The distance the restraints round trip checks qd2k's listing against,
from python3-cctbx:

  programs/nkadix/tests/data/restraint_distance.txt  the distance in the
      PbSO4 example (examples/pbso4/pbso4.pcr, its cell and positions as
      read from it) from Pb to O1 moved by the operator -x+1/2,-y,-z+1/4
      (rotation 1 with the centre of symmetry, translation 0.5 0 0.25).

    /usr/bin/python3 tools/nkadix/make_restraint_distance.py
"""
import os
import subprocess

from cctbx import sgtbx, uctbx

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SCRIPT = "tools/nkadix/make_restraint_distance.py"
OPERATOR = "-x+1/2,-y,-z+1/4"


def example():
    lines = open(os.path.join(ROOT, "examples/pbso4/pbso4.pcr")).read().splitlines()
    atoms, cell = {}, None
    for i, line in enumerate(lines):
        words = line.split()
        if line.startswith("!     a          b         c"):
            cell = tuple(float(w) for w in lines[i + 1].split())
        elif len(words) == 11 and words[0] in ("Pb", "O1"):
            atoms[words[0]] = tuple(float(w) for w in words[2:5])
    return cell, atoms


def main():
    cell, atoms = example()
    unit_cell = uctbx.unit_cell(cell)
    moved = sgtbx.rt_mx(OPERATOR) * atoms["O1"]
    distance = unit_cell.distance(atoms["Pb"], moved)
    version = subprocess.run(["dpkg-query", "-W", "-f", "${Version}", "python3-cctbx"],
                             capture_output=True, text=True).stdout.strip()
    out = os.path.join(ROOT, "programs/nkadix/tests/data/restraint_distance.txt")
    with open(out, "w") as f:
        f.write(f"# Written by {SCRIPT} with python3-cctbx {version}.\n")
        f.write(f"# PbSO4: Pb to O1 under {OPERATOR}; atom, atom, operator, distance (A)\n")
        f.write(f"Pb O1 {OPERATOR} {distance:.6f}\n")


if __name__ == "__main__":
    main()
