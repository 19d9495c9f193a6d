#!/usr/bin/python3
"""The reflection list of a single-crystal simulation for
refinement/pattern_reflections/tests/data/hkl_limits_p21c.txt: the unique
reflections of P 1 21/c 1 (Friedel pairs merged) between the
sin(theta)/lambda limits of a 2theta range at the single-crystal
wavelength, from python3-cctbx miller.build_set, with their multiplicities
(Friedel mates counted) and sin(theta)/lambda.

    /usr/bin/python3 tools/intensities/make_hkl_limits_fixture.py
"""
import math
import os
import sys

from cctbx import crystal, miller

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, ".."))
from fixture_header import header  # noqa: E402

SCRIPT = "tools/intensities/make_hkl_limits_fixture.py"
OUT = os.path.join(HERE, "..", "..", "refinement", "pattern_reflections", "tests", "data", "hkl_limits_p21c.txt")
SYMBOL = "P 1 21/c 1"
CELL = (5.1, 7.3, 9.2, 90, 101.0, 90)
LAMBDA, THMIN, THMAX = 0.9, 6.0, 48.0


def main():
    cs = crystal.symmetry(unit_cell=CELL, space_group_symbol=SYMBOL)
    smin = max(math.sin(math.radians(THMIN / 2)) / LAMBDA, 0.001)
    smax = math.sin(math.radians(THMAX / 2)) / LAMBDA
    ms = miller.build_set(cs, anomalous_flag=False, d_min=0.5 / smax, d_max=0.5 / smin)
    uc = cs.unit_cell()
    with open(OUT, "w") as fh:
        fh.write(header(SCRIPT, ["python3-cctbx"]) + "\n")
        fh.write(f"# {SYMBOL} | {' '.join(str(v) for v in CELL)} | {LAMBDA} {THMIN} {THMAX}\n")
        for h, m in zip(ms.indices(), ms.multiplicities().data()):
            fh.write(f"{h[0]} {h[1]} {h[2]} {m} {uc.stol(h):.8f}\n")


if __name__ == "__main__":
    main()
