#!/usr/bin/python3
"""Read-back of the structure CIF reports of qd2k's PbSO4 runs, committed
from the runs of programs/qd2k/tests/pbso4_cif_reports_test.cpp (Rpa -1):
the neutron example, the X-ray pattern, the X-ray pattern as a synchrotron
job (Ilo 3), the neutron example with an anisotropic atom, the
time-of-flight example and a hexagonal model (P 63/m m c) refined on its
own calculated pattern.

For each report: cctbx's iotbx.cif parses it strictly (its block names),
PyCifRW reads it (block count, cell length a, atom count), cod-tools'
cif_filter checks it (exit status, errors, and the warnings other than
"data name ... is not recognised": the refinement's own R-factor names are
not in its dictionary); python3-gemmi gives the cell and the atom sites as
written (value(sigma) texts), the group found from the operator loop, the
anisotropic U loop and the radiation items; cctbx's crystal structure of the
phase block gives Ueq of each anisotropic atom (adptbx.u_star_as_u_iso).
The neutron run also wrote its SHELX instruction file (committed as
pbso4_neutron.ins): cctbx's xray.structure.from_shelx gives its cell, the
order and symbol of its group, its atom count and each atom's x, y, z,
occupancy and Uiso.

Run once from the repository root:
    /usr/bin/python3 tools/final_output/run_cif_readback.py \\
        > programs/qd2k/tests/data/pbso4_cif_readback.txt
"""
import os
import sys

import gemmi
import iotbx.cif
from cctbx import adptbx, xray

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from fixture_header import header  # noqa: E402
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from cif_checks import cif_filter, read_pycifrw  # noqa: E402

DATA = "programs/qd2k/tests/data"
RUNS = ["neutron", "xray", "synchrotron", "aniso", "tof", "hexagonal"]


def path_of(run):
    return os.path.join(DATA, f"pbso4_{run}_structure.cif")


def main():
    print(header("tools/final_output/run_cif_readback.py",
                 ["python3-gemmi", "python3-cctbx", "python3-pycifrw", "cod-tools"]))
    print("# file run blocks | pycifrw run blocks a atoms | cif_filter run status errors warnings |"
          " cell run a b c alpha beta gamma | group run symbol operators | atom run label x y z U occupancy |"
          " aniso run label U11 U22 U33 U12 U13 U23 | ueq run label cctbx | radiation run type source |"
          " shelx run a b c alpha beta gamma order group atoms | shelx_atom run label x y z occupancy U")
    for run in RUNS:
        path = path_of(run)
        reader = iotbx.cif.reader(file_path=path, strict=True)
        print("file", run, " ".join(reader.model().keys()))
        rw = read_pycifrw(path)
        phase = rw[list(rw.keys())[-1]]  # the phase's block, which opens with the report's items
        print("pycifrw", run, len(rw.keys()), phase["_cell_length_a"], len(phase["_atom_site_label"]))
        print("cif_filter", run, *cif_filter(path))
        doc = gemmi.cif.read(path)
        block = doc[len(doc) - 1]
        cell = [block.find_value(t) for t in ("_cell_length_a", "_cell_length_b", "_cell_length_c",
                                              "_cell_angle_alpha", "_cell_angle_beta", "_cell_angle_gamma")]
        print("cell", run, " ".join(cell))
        ops = [gemmi.cif.as_string(o) for o in block.find_values("_symmetry_equiv_pos_as_xyz")]
        group = gemmi.find_spacegroup_by_ops(gemmi.GroupOps([gemmi.Op(o) for o in ops]))
        print("group", run, group.hm.replace(" ", ""), len(ops))
        for row in block.find("_atom_site_", ["label", "fract_x", "fract_y", "fract_z", "U_iso_or_equiv",
                                              "occupancy"]):
            print("atom", run, " ".join(row[k] for k in range(6)))
        for row in block.find("_atom_site_aniso_", ["label", "U_11", "U_22", "U_33", "U_12", "U_13", "U_23"]):
            print("aniso", run, " ".join(row[k] for k in range(7)))
        xs = reader.build_crystal_structures()[block.name]
        for sc in xs.scatterers():
            if sc.flags.use_u_aniso():
                print("ueq", run, sc.label, f"{adptbx.u_star_as_u_iso(xs.unit_cell(), sc.u_star):.6f}")
        texts = [block.find_value(t) for t in ("_diffrn_radiation_type", "_diffrn_source")]
        print("radiation", run, *(t if gemmi.cif.is_null(t) else gemmi.cif.as_string(t).replace(" ", "_")
                                  for t in texts))
        ins = os.path.join(DATA, f"pbso4_{run}.ins")
        if os.path.exists(ins):
            with open(ins) as f:
                xs = xray.structure.from_shelx(file=f, strictly_shelxl=False)
            group = xs.space_group_info().type().lookup_symbol().replace(" ", "")
            print("shelx", run, " ".join(f"{x:.5f}" for x in xs.unit_cell().parameters()), xs.space_group().order_z(),
                  group, len(xs.scatterers()))
            for sc in xs.scatterers():
                print("shelx_atom", run, sc.label, " ".join(f"{x:.5f}" for x in sc.site), f"{sc.occupancy:.5f}",
                      f"{sc.u_iso:.5f}")


if __name__ == "__main__":
    main()
