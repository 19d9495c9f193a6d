#!/usr/bin/python3
"""Distances and bond-valence sums of the committed VDF file of the
final-output tests (the PbSO4 phase written for the distance calculation).

cctbx reads the cell, the group and the atoms of the VDF lines (values
before their parentheses) and lists, through its pair tables, every
neighbour of every atom within 3.2 A: one line per atom pair with the
sorted distances. The bond-valence sum of each atom adds exp((d0 - d)/B0)
over its counter-ions closer than (r_cation + r_anion)(1 + 20/100), with
the parameters the distance listing names (those of I. D. Brown's
accumulated table that the built-in table holds: Pb+2-O-2 1.963, 0.49 of
Krivovichev and Brown; S+6-O-2 1.624, 0.37 of Brown and Altermatt; radii
Pb+2 1.19, S+6 0.29, O-2 1.40).

Run once from the repository root:
    /usr/bin/python3 tools/final_output/distances_bvs_readback.py \\
        > refinement/final_output/tests/data/distances_bvs_readback.txt
"""
import math
import os
import re
import sys
from collections import defaultdict

from cctbx import crystal, xray

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from fixture_header import header  # noqa: E402

VDF = "refinement/final_output/tests/data/distances_pbso4.vdf"
DMAX = 3.2
TOL = 20.0
ION = {"PB+2": ("Pb", 2, 1.19), "S+6": ("S", 6, 0.29), "O-2": ("O", -2, 1.40)}
PAIR = {("PB+2", "O-2"): (1.963, 0.49), ("S+6", "O-2"): (1.624, 0.37)}


def number(text):
    return float(re.sub(r"\(.*\)", "", text))


def main():
    print(header("tools/final_output/distances_bvs_readback.py", ["python3-cctbx"]))
    print("# dist label_i label_j distances... | bvs label sum")
    cell, symbol, atoms = None, None, []
    with open(VDF) as f:
        for line in f:
            w = line.split()
            if not w or w[0].startswith("!"):
                continue
            if w[0] == "Cell":
                cell = [number(x) for x in w[1:7]]
            elif w[0] == "SpGR":
                symbol = line[6:].strip()
            elif w[0] == "Atom":
                atoms.append((w[1], w[2], [number(x) for x in w[3:6]]))
    xs = xray.structure(crystal_symmetry=crystal.symmetry(unit_cell=cell, space_group_symbol=symbol))
    for label, species, site in atoms:
        xs.add_scatterer(xray.scatterer(label=label, site=site, scattering_type=ION[species][0]))
    table = xs.pair_asu_table(distance_cutoff=DMAX)
    import io
    shown = table.show_distances(site_labels=xs.scatterers().extract_labels(), sites_frac=xs.sites_frac(),
                                 out=io.StringIO())
    pairs = defaultdict(list)
    sums = defaultdict(float)
    for d in shown.distances_info:
        li, lj = atoms[d.i_seq][0], atoms[d.j_seq][0]
        pairs[(li, lj)].append(d.distance)
        si, sj = atoms[d.i_seq][1], atoms[d.j_seq][1]
        key = (si, sj) if (si, sj) in PAIR else (sj, si)
        if key in PAIR and d.distance <= (ION[si][2] + ION[sj][2]) * (1 + TOL / 100):
            d0, b0 = PAIR[key]
            sums[li] += math.exp((d0 - d.distance) / b0)
    for (li, lj), ds in sorted(pairs.items()):
        print("dist", li, lj, " ".join(f"{x:.5f}" for x in sorted(ds)))
    for label, _, _ in atoms:
        print("bvs", label, f"{sums[label]:.4f}")


if __name__ == "__main__":
    main()
