#!/usr/bin/python3
"""Writes refinement/setup/tests/data/pbso4_site_symmetry_cctbx.txt: for the
atoms of the PbSO4 example (examples/pbso4/pbso4.pcr) and the two inversion
centres of P n m a, the site multiplicity, the order of the site point group
and its point-group symbol, and the orbit, from cctbx's site_symmetry.

Line layout: label x y z | multiplicity order point-group | the orbit as
multiplicity triples, each reduced to [0, 1)

    /usr/bin/python3 tools/setup/make_site_symmetry_fixture.py
"""
import os
import sys

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, ".."))
sys.path.insert(0, os.path.join(here, "..", "qd2k"))
from fixture_header import header  # noqa: E402
from pbso4_model import read_model  # noqa: E402

from cctbx import crystal, sgtbx  # noqa: E402

OUT = "refinement/setup/tests/data/pbso4_site_symmetry_cctbx.txt"


def main():
    cell, atoms = read_model("examples/pbso4/pbso4.pcr")
    cs = crystal.symmetry(unit_cell=cell, space_group_symbol="P n m a")
    sites = [(label, xyz) for label, _, xyz, _ in atoms] + [("I1", [0.0, 0.0, 0.0]), ("I2", [0.0, 0.0, 0.5])]
    lines = [header("tools/setup/make_site_symmetry_fixture.py", ["python3-cctbx"])]
    for label, xyz in sites:
        ss = sgtbx.site_symmetry(cs.unit_cell(), cs.space_group(), xyz, min_distance_sym_equiv=0.01)
        orbit = sgtbx.sym_equiv_sites(ss).coordinates()
        pts = " ".join(f"{c % 1.0:.5f}" for p in orbit for c in p)
        lines.append(f"{label} {xyz[0]} {xyz[1]} {xyz[2]} {ss.multiplicity()} {len(ss.matrices())} "
                     f"{ss.point_group_type()} {pts}")
    with open(OUT, "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
