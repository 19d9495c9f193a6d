#!/usr/bin/python3
"""Writes the d-spacings of the magnetic satellites of MnO (F m -3 m,
a = 4.445 A, k = (1/2,1/2,1/2)) for the reflection-generation tests.

The satellites H + k of the F-centred cell are the reflections with all
indices odd of the cubic cell of edge 2a; their distinct d-spacings down to
1.3 A are taken from cctbx's index generator on that cell. Run once; the
output is committed as
refinement/pattern_reflections/tests/data/mno_satellites.txt.
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from fixture_header import header  # noqa: E402

from cctbx import crystal, miller  # noqa: E402

A = 4.445
D_MIN = 1.3

symm = crystal.symmetry(unit_cell=(2 * A, 2 * A, 2 * A, 90, 90, 90), space_group_symbol="P 1")
ms = miller.build_set(symm, anomalous_flag=False, d_min=D_MIN)
ds = set()
for h, d in zip(ms.indices(), ms.d_spacings().data()):
    if all(i % 2 != 0 for i in h):
        ds.add(round(d, 5))
print(header("tools/magnetic/mno_satellites_oracle.py", ["python3-cctbx"]))
print(f"# distinct d (A) of the satellites of MnO, a = {A}, k = (1/2,1/2,1/2), d >= {D_MIN}")
for d in sorted(ds, reverse=True):
    print(f"{d:.5f}")
