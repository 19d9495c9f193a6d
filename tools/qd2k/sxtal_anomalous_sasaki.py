"""The anomalous-dispersion terms f' and f'' of Pb, S and O at the K-alpha1
lines of Cu, Mo and Ag (the lines of the suite's anode table) from cctbx's
Sasaki tables, for the test that single-crystal X-ray intensities take the
terms of their own wavelength.

    /usr/bin/python3 tools/qd2k/sxtal_anomalous_sasaki.py > programs/qd2k/tests/data/sxtal_anomalous_sasaki.txt

Each line: anode, K-alpha1 wavelength (A), element, f', f''.
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from fixture_header import header  # noqa: E402

from cctbx.eltbx import sasaki  # noqa: E402

LINES = (("Cu", 1.54059), ("Mo", 0.70932), ("Ag", 0.55942))

print(header("tools/qd2k/sxtal_anomalous_sasaki.py", ["python3-cctbx"]))
for anode, wavelength in LINES:
    for element in ("Pb", "S", "O"):
        f = sasaki.table(element).at_angstrom(wavelength)
        print(f"{anode} {wavelength:.5f} {element} {f.fp():.4f} {f.fdp():.4f}")
