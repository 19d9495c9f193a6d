#!/usr/bin/python3
"""The orbits of the five PbSO4 sites under Pnma (a = 8.482, b = 5.398,
c = 6.959) from python3-cctbx, for the annealing's orbit lines
(refinement/global_search/tests/anneal_files_test.cpp): one line per
distinct image, the atom's label and x, y, z reduced into [0, 1).

    /usr/bin/python3 tools/global_search/make_pbso4_orbit_fixture.py \\
        > refinement/global_search/tests/data/pbso4_orbits.txt
"""
import os
import sys

from cctbx import crystal, sgtbx

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from fixture_header import header  # noqa: E402

SITES = (("Pb", 0.1879, 0.25, 0.1671), ("S", 0.0653, 0.25, 0.6843), ("O1", 0.9081, 0.25, 0.5954),
         ("O2", 0.1935, 0.25, 0.5432), ("O3", 0.0811, 0.0272, 0.8086))


def main():
    print(header("tools/global_search/make_pbso4_orbit_fixture.py", ["python3-cctbx"]))
    symmetry = crystal.symmetry(unit_cell=(8.482, 5.398, 6.959, 90, 90, 90), space_group_symbol="P n m a")
    settings = symmetry.special_position_settings()
    for label, x, y, z in SITES:
        site_symmetry = settings.site_symmetry((x, y, z))
        for p in sgtbx.sym_equiv_sites(site_symmetry).coordinates():
            print("%-4s %.8f %.8f %.8f" % ((label,) + tuple(v % 1.0 for v in p)))


if __name__ == "__main__":
    main()
