#!/usr/bin/python3
"""The LiFePO4 cell that python3-pymatgen ships (pymatgen/util/structures/
LiFePO4.json, 28 atoms in P1), written as a fixture for the bond-valence map
tests with the formal charges Li+1, Fe+2, P+5, O-2:

  library/bond_valence/tests/data/lifepo4.txt

Lines: "cell a b c alpha beta gamma", then "atom label element charge x y z",
then "bvs x y z sum": pymatgen's bond-valence sum of a lithium ion at grid
points of the maps (the four lithium sites and two others) from the oxygen
neighbours within 4 A, with the module's LI+1 O-2 parameters (d0 of
O'Keeffe & Brese's r, c to three decimals, as the built-in table holds it,
and B0 0.37).

Run once from the repository root:
    /usr/bin/python3 tools/bond_valence/make_lifepo4_fixture.py
"""
import math
import os
import sys

from pymatgen.analysis import bond_valence as bv
from pymatgen.core import Element, PeriodicSite, Structure

sys.path.insert(0, os.path.join(os.path.dirname(__file__), ".."))
from fixture_header import header  # noqa: E402

SOURCE = "/usr/lib/python3/dist-packages/pymatgen/util/structures/LiFePO4.json"
OUT = "library/bond_valence/tests/data/lifepo4.txt"
CHARGE = {"Li": 1, "Fe": 2, "P": 5, "O": -2}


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
    p1, p2 = bv.BV_PARAMS[Element("Li")], bv.BV_PARAMS[Element("O")]
    r1, c1, r2, c2 = p1["r"], p1["c"], p2["r"], p2["c"]
    d0 = round(r1 + r2 - r1 * r2 * (math.sqrt(c1) - math.sqrt(c2)) ** 2 / (c1 * r1 + c2 * r2), 3)
    for point in [(0, 0, 0), (0, 0.5, 0), (0.5, 0, 0.5), (0.5, 0.5, 0.5), (0, 0.5, 0.5), (0, 0.25, 0)]:
        site = PeriodicSite("Li", point, s.lattice)
        total = sum(math.exp((d0 - n.nn_distance) / 0.37) for n in s.get_neighbors(site, 4.0) if n.specie.symbol == "O")
        lines.append("bvs " + " ".join(f"{v:g}" for v in point) + f" {total:.6f}")
    with open(OUT, "w") as f:
        f.write("\n".join(lines) + "\n")
    print("wrote", OUT)


if __name__ == "__main__":
    main()
