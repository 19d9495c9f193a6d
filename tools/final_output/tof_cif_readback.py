#!/usr/bin/python3
"""Read-back of the structure CIF report of the time-of-flight PbSO4 run
(examples/pbso4_tof with Rpa -1), committed from qd2k's run.

cctbx's iotbx.cif parses the file strictly, and so does PyCifRW (its block
count, cell length a and number of atoms); python3-gemmi gives the cell of
the phase block, the space group found from its operator loop, and every
atom with x, y, z, Uiso and occupancy. One line for the parse, the cell,
the group and each atom.

Run once from the repository root:
    /usr/bin/python3 tools/final_output/tof_cif_readback.py \\
        > programs/qd2k/tests/data/pbso4_tof_cif_readback.txt
"""
import os
import sys

import warnings

import gemmi
import iotbx.cif

with warnings.catch_warnings():
    warnings.simplefilter("ignore")
    import CifFile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from fixture_header import header  # noqa: E402

CIF = "programs/qd2k/tests/data/pbso4_tof_structure.cif"


def value(text):
    return text.split("(")[0]


def main():
    print(header("tools/final_output/tof_cif_readback.py", ["python3-gemmi", "python3-cctbx", "python3-pycifrw"]))
    print("# blocks names | pycifrw blocks a atoms | cell a b c alpha beta gamma | group symbol operators | atom label x y z U occupancy")
    model = iotbx.cif.reader(file_path=CIF, strict=True).model()
    print("blocks", " ".join(model.keys()))
    rw = CifFile.ReadCif(CIF)
    phase = rw[list(rw.keys())[1]]
    print("pycifrw", len(rw.keys()), value(phase["_cell_length_a"]), len(phase["_atom_site_label"]))
    block = gemmi.cif.read(CIF)[1]
    cell = [value(block.find_value(t)) for t in ("_cell_length_a", "_cell_length_b", "_cell_length_c",
                                                  "_cell_angle_alpha", "_cell_angle_beta", "_cell_angle_gamma")]
    print("cell", " ".join(cell))
    ops = [gemmi.cif.as_string(o) for o in (block.find_values("_space_group_symop_operation_xyz") or
                                            block.find_values("_symmetry_equiv_pos_as_xyz"))]
    group = gemmi.find_spacegroup_by_ops(gemmi.GroupOps([gemmi.Op(o) for o in ops]))
    print("group", group.hm.replace(" ", ""), len(ops))
    for row in block.find(["_atom_site_label", "_atom_site_fract_x", "_atom_site_fract_y", "_atom_site_fract_z",
                           "_atom_site_U_iso_or_equiv", "_atom_site_occupancy"]):
        print("atom", row[0], " ".join(value(row[k]) for k in range(1, 6)))


if __name__ == "__main__":
    main()
