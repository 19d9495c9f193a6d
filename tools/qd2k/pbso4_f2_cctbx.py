"""F^2 of the PbSO4 model of programs/qd2k/tests/data/pbso4_fixed.pcr (the
refined model with every parameter fixed) from cctbx, with the neutron
scattering lengths of the refinement's internal table (Pb 0.9405, S 0.2847,
O 0.5803, in 10^-12 cm), for every unique reflection with d >= 0.95 A.

    /usr/bin/python3 tools/qd2k/pbso4_f2_cctbx.py > programs/qd2k/tests/data/pbso4_f2_cctbx.txt
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from fixture_header import header  # noqa: E402
from pbso4_model import structure_factors  # noqa: E402

from cctbx.array_family import flex  # noqa: E402

_, f = structure_factors("programs/qd2k/tests/data/pbso4_fixed.pcr", 0.95)
print(header("tools/qd2k/pbso4_f2_cctbx.py", ["python3-cctbx"]))
for (h, k, l), v in zip(f.indices(), flex.norm(f.data())):
    print(f"{h} {k} {l} {v:.8e}")
