#!/usr/bin/python3
"""Read-back of the committed charge-flipping and density-analysis inputs of
the final-output tests (the PbSO4 phase).

cctbx's sgtbx builds a group from the operator lines between "symmetry" and
"endsymmetry" of each file (blanks back to commas) and compares it with the
group of the phase's symbol; xray.structure gives the cell content of the
same sites (site symmetry from the coordinates, chemical occupancies). One
line per file, then the cell content.

Run once from the repository root:
    /usr/bin/python3 tools/final_output/map_inputs_readback.py \\
        > refinement/final_output/tests/data/map_inputs_readback.txt
"""
import os
import re
import sys

from cctbx import crystal, sgtbx, xray

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from fixture_header import header  # noqa: E402

DATA = "refinement/final_output/tests/data"
FILES = ["superflip_pbso4.spf", "edma_pbso4.input"]
SYMBOL = "P n m a"
CELL = (8.482, 5.398, 6.959, 90, 90, 90)
# label, element, x, y, z, chemical occupancy (as in the test)
SITES = [("Pb", "Pb", 0.188, 0.25, 0.167, 1.0), ("S", "S", 0.063, 0.25, 0.684, 1.0),
         ("O1", "O", 0.908, 0.25, 0.595, 1.0), ("O2", "O", 0.194, 0.25, 0.543, 1.0),
         ("O3", "O", 0.081, 0.027, 0.809, 1.0)]


def operators(path):
    with open(path) as f:
        lines = f.read().splitlines()
    start, end = lines.index("symmetry"), lines.index("endsymmetry")
    return [re.sub(r"\s\s+", ",", ln.strip()) for ln in lines[start + 1:end]]


def main():
    print(header("tools/final_output/map_inputs_readback.py", ["python3-cctbx"]))
    print("# file name operators same_group(0/1) | content element count ...")
    target = sgtbx.space_group_info(SYMBOL).group()
    for name in FILES:
        ops = operators(os.path.join(DATA, name))
        g = sgtbx.space_group()
        for op in ops:
            g.expand_smx(sgtbx.rt_mx(op))
        same = int(g.order_z() == target.order_z() and all(target.contains(s) for s in g))
        print("file", name, len(ops), same)
    symm = crystal.symmetry(unit_cell=CELL, space_group_symbol=SYMBOL)
    xs = xray.structure(crystal_symmetry=symm)
    for label, element, x, y, z, occ in SITES:
        xs.add_scatterer(xray.scatterer(label=label, site=(x, y, z), occupancy=occ, scattering_type=element))
    content = xs.unit_cell_content()
    print("content", " ".join(f"{k} {int(round(v))}" for k, v in content.items()))


if __name__ == "__main__":
    main()
