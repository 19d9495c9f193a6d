"""Reflection files of the PbSO4 example (examples/pbso4/pbso4.pcr) for
runs that read their reflections instead of generating them: every unique
reflection of P n m a with d >= 0.8 A from cctbx, with its powder
multiplicity, and for the layouts that carry them the neutron structure
factor of the example's model (scattering lengths Pb 0.9401, S 0.2847,
O 0.5803, in 10^-12 cm):

    layout 1: h k l mult
    layout 2: h k l mult |F|
    layout 3: h k l mult A B

    /usr/bin/python3 tools/setup/pbso4_reflection_files.py programs/qd2k/tests/data

writes pbso4_irf1.hkl, pbso4_irf2.hkl and pbso4_irf3.hkl there.
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from fixture_header import header  # noqa: E402

from cctbx import crystal, miller, xray  # noqa: E402
from cctbx.array_family import flex  # noqa: E402
from cctbx.eltbx import xray_scattering  # noqa: E402

root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
pcr = open(os.path.join(root, "examples/pbso4/pbso4.pcr")).read().splitlines()
cell, atoms = None, []
for i, line in enumerate(pcr):
    w = line.split()
    if line.startswith("!     a "):
        cell = [float(v) for v in pcr[i + 1].split()[:6]]
    elif w and w[0] in ("Pb", "S", "O1", "O2", "O3"):
        atoms.append((w[0], w[1], [float(v) for v in w[2:5]], float(w[5])))
types = {"PB": "Pb", "S": "S", "O": "O"}
lengths = {"Pb": 0.9401, "S": 0.2847, "O": 0.5803}
cs = crystal.symmetry(unit_cell=cell, space_group_symbol="P n m a")
sc = flex.xray_scatterer()
for label, t, xyz, b in atoms:
    sc.append(xray.scatterer(label=label, site=xyz, b=b, occupancy=1.0, scattering_type=types[t]))
xs = xray.structure(crystal_symmetry=cs, scatterers=sc)
xs.scattering_type_registry(custom_dict={k: xray_scattering.gaussian(v) for k, v in lengths.items()})
ms = miller.build_set(cs, anomalous_flag=False, d_min=0.8)
f = ms.structure_factors_from_scatterers(xs, algorithm="direct").f_calc()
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
