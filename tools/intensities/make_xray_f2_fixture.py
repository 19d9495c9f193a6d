#!/usr/bin/python3
"""Single-crystal F^2 of an acentric X-ray structure for
refinement/intensities/tests/data/xray_p212121_f2.txt: |F(h)|^2 and
|F(-h)|^2 apart (Bijvoet pairs differ through f''), from python3-cctbx, for
the crystal kernel reached through the structure factor by phase kind.

The structure scatters with the suite's own tables (X-ray coefficients and
f', f'' at Cu K-alpha), read as tools/structure_factors/make_sf_fixtures.py
reads them, so only the sums are compared. Occupancies are those of the
control file (occupancy x multiplicity / general multiplicity; all atoms
here are in general positions, so 1).

Layout: "atom label species x y z biso occ", then "refl h k l s2 F2" for
every reflection of the set and its Friedel mate.

Run once from the repository root:
    /usr/bin/python3 tools/intensities/make_xray_f2_fixture.py
"""
import os
import sys

from cctbx import adptbx, crystal, miller, xray
from cctbx.array_family import flex
from cctbx.eltbx import xray_scattering

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, ".."))
sys.path.insert(0, os.path.join(HERE, "..", "structure_factors"))
from fixture_header import header  # noqa: E402
from make_sf_fixtures import ANOM, CU_COLUMN, XRAY  # noqa: E402

SCRIPT = "tools/intensities/make_xray_f2_fixture.py"
OUT = os.path.join(HERE, "..", "..", "refinement", "intensities", "tests", "data", "xray_p212121_f2.txt")
SYMBOL = "P 21 21 21"
CELL = (7.21, 8.93, 11.37, 90, 90, 90)
ATOMS = [("S1", "S", 0.1234, 0.3141, 0.0712, 1.8), ("Cl1", "CL", 0.4021, 0.1187, 0.2953, 2.4),
         ("O1", "O", 0.2810, 0.4402, 0.1523, 2.9), ("N1", "N", 0.7105, 0.2290, 0.4311, 2.2),
         ("C1", "C", 0.5512, 0.6021, 0.3390, 2.6), ("C2", "C", 0.9133, 0.8870, 0.0641, 3.1)]
STOL_MAX = 0.55


def main():
    cs = crystal.symmetry(unit_cell=CELL, space_group_symbol=SYMBOL)
    registry, scatterers, lines = {}, [], []
    for label, species, x, y, z, biso in ATOMS:
        zn, a, b, c = XRAY[species.lower()]
        fp, fdp = ANOM[zn - 1]
        registry["T" + label] = xray_scattering.gaussian(a, b, c)
        sc = xray.scatterer(label=label, site=(x, y, z), u=adptbx.b_as_u(biso), occupancy=1.0,
                            scattering_type="T" + label)
        sc.fp, sc.fdp = fp[CU_COLUMN], fdp[CU_COLUMN]
        scatterers.append(sc)
        lines.append(f"atom {label} {species} {x} {y} {z} {biso} 1")
    xs = xray.structure(crystal_symmetry=cs, scatterers=flex.xray_scatterer(scatterers))
    xs.scattering_type_registry(custom_dict=registry)
    ms = miller.build_set(cs, anomalous_flag=True, d_min=1.0 / (2.0 * STOL_MAX))
    fc = ms.structure_factors_from_scatterers(xs, algorithm="direct").f_calc()
    with open(OUT, "w") as fh:
        fh.write(header(SCRIPT, ["python3-cctbx"]) + "\n")
        fh.write(f"# {SYMBOL} | {' '.join(str(v) for v in CELL)}\n")
        fh.write("\n".join(lines) + "\n")
        for h, d, f in zip(fc.indices(), fc.d_spacings().data(), fc.data()):
            fh.write("refl %d %d %d %.10g %.10g\n" % (h + (1.0 / (4.0 * d * d), abs(f) ** 2)))


if __name__ == "__main__":
    main()
