"""Reflection files of the PbSO4 example (examples/pbso4/pbso4.pcr) for
runs that read their reflections instead of generating them: every unique
reflection of P n m a with d >= 0.8 A from cctbx, with its powder
multiplicity, and for the layouts that carry them the neutron structure
factor of the example's model (scattering lengths Pb 0.9405, S 0.2847,
O 0.5803, in 10^-12 cm):

    layout 1: h k l mult
    layout 2: h k l mult |F|
    layout 3: h k l mult A B

and the share of O3 alone in layout 3, the partial structure factors of a
phase that holds the other atoms.

    /usr/bin/python3 tools/setup/pbso4_reflection_files.py programs/qd2k/tests/data

writes pbso4_irf1.hkl, pbso4_irf2.hkl, pbso4_irf3.hkl and pbso4_irf3_o3.hkl
there.
"""
import os
import sys

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, ".."))
sys.path.insert(0, os.path.join(here, "..", "qd2k"))
from fixture_header import header  # noqa: E402
from pbso4_model import structure_factors  # noqa: E402

ms, f = structure_factors("examples/pbso4/pbso4.pcr", 0.8)
mult = ms.multiplicities().data()
out = sys.argv[1] if len(sys.argv) > 1 else "."
first = header("tools/setup/pbso4_reflection_files.py", ["python3-cctbx"])
for layout in (1, 2, 3):
    with open(os.path.join(out, f"pbso4_irf{layout}.hkl"), "w") as o:
        o.write(first + "\n")
        o.write(f"PbSO4 reflections, layout {layout}\n")
        for (h, k, l), m, v in zip(f.indices(), mult, f.data()):
            row = f"{h:4d}{k:4d}{l:4d}{m:4d}"
            if layout == 2:
                row += f"{abs(v):14.6f}"
            elif layout == 3:
                row += f"{v.real:14.6f}{v.imag:14.6f}"
            o.write(row + "\n")

_, o3 = structure_factors("examples/pbso4/pbso4.pcr", 0.8, labels=("O3",))
with open(os.path.join(out, "pbso4_irf3_o3.hkl"), "w") as o:
    o.write(first + "\n")
    o.write("PbSO4 reflections, layout 3, the share of O3\n")
    for (h, k, l), m, v in zip(o3.indices(), mult, o3.data()):
        o.write(f"{h:4d}{k:4d}{l:4d}{m:4d}{v.real:14.6f}{v.imag:14.6f}\n")
