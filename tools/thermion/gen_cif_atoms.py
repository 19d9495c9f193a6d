"""The atoms of a _gen.cif that thermion wrote, as python3-gemmi reads them:
the copy of the example's pbso4_gen.cif under programs/thermion/tests/data
read as a small structure.

Writes programs/thermion/tests/data/pbso4_gen_atoms.txt:
  cell a b c alpha beta gamma
  group <Hermann-Mauguin symbol> <number of operators>
  atom label x y z          one line per site, in file order

    /usr/bin/python3 tools/thermion/gen_cif_atoms.py
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, ".."))
from fixture_header import header  # noqa: E402

import gemmi  # noqa: E402

SCRIPT = "tools/thermion/gen_cif_atoms.py"
DATA = os.path.join(HERE, "..", "..", "programs", "thermion", "tests", "data")


def main():
    st = gemmi.read_small_structure(os.path.join(DATA, "pbso4_gen.cif"))
    c = st.cell
    sg = gemmi.find_spacegroup_by_name(st.spacegroup_hm)
    lines = [header(SCRIPT, ["python3-gemmi"])]
    lines.append(f"cell {c.a:.5f} {c.b:.5f} {c.c:.5f} {c.alpha:.5f} {c.beta:.5f} {c.gamma:.5f}")
    lines.append(f"group {sg.hm} {len(sg.operations())}")
    for s in st.sites:
        lines.append(f"atom {s.label} {s.fract.x:.5f} {s.fract.y:.5f} {s.fract.z:.5f}")
    with open(os.path.join(DATA, "pbso4_gen_atoms.txt"), "w") as fh:
        fh.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
