#!/usr/bin/python3
"""Bond-valence sums of real oxides and halides from python3-pymatgen's
bond-valence module (calculate_bv_sum: d0 from O'Keeffe & Brese's element
parameters r, c; b = 0.31), written as a fixture for the module's tests:

  library/bond_valence/tests/data/bvs_sums.txt

Per structure: the Hall symbol (from python3-cctbx), the cell, the cut-off
distance, one "pair" line per cation-anion pair with the d0 and b used
(written to five decimals, and used rounded so by both sides), then one
"atom" line per atom of the asymmetric unit: label, element, charge,
fractional coordinates and pymatgen's bond-valence sum over the neighbours
within the cut-off.

Run once from the repository root:
    /usr/bin/python3 tools/bond_valence/make_bvs_fixture.py
"""
import math
import os
import sys

from cctbx import sgtbx
from pymatgen.analysis import bond_valence as bv
from pymatgen.core import Element, Lattice, Structure

sys.path.insert(0, os.path.join(os.path.dirname(__file__), ".."))
from fixture_header import header  # noqa: E402

OUT = "library/bond_valence/tests/data/bvs_sums.txt"

# name, H-M symbol, (a, b, c, alpha, beta, gamma), cut-off, atoms (label, element, charge, x, y, z)
STRUCTURES = [
    ("NaCl", "F m -3 m", (5.6402, 5.6402, 5.6402, 90, 90, 90), 3.0,
     [("Na1", "Na", 1, 0, 0, 0), ("Cl1", "Cl", -1, 0.5, 0.5, 0.5)]),
    ("MgO", "F m -3 m", (4.212, 4.212, 4.212, 90, 90, 90), 2.5,
     [("Mg1", "Mg", 2, 0, 0, 0), ("O1", "O", -2, 0.5, 0.5, 0.5)]),
    ("LiF", "F m -3 m", (4.026, 4.026, 4.026, 90, 90, 90), 2.2,
     [("Li1", "Li", 1, 0, 0, 0), ("F1", "F", -1, 0.5, 0.5, 0.5)]),
    ("KBr", "F m -3 m", (6.60, 6.60, 6.60, 90, 90, 90), 3.5,
     [("K1", "K", 1, 0, 0, 0), ("Br1", "Br", -1, 0.5, 0.5, 0.5)]),
    ("CaF2", "F m -3 m", (5.4626, 5.4626, 5.4626, 90, 90, 90), 2.6,
     [("Ca1", "Ca", 2, 0, 0, 0), ("F1", "F", -1, 0.25, 0.25, 0.25)]),
    ("ZnS", "F -4 3 m", (5.4093, 5.4093, 5.4093, 90, 90, 90), 2.5,
     [("Zn1", "Zn", 2, 0, 0, 0), ("S1", "S", -2, 0.25, 0.25, 0.25)]),
    ("TiO2", "P 42/m n m", (4.5937, 4.5937, 2.9587, 90, 90, 90), 2.2,
     [("Ti1", "Ti", 4, 0, 0, 0), ("O1", "O", -2, 0.3048, 0.3048, 0)]),
    ("SrTiO3", "P m -3 m", (3.905, 3.905, 3.905, 90, 90, 90), 2.9,
     [("Sr1", "Sr", 2, 0.5, 0.5, 0.5), ("Ti1", "Ti", 4, 0, 0, 0), ("O1", "O", -2, 0.5, 0, 0)]),
    ("Al2O3", "R -3 c :H", (4.759, 4.759, 12.991, 90, 90, 120), 2.1,
     [("Al1", "Al", 3, 0, 0, 0.35216), ("O1", "O", -2, 0.30624, 0, 0.25)]),
    ("Fe2O3", "R -3 c :H", (5.0356, 5.0356, 13.7489, 90, 90, 120), 2.2,
     [("Fe1", "Fe", 3, 0, 0, 0.35530), ("O1", "O", -2, 0.3059, 0, 0.25)]),
]


def d0(e1, e2):
    p1, p2 = bv.BV_PARAMS[Element(e1)], bv.BV_PARAMS[Element(e2)]
    r1, c1, r2, c2 = p1["r"], p1["c"], p2["r"], p2["c"]
    return r1 + r2 - r1 * r2 * (math.sqrt(c1) - math.sqrt(c2)) ** 2 / (c1 * r1 + c2 * r2)


def main():
    lines = [header("tools/bond_valence/make_bvs_fixture.py", ["python3-pymatgen", "python3-cctbx"])]
    for name, hm, cell, cut, atoms in STRUCTURES:
        hall = sgtbx.space_group_info(hm).type().hall_symbol().strip()
        sg = hm.replace(" :H", "").replace(" ", "")
        lattice = Lattice.from_parameters(*cell)
        s = Structure.from_spacegroup(sg, lattice, [a[1] for a in atoms], [a[3:] for a in atoms])
        lines.append(f"structure {name}")
        lines.append(f"group {hall}")
        lines.append("cell " + " ".join(f"{v:g}" for v in cell))
        lines.append(f"cutoff {cut}")
        pairs = {}
        for ca in [a for a in atoms if a[2] > 0]:
            for an in [a for a in atoms if a[2] < 0]:
                pairs[(ca[1], an[1])] = round(d0(ca[1], an[1]), 5)
                lines.append(f"pair {ca[1]} {ca[2]} {an[1]} {an[2]} {pairs[(ca[1], an[1])]:.5f} 0.31")
        for label, el, q, x, y, z in atoms:
            # The first site of the expanded structure at this atom's place.
            site = next(t for t in s if t.specie.symbol == el and
                        all(abs(((u - w + 0.5) % 1.0) - 0.5) < 1e-6 for u, w in zip(t.frac_coords, (x, y, z))))
            total = 0.0
            for nn in s.get_neighbors(site, cut):
                other = nn.specie.symbol
                key = (el, other) if q > 0 else (other, el)
                if key in pairs:
                    total += math.exp((pairs[key] - nn.nn_distance) / 0.31)
            lines.append(f"atom {label} {el} {q} {x} {y} {z} {total:.6f}")
    with open(OUT, "w") as f:
        f.write("\n".join(lines) + "\n")
    print("wrote", OUT)


if __name__ == "__main__":
    main()
