"""Neutron F^2 of every scattering vector of the modulated model of
examples/modulated_third (modulated_third_model.py) from cctbx's explicit
3x1x1 supercell, with the scattering lengths of the suite's table, for
d >= 1.2 A: main reflections (h1 a multiple of 3) and the satellites
H + k and H - k of k = (1/3,0,0). F is that of the supercell over its
three cells, as the refinement gives it per cell of the average structure.

One line per vector of the supercell, h and -h apart:
    <h1 h2 h3 in the supercell's indices> <F^2>

    /usr/bin/python3 tools/qd2k/modulated_third_f2_cctbx.py
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from fixture_header import header  # noqa: E402
from modulated_third_model import N_CELLS, supercell_structure  # noqa: E402

from cctbx import miller  # noqa: E402

D_MIN = 1.2
root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
xs = supercell_structure("neutron")
ms = miller.build_set(xs.crystal_symmetry(), anomalous_flag=True, d_min=D_MIN).expand_to_p1()
fc = ms.structure_factors_from_scatterers(xs, algorithm="direct").f_calc()
lines = [header("tools/qd2k/modulated_third_f2_cctbx.py", ["python3-cctbx"])]
for (h, k, l), f in sorted(zip(fc.indices(), fc.data())):
    lines.append(f"{h} {k} {l} {abs(f / N_CELLS) ** 2:.8e}")
with open(os.path.join(root, "programs", "qd2k", "tests", "data", "modulated_third_f2_cctbx.txt"), "w") as out:
    out.write("\n".join(lines) + "\n")
print(f"{len(lines) - 1} vectors")
