#!/usr/bin/python3
"""The LiFePO4 cell that python3-pymatgen ships (pymatgen/util/structures/
LiFePO4.json, 28 atoms in P1), written as a fixture for the bond-valence map
tests with the formal charges Li+1, Fe+2, P+5, O-2:

  library/bond_valence/tests/data/lifepo4.txt

Lines: "cell a b c alpha beta gamma", then "atom label element charge x y z",
then "bvs x y z sum": pymatgen's bond-valence sum of a lithium ion at grid
points of the maps (the four lithium sites and two others) from the oxygen
neighbours within 4 A, with the module's LI+1 O-2 parameters (d0 and B0 of
the pair's selected line in I. D. Brown's accumulated table,
../shared/data/bond-valence/bvparm2011sel.cif, as the built-in table holds
them).

Run once from the repository root (QS_SHARED names the shared directory
when it is not beside the repository):
    /usr/bin/python3 tools/bond_valence/make_lifepo4_fixture.py
"""
import math
import os
import re
import sys

from pymatgen.core import PeriodicSite, Structure

sys.path.insert(0, os.path.join(os.path.dirname(__file__), ".."))
from fixture_header import header  # noqa: E402

SOURCE = "/usr/lib/python3/dist-packages/pymatgen/util/structures/LiFePO4.json"
OUT = "library/bond_valence/tests/data/lifepo4.txt"
CHARGE = {"Li": 1, "Fe": 2, "P": 5, "O": -2}
SHARED = os.environ.get("QS_SHARED", os.path.join(os.path.dirname(os.path.abspath(__file__)), "../../../shared"))
TABLE = os.path.join(SHARED, "data/bond-valence/bvparm2011sel.cif")


def lithium_oxygen():
    """d0 and B0 of the selected Li+1 O-2 line (the one not commented out)."""
    with open(TABLE) as f:
        for line in f:
            m = re.match(r"^Li\s+1\s+O\s+-2\s+(\S+)\s+(\S+)\s", line)
            if m:
                return float(m.group(1)), float(m.group(2))
    raise SystemExit("no Li-O line in " + TABLE)


def main():
    s = Structure.from_file(SOURCE)
    lines = [header("tools/bond_valence/make_lifepo4_fixture.py", ["python3-pymatgen"])]
    lines.append("cell " + " ".join(f"{v:.6f}" for v in s.lattice.abc + s.lattice.angles))
    count = {}
    for site in s:
        el = site.specie.symbol
        count[el] = count.get(el, 0) + 1
        x, y, z = (v % 1.0 for v in site.frac_coords)
        lines.append(f"atom {el}{count[el]} {el} {CHARGE[el]} {x:.6f} {y:.6f} {z:.6f}")
    d0, b0 = lithium_oxygen()
    for point in [(0, 0, 0), (0, 0.5, 0), (0.5, 0, 0.5), (0.5, 0.5, 0.5), (0, 0.5, 0.5), (0, 0.25, 0)]:
        site = PeriodicSite("Li", point, s.lattice)
        total = sum(math.exp((d0 - n.nn_distance) / b0) for n in s.get_neighbors(site, 4.0) if n.specie.symbol == "O")
        lines.append("bvs " + " ".join(f"{v:g}" for v in point) + f" {total:.6f}")
    with open(OUT, "w") as f:
        f.write("\n".join(lines) + "\n")
    print("wrote", OUT)


if __name__ == "__main__":
    main()
