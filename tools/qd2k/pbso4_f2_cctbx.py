"""F^2 of the PbSO4 model of programs/qd2k/tests/data/pbso4_fixed.pcr (the
refined model with every parameter fixed) from cctbx, with the neutron
scattering lengths of the refinement's internal table (Pb 0.9401, S 0.2847,
O 0.5803, in 10^-12 cm), for every unique reflection with d >= 0.95 A.

    /usr/bin/python3 tools/qd2k/pbso4_f2_cctbx.py > programs/qd2k/tests/data/pbso4_f2_cctbx.txt
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from fixture_header import header  # noqa: E402

from cctbx import crystal, miller, xray  # noqa: E402
from cctbx.array_family import flex  # noqa: E402
from cctbx.eltbx import xray_scattering  # noqa: E402

root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
pcr = open(os.path.join(root, "programs/qd2k/tests/data/pbso4_fixed.pcr")).read().splitlines()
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
ms = miller.build_set(cs, anomalous_flag=False, d_min=0.95)
f = ms.structure_factors_from_scatterers(xs, algorithm="direct").f_calc()
print(header("tools/qd2k/pbso4_f2_cctbx.py", ["python3-cctbx"]))
for (h, k, l), v in zip(f.indices(), flex.norm(f.data())):
    print(f"{h} {k} {l} {v:.8e}")
