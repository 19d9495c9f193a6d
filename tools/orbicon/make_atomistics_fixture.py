"""Structures for the tests of the calculator's atomistics menu.

Copies six CIFs that python3-pyobjcryst ships (its test data, entries of the
Crystallography Open Database) into programs/orbicon/tests/data/, writes
two VDF files with ionic charges made from two of them, and writes
programs/orbicon/tests/data/atomistics.txt:
    SITES <cif file>
        <label> <multiplicity>        cctbx's site_symmetry multiplicity
    DIPOLE <vdf file>
        <mu> <P> <angle a> <angle b> <angle c>
The dipole is numpy's sum of q r over the points of one unit cell: every
orbit point (cctbx's expand_to_p1) with its images on the upper faces,
edges and corners when it lies on a lower one, each carrying q/2, q/4 or
q/8 (the point-charge cell with its boundary atoms shared); mu in
electron.Angstrom, P = 16.021765 mu / V in C/m^2, and the angles in
degrees between the Cartesian dipole (cctbx's orthogonalization) and the
cell axes.

Run with /usr/bin/python3 from the source root.
"""
import itertools
import os
import shutil
import sys

import iotbx.cif
import numpy as np

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from fixture_header import header, package_version  # noqa: E402

SRC = "/usr/lib/python3/dist-packages/pyobjcryst/tests/testdata"
DATA = "programs/orbicon/tests/data"
CIFS = ["BaTiO3", "NaCl", "CaF2_fluorite", "TiO2_rutile", "ZnS_wurtzite", "CaTiO3"]
# VDF name, CIF, charge by element.
CHARGED = [("BaTiO3_ionic.vdf", "BaTiO3", {"Ba": 2.0, "Ti": 4.0, "O": -2.0}),
           ("NaCl_ionic.vdf", "NaCl", {"Na": 1.0, "Cl": -1.0})]


def structure(name):
    return list(iotbx.cif.reader(file_path=os.path.join(DATA, name + ".cif")).build_crystal_structures().values())[0]


def cell_points(site):
    """The point, and its images when it lies on lower faces, with the share."""
    zero = [abs(c) < 1e-5 for c in site]
    shifts = [d for d in itertools.product(*[(0, 1) if z else (0,) for z in zero])]
    return [(np.array(site) + np.array(s), 1.0 / len(shifts)) for s in shifts]


def main():
    for name in CIFS:
        shutil.copyfile(os.path.join(SRC, name + ".cif"), os.path.join(DATA, name + ".cif"))
    with open(os.path.join(DATA, "cif_source.txt"), "w") as f:
        f.write(header("tools/orbicon/make_atomistics_fixture.py", [], source="as copies") + "\n")
        f.write(f"The files {', '.join(n + '.cif' for n in CIFS)} are copied unchanged from\n"
                f"{SRC} of python3-pyobjcryst {package_version('python3-pyobjcryst')};\n"
                "they are entries of the Crystallography Open Database (see the header of each).\n")
    lines = [header("tools/orbicon/make_atomistics_fixture.py", ["python3-cctbx", "python3-numpy"])]
    for name in CIFS:
        xs = structure(name)
        lines.append(f"SITES {name}.cif")
        table = xs.site_symmetry_table()
        for i, s in enumerate(xs.scatterers()):
            lines.append(f"{s.label} {table.get(i).multiplicity()}")
    for vdf, name, charges in CHARGED:
        xs = structure(name)
        uc = xs.unit_cell()
        p = uc.parameters()
        text = ["Title  " + name + " with ionic charges", f"Cell   {' '.join(f'{v:.5f}' for v in p)}",
                f"SpGR  {xs.space_group_info().type().lookup_symbol()}"]
        for s in xs.scatterers():
            el = s.element_symbol()
            text.append(f"Atom {s.label:6s} {el:4s} {s.site[0]:.5f} {s.site[1]:.5f} {s.site[2]:.5f} 0.5 1.0 0.0 "
                        f"{charges[el]:.1f}")
        with open(os.path.join(DATA, vdf), "w") as f:
            f.write("! " + header("tools/orbicon/make_atomistics_fixture.py", ["python3-cctbx"], comment="!")[2:]
                    + "\n" + "\n".join(text) + "\n")
        p1 = xs.expand_to_p1()
        dip = np.zeros(3)
        for s in p1.scatterers():
            q = charges[s.element_symbol()]
            for r, share in cell_points([c % 1.0 for c in s.site]):
                dip += q * share * r
        cart = np.array(uc.orthogonalize(tuple(dip)))
        mu = float(np.linalg.norm(cart))
        axes = [np.array(uc.orthogonalize(e)) for e in ((1, 0, 0), (0, 1, 0), (0, 0, 1))]
        angles = [float(np.degrees(np.arccos(np.clip(cart @ a / np.linalg.norm(a) / mu, -1, 1)))) if mu > 1e-5
                  else 0.0 for a in axes]
        lines.append(f"DIPOLE {vdf}")
        lines.append(f"{mu:.6f} {16.021765 * mu / uc.volume():.6f} " + " ".join(f"{a:.4f}" for a in angles))
    with open(os.path.join(DATA, "atomistics.txt"), "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
