#!/usr/bin/python3
"""Site multiplicities and bond counts of the PbSO4 viewer files, from cctbx.

For every ATOM or Atom line of the given files (a viewer command file and a
structure file of the same structure): its multiplicity in the cell; and
for every pair of species and distance window, per atom of the first
species, the number of neighbours of the second species in the window,
with the shortest and longest such distance.

Writes viewer/scene/tests/data/pbso4_scene.txt:
    file <name>
    site <label> <multiplicity>
    bonds <species1> <species2> <dmin> <dmax> <label> <count> <shortest> <longest>
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from fixture_header import header  # noqa: E402

from cctbx import crystal  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
DATA = os.path.join(HERE, "../../viewer/scene/tests/data")
FILES = ["pbso41.qst", "distances_pbso4.vdf"]
WINDOWS = [("S", "O", 1.3, 1.6), ("Pb", "O", 2.5, 3.3)]


def element(word):
    w = word[:2]
    if len(w) == 2 and not w[1].isalpha():
        w = w[0]
    return w.capitalize()


def read(path):
    cell, symbol, atoms = None, None, []
    for line in open(path):
        words = line.split()
        if not words or words[0][0] in "!#":
            continue
        key = words[0].upper()
        if key == "CELL":
            cell = tuple(float(v) for v in words[1:7])
        elif key in ("SPACEG", "SPGR"):
            symbol = " ".join(words[1:])
        elif key == "ATOM":
            atoms.append((words[1], element(words[2]), tuple(float(v) for v in words[3:6])))
    return cell, symbol, atoms


def main():
    lines = [header("tools/viewer/make_scene_fixture.py", ["python3-cctbx"])]
    for name in FILES:
        cell, symbol, atoms = read(os.path.join(DATA, name))
        cs = crystal.symmetry(unit_cell=cell, space_group_symbol=symbol)
        lines.append(f"file {name}")
        for label, _, x in atoms:
            lines.append(f"site {label} {cs.special_position_settings().site_symmetry(x).multiplicity()}")
        uc = cs.unit_cell()
        ops = cs.space_group().all_ops()
        for s1, s2, dmin, dmax in WINDOWS:
            for label, sp, x in atoms:
                if sp != s1:
                    continue
                found = []
                for _, sp2, y in atoms:
                    if sp2 != s2:
                        continue
                    seen = set()
                    for op in ops:
                        z = op * y
                        for t1 in range(-2, 3):
                            for t2 in range(-2, 3):
                                for t3 in range(-2, 3):
                                    p = (z[0] + t1, z[1] + t2, z[2] + t3)
                                    key = tuple(round(v, 5) for v in p)
                                    if key in seen:
                                        continue
                                    seen.add(key)
                                    d = uc.distance(x, p)
                                    if dmin <= d <= dmax:
                                        found.append(d)
                lines.append(f"bonds {s1} {s2} {dmin} {dmax} {label} {len(found)} {min(found):.5f} {max(found):.5f}")
    with open(os.path.join(DATA, "pbso4_scene.txt"), "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
