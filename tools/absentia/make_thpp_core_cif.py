#!/usr/bin/python3
"""The reflection CIF of absentia's CIF-layout test, as cctbx writes one.

Reads examples/redux/thpp.hkl (SHELX layout, Fo squared and its sigma)
with iotbx, takes its first 3000 reflections as intensities of the thpp
cell in P 1 21/n 1, and writes them with
iotbx.cif.miller_arrays_as_cif_block(format="coreCIF"): the data names of
its loops indented by two blanks, its values in columns of cctbx's own
widths, as CIF allows.

Output: programs/absentia/model/tests/data/thpp_core.cif

    /usr/bin/python3 tools/absentia/make_thpp_core_cif.py
"""
import io
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))
from fixture_header import header  # noqa: E402

import iotbx.cif  # noqa: E402
from cctbx import crystal  # noqa: E402
from cctbx.array_family import flex  # noqa: E402
from iotbx.shelx import hklf  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(HERE))
SOURCE = os.path.join(ROOT, "examples/redux/thpp.hkl")
OUT = os.path.join(ROOT, "programs/absentia/model/tests/data/thpp_core.cif")
COUNT = 3000


def main():
    symmetry = crystal.symmetry(unit_cell=(6.9196, 14.5749, 9.7248, 90, 90.637, 90),
                                space_group_symbol="P 1 21/n 1")
    read = hklf.reader(file_name=SOURCE).as_miller_arrays(crystal_symmetry=symmetry)[0]
    intensities = read.select(flex.size_t_range(0, COUNT)).set_observation_type_xray_intensity()
    block = iotbx.cif.miller_arrays_as_cif_block(intensities, format="coreCIF", array_type="meas")
    model = iotbx.cif.model.cif()
    model["thpp"] = block.cif_block
    text = io.StringIO()
    print(model, file=text)
    with open(OUT, "w") as f:
        f.write(header("tools/absentia/make_thpp_core_cif.py", ["python3-cctbx"]) + "\n")
        f.write(text.getvalue())


if __name__ == "__main__":
    main()
