"""The bond-valence terms C5 (bond-valence) and C6 (bvs_coulomb), the
coordination term C8 and the anti-bump term C9 of thermion on a PbSO4 model
(the positions of programs/thermion/run/tests/bond_valence_terms_test.cpp):
the neighbours within Dmax from cctbx's symmetry images, the sums by numpy,
with the pair parameters and radii that the library's tables give the
species Pb+2, S+6 and O-2.

Writes programs/thermion/run/tests/data/bv_terms.txt:
  species name radius        the library's radius of each species
  pair cation anion d0 B0    its bond-valence parameters
  c5c6c8c9 c5 c6 c8 c9       the four terms

    /usr/bin/python3 tools/thermion/bv_terms_data.py
"""
import itertools
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, ".."))
from fixture_header import header  # noqa: E402

import numpy as np  # noqa: E402
from cctbx import crystal  # noqa: E402

SCRIPT = "tools/thermion/bv_terms_data.py"
PACKAGES = ["python3-cctbx", "python3-numpy"]
OUT = os.path.join(HERE, "..", "..", "programs", "thermion", "run", "tests", "data")
CELL = (8.482, 5.398, 6.959, 90.0, 90.0, 90.0)
DMAX, TOL = 3.2, 0.20  # the search's default distance and tolerance
RADII = {"PB+2": 1.19, "S+6": 0.29, "O-2": 1.40}
PAIRS = {("PB+2", "O-2"): (1.963, 0.49), ("S+6", "O-2"): (1.624, 0.37)}
# label, species, charge, position, multiplicity, expected coordination
ATOMS = [("Pb", "PB+2", 2, (0.19, 0.25, 0.165), 4, 9), ("S", "S+6", 6, (0.064, 0.25, 0.686), 4, 4),
         ("O1", "O-2", -2, (0.906, 0.25, 0.597), 4, 3), ("O2", "O-2", -2, (0.195, 0.25, 0.54), 4, 3),
         ("O3", "O-2", -2, (0.083, 0.026, 0.81), 8, 3)]
BUMP = ("O-2", "O-2", 2.6, 6)  # the species of damin O O 2.6 6


def neighbours(cs, i):
    """(k, d) of every distinct image of every atom k within DMAX of atom i."""
    uc = cs.unit_cell()
    xi = np.array(ATOMS[i][3])
    out = []
    for k, a in enumerate(ATOMS):
        seen = set()
        for op in cs.space_group().all_ops():
            base = np.array(op * a[3]) % 1.0
            for t in itertools.product(range(-1, 2), repeat=3):
                y = base + np.array(t)
                key = tuple(np.round(y, 5))
                if key in seen:
                    continue
                seen.add(key)
                d = uc.length(tuple(y - xi))
                if 0.001 <= d <= DMAX:
                    out.append((k, d))
    return out


def main():
    cs = crystal.symmetry(unit_cell=CELL, space_group_symbol="P n m a")
    n_cell = sum(a[4] for a in ATOMS)
    sum_a = coulomb = c9 = c8 = 0.0
    for i, (_, si, qi, _, mi, expected) in enumerate(ATOMS):
        bv = nc = 0.0
        for k, d in neighbours(cs, i):
            sk, qk = ATOMS[k][1], ATOMS[k][2]
            ri, rk = RADII[si], RADII[sk]
            if {si, sk} <= {BUMP[0], BUMP[1]}:
                c9 += (BUMP[2] / d) ** BUMP[3]
            if np.sign(qi) == np.sign(qk):
                coulomb += qi * qk / d + ((ri + rk) / d) ** 18
                continue
            if d > (1.0 + TOL) * (ri + rk):
                continue
            d0, b0 = PAIRS[(si, sk)] if (si, sk) in PAIRS else PAIRS[(sk, si)]
            nc += 1.0
            bv += np.exp((d0 - d) / b0)
        sum_a += abs(bv - abs(qi)) * mi
        c8 += abs(expected - nc)
    c5 = 100.0 * sum_a / n_cell
    c8 *= 100.0 / sum(a[5] for a in ATOMS)
    lines = [header(SCRIPT, PACKAGES)]
    lines += [f"species {s} {r}" for s, r in RADII.items()]
    lines += [f"pair {c} {a} {d0} {b0}" for (c, a), (d0, b0) in PAIRS.items()]
    lines.append(f"c5c6c8c9 {c5:.6f} {coulomb:.6f} {c8:.6f} {c9:.6f}")
    with open(os.path.join(OUT, "bv_terms.txt"), "w") as fh:
        fh.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
