#!/usr/bin/python3
"""Read-back of the committed SHELX instruction files of the final-output
tests.

cctbx's xray.structure.from_shelx reads each file: the cell, the space
group of LATT and SYMM (its Hermann-Mauguin symbol and order), and every
atom with x, y, z, its occupancy (the site occupation factor without the
fixing 10, over the share of the site: the chemical occupancy) and Uiso, or Ueq (adptbx.u_star_as_u_iso) of an anisotropic
atom. One line per file and atom.

Run once from the repository root:
    /usr/bin/python3 tools/final_output/shelx_ins_readback.py \\
        > refinement/final_output/tests/data/shelx_readback.txt
"""
import os
import sys

from cctbx import adptbx, xray

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from fixture_header import header  # noqa: E402

FILES = ["shelx_acentric.ins", "shelx_centric.ins"]
DATA = "refinement/final_output/tests/data"


def main():
    print(header("tools/final_output/shelx_ins_readback.py", ["python3-cctbx"]))
    print("# file name a b c alpha beta gamma order group | atom label x y z occupancy U")
    for name in FILES:
        with open(os.path.join(DATA, name)) as f:
            xs = xray.structure.from_shelx(file=f, strictly_shelxl=False)
        cell = xs.unit_cell().parameters()
        group = xs.space_group_info().type().lookup_symbol().replace(" ", "")
        print("file", name, " ".join(f"{x:.4f}" for x in cell), xs.space_group().order_z(), group)
        for sc in xs.scatterers():
            u = adptbx.u_star_as_u_iso(xs.unit_cell(), sc.u_star) if sc.flags.use_u_aniso() else sc.u_iso
            print("atom", sc.label, " ".join(f"{x:.5f}" for x in sc.site), f"{sc.occupancy:.5f}", f"{u:.5f}")


if __name__ == "__main__":
    main()
