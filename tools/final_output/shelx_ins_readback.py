#!/usr/bin/python3
"""Read-back of the committed SHELX instruction files of the final-output
tests.

cctbx's xray.structure.from_shelx reads each file: the cell, the space
group of LATT and SYMM (its Hermann-Mauguin symbol and order), and every
atom with x, y, z, its occupancy (the site occupation factor without the
fixing 10, over the share of the site: the chemical occupancy) and Uiso, or Ueq (adptbx.u_star_as_u_iso) of an anisotropic
atom. One line per file and atom.

Then the files of every centring lattice (shelx_lattices.txt: each file
after a "#### <group symbol>" line, the group's full operator list after
"#### operators"): cctbx expands LATT and SYMM of each file, and the group
it finds must be the group cctbx builds from the listed operators. One line
per file: the symbol, the LATT code, the order, the atom count and "same"
or "different".

Run once from the repository root:
    /usr/bin/python3 tools/final_output/shelx_ins_readback.py \\
        > refinement/final_output/tests/data/shelx_readback.txt
"""
import io
import os
import sys

from cctbx import adptbx, sgtbx, xray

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

    print("# lattice symbol | LATT order atoms same")
    with open(os.path.join(DATA, "shelx_lattices.txt")) as f:
        blocks = f.read().split("#### ")[1:]
    for ins, ops in zip(blocks[0::2], blocks[1::2]):
        symbol, text = ins.split("\n", 1)
        xs = xray.structure.from_shelx(file=io.StringIO(text), strictly_shelxl=False)
        latt = next(int(ln.split()[1]) for ln in text.splitlines() if ln.startswith("LATT"))
        listed = sgtbx.space_group()
        for op in ops.splitlines()[1:]:
            listed.expand_smx(sgtbx.rt_mx(op))
        same = "same" if listed == xs.space_group() else "different"
        print(f"lattice {symbol}|", latt, xs.space_group().order_z(), len(xs.scatterers()), same)


if __name__ == "__main__":
    main()
