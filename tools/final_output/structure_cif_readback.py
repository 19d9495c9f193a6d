#!/usr/bin/python3
"""Read-back of the committed structure CIF report of the final-output tests.

python3-gemmi parses the report (every block) and gives the cells and the
atom sites; cctbx's iotbx.cif builds a crystal structure of each phase block
from the same file, whose space group is the one of the listed operators
(sgtbx) and whose scatterers give x, y, z, the occupancy and Uiso (Ueq of an
anisotropic scatterer as adptbx.u_star_as_u_iso of its U*). The script
asserts that the two parsers agree and writes one line per cell and atom;
for anisotropic atoms also cctbx's Ueq of the betas of the test's state,
given here as the test sets them. The single-crystal report of the first
phase is read back the same way. PyCifRW must read each file (its block
count is written), and cod-tools' cif_filter checks each file:
its exit status, the errors, and the warnings other than "data name ... is
not recognised" (the refinement's own R-factor names are not in its
dictionary).

Run once from the repository root:
    /usr/bin/python3 tools/final_output/structure_cif_readback.py \\
        > refinement/final_output/tests/data/structure_cif_readback.txt
"""
import math
import os
import sys

import gemmi
from cctbx import adptbx, uctbx
import iotbx.cif

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from fixture_header import header  # noqa: E402
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from cif_checks import cif_filter, read_pycifrw  # noqa: E402

DATA = "refinement/final_output/tests/data"
FILES = ["structure_cif_two_phases.cif", "structure_cif_single_crystal.cif"]
# Atom numbers of the test's state, in file order, and the betas of its
# anisotropic atoms (3 in phase 1, 6 in the hexagonal phase 2).
ATOMS = {1: [1, 2, 3, 4], 2: [5, 6]}
BETAS = {3: (0.0058, 0.0120, 0.0082, 0.0011, -0.0019, 0.0), 6: (0.0100, 0.0100, 0.0030, 0.0, 0.0, 0.0)}


def number(text):
    return gemmi.cif.as_number(text)


def main():
    print(header("tools/final_output/structure_cif_readback.py", ["python3-gemmi", "python3-cctbx", "python3-pycifrw",
                                                                     "cod-tools"]))
    print("# file name | pycifrw blocks | cif_filter status errors warnings | cell phase a b c alpha beta gamma operators group |"
          " atom n x y z occupancy U | ueq n cctbx listed")
    for name in FILES:
        read_back(os.path.join(DATA, name), name)


def read_back(path, name):
    print("file", name)
    print("pycifrw", len(read_pycifrw(path).keys()))
    print("cif_filter", *cif_filter(path))
    doc = gemmi.cif.read(path)
    structures = iotbx.cif.reader(file_path=path).build_crystal_structures()
    phase = 0
    for block in doc:
        if block.name == "global":
            continue
        phase += 1
        cell = [number(block.find_value("_cell_" + k)) for k in
                ("length_a", "length_b", "length_c", "angle_alpha", "angle_beta", "angle_gamma")]
        xs = structures[block.name]
        assert all(abs(p - q) < 1e-6 for p, q in zip(cell, xs.unit_cell().parameters())), block.name
        group = xs.space_group()
        symbol = xs.space_group_info().type().lookup_symbol().replace(" ", "")
        print("cell", phase, " ".join(f"{x:.6f}" for x in cell), group.order_z(), symbol)
        table = block.find("_atom_site_", ["label", "fract_x", "fract_y", "fract_z", "occupancy",
                                            "U_iso_or_equiv", "adp_type"])
        for row, sc, n in zip(table, xs.scatterers(), ATOMS[phase]):
            assert row[0] == sc.label, (row[0], sc.label)
            values = [number(row[k]) for k in range(1, 6)]
            assert all(abs(p - q) < 1e-4 for p, q in zip(values[:3], sc.site)), (row[0], values, sc.site)
            assert abs(values[3] - sc.occupancy) < 1e-6
            u_cctbx = sc.u_iso if not sc.flags.use_u_aniso() else adptbx.u_star_as_u_iso(xs.unit_cell(), sc.u_star)
            assert abs(values[4] - u_cctbx) < 1e-4, (row[0], values[4], u_cctbx)
            print("atom", n, " ".join(f"{x:.6f}" for x in values[:4]), f"{u_cctbx:.6f}")
            if n in BETAS:
                u_star = [b / (2 * math.pi ** 2) for b in BETAS[n]]
                uc = uctbx.unit_cell(cell)
                print("ueq", n, f"{adptbx.u_star_as_u_iso(uc, u_star):.7f}", f"{values[4]:.6f}")


if __name__ == "__main__":
    main()
