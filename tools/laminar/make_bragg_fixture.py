"""Bragg positions of an average cell and space group from python3-cctbx,
for the profile files of the stacking-fault program's refinements.

    /usr/bin/python3 tools/laminar/make_bragg_fixture.py \
        > programs/laminar/tests/data/average_bragg.txt

For each case (cell, space group, wavelength 1.5406 angstrom, the pattern's
last 2theta) the reflections that the profile file lists: the unique
reflections of the group's Laue class without the systematic absences, with
sin(theta)/lambda up to sin(last 2theta / 2 + 1 degree) / lambda, as
"refl h k l 2theta", sorted by 2theta.

Lines: "case a b c alpha beta gamma | symbol | last 2theta", then its
"refl" lines."""
import math
import os
import sys

from cctbx import crystal, miller

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from fixture_header import header  # noqa: E402

WAVELENGTH = 1.5406
CASES = [
    ((3.811, 3.811, 6.234, 90.0, 90.0, 120.0), "P 63 m c", 100.0),
    ((5.41, 5.41, 5.41, 90.0, 90.0, 90.0), "F -4 3 m", 120.0),
]


def main():
    print(header("tools/laminar/make_bragg_fixture.py", ["python3-cctbx"]))
    for cell, symbol, last in CASES:
        s_max = math.sin(math.radians(last / 2.0 + 1.0)) / WAVELENGTH
        cs = crystal.symmetry(unit_cell=cell, space_group_symbol=symbol)
        ms = miller.build_set(cs, anomalous_flag=False, d_min=1.0 / (2.0 * s_max) * 1.000001)
        ms = ms.remove_systematic_absences()
        rows = sorted((t, hkl) for hkl, t in zip(ms.indices(), ms.two_theta(WAVELENGTH, deg=True).data()))
        print("case " + " ".join(repr(v) for v in cell) + f" | {symbol} | {last!r}")
        for t, (h, k, l) in rows:
            print(f"refl {h} {k} {l} {t!r}")


if __name__ == "__main__":
    main()
