#!/usr/bin/python3
"""Read-back of the committed powder profile CIF of the final-output tests.

python3-gemmi parses the file and gives the point loop (_pd_proc_point_id
with the corrected abscissa, the observed intensity without its standard
deviation, the calculated total and the background), the written point
count and the reflection loop (_refln_index_h, k, l as written, the
multiplicity and F^2 observed); cctbx's iotbx.cif must parse the same file
without error, PyCifRW read it (its block count) and cod-tools' cif_filter
check it (exit status, errors, and the warnings other than "data name ...
is not recognised": the refinement's own R-factor names are not in its
dictionary). One line per point, the count, one line per reflection, then
the PyCifRW and cif_filter lines.

Run once from the repository root:
    /usr/bin/python3 tools/final_output/profile_cif_readback.py \\
        > refinement/final_output/tests/data/profile_cif_readback.txt
"""
import os
import sys

import gemmi
import iotbx.cif

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from fixture_header import header  # noqa: E402
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from cif_checks import cif_filter, read_pycifrw  # noqa: E402

CIF = "refinement/final_output/tests/data/profile_cif_one_pattern.cif"


def main():
    print(header("tools/final_output/profile_cif_readback.py", ["python3-gemmi", "python3-cctbx", "python3-pycifrw",
                                                                   "cod-tools"]))
    print("# point id x y ycalc bkg | points count | refln h k l mult F2obs | pycifrw blocks |"
          " cif_filter status errors warnings")
    model = iotbx.cif.reader(file_path=CIF, strict=True).model()
    assert len(model.keys()) == 1
    block = gemmi.cif.read(CIF).sole_block()
    points = block.find(["_pd_proc_point_id", "_pd_proc_2theta_corrected", "_pd_proc_intensity_total",
                         "_pd_calc_intensity_total", "_pd_proc_intensity_bkg_calc"])
    for row in points:
        y = row[2].split("(")[0]
        print("point", row[0], row[1], y, row[3], row[4])
    print("points", block.find_value("_pd_proc_number_of_points"))
    refl = block.find(["_refln_index_h", "_refln_index_k", "_refln_index_l", "_refln_mult",
                       "_refln_F_squared_meas"])
    for row in refl:
        print("refln", " ".join(row[k] for k in range(5)))
    print("pycifrw", len(read_pycifrw(CIF).keys()))
    print("cif_filter", *cif_filter(CIF))


if __name__ == "__main__":
    main()
