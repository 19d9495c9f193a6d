#!/usr/bin/python3
"""Real molecules and their placement in crystals, for the molecule tests.

Writes to library/molecules/tests/data/:
  molecules.xyz   XYZ frames written by ase.io: the cimetidine molecule of
                  the objcryst-fox example Cimetidine.xml (its Cartesian
                  atoms), then molecules of ase's g2 collection.
  placement.txt   fractional positions of the cimetidine atoms placed in
                  crystals, from cctbx's fractionalisation:
                    cell a b c alpha beta gamma
                    place phi theta chi cx cy cz   (polar angles, degrees)
                    atom xf yf zf                  (one per atom, in order)
                  with xf = fractionalize(Rz(phi) Ry(theta) Rz(chi) xc) + c.
  weights.txt     name formula_weight (tiny_pse weights summed over the
                  atoms of each frame of molecules.xyz).
"""
import gzip
import math
import os
import sys
import xml.etree.ElementTree as ET

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, ".."))
from fixture_header import header  # noqa: E402

import ase  # noqa: E402
import ase.build  # noqa: E402
import ase.io  # noqa: E402
import numpy as np  # noqa: E402
from cctbx import uctbx  # noqa: E402
from cctbx.eltbx import tiny_pse  # noqa: E402

OUT = os.path.join(HERE, "..", "..", "library", "molecules", "tests", "data")
FOX = "/usr/share/doc/objcryst-fox/example/Cimetidine.xml.gz"
G2 = ["CH3CH2OH", "C6H6", "H2O", "CH3COOH", "C4H4NH", "trans-butane", "isobutane", "NH3"]

CELLS = [
    (10.3941, 18.8189, 6.82493, 90.0, 106.437, 90.0),  # the cimetidine crystal of the example
    (7.123, 9.871, 11.402, 78.35, 101.2, 95.66),
]
PLACEMENTS = [(0.0, 0.0, 0.0, 0.0, 0.0, 0.0), (30.0, 60.0, -45.0, 0.278092, 0.372372, 0.320246),
              (-121.5, 143.25, 17.75, 0.5, -0.25, 0.125)]


def cimetidine():
    root = ET.fromstring(gzip.open(FOX).read())
    mol = root.find(".//Molecule")
    names, symbols, xyz = [], [], []
    for a in mol.findall("Atom"):
        names.append(a.get("Name"))
        symbols.append(a.get("ScattPow"))
        xyz.append([float(a.get(k)) for k in ("x", "y", "z")])
    m = ase.Atoms(symbols=symbols, positions=xyz)
    m.info["name"] = "Cimetidine"
    return m


def rz(u):
    c, s = math.cos(math.radians(u)), math.sin(math.radians(u))
    return np.array([[c, -s, 0], [s, c, 0], [0, 0, 1]])


def ry(u):
    c, s = math.cos(math.radians(u)), math.sin(math.radians(u))
    return np.array([[c, 0, s], [0, 1, 0], [-s, 0, c]])


def main():
    frames = [cimetidine()]
    for name in G2:
        m = ase.build.molecule(name)
        m.info["name"] = name
        frames.append(m)

    path = os.path.join(OUT, "molecules.xyz")
    ase.io.write(path, frames, format="xyz")
    with open(path) as f:
        body = f.read()
    with open(path, "w") as f:
        f.write(header("tools/molecules/make_fixtures.py", ["python3-ase", "objcryst-fox"]) + "\n" + body)

    with open(os.path.join(OUT, "placement.txt"), "w") as f:
        print(header("tools/molecules/make_fixtures.py", ["python3-cctbx"]), file=f)
        xc = frames[0].get_positions()
        for cell in CELLS:
            uc = uctbx.unit_cell(cell)
            print("cell " + " ".join(f"{v:.6f}" for v in cell), file=f)
            for phi, theta, chi, *centre in PLACEMENTS:
                m = rz(phi) @ ry(theta) @ rz(chi)
                print("place " + " ".join(f"{v:.6f}" for v in (phi, theta, chi, *centre)), file=f)
                for x in xc:
                    xf = np.array(uc.fractionalize(tuple(m @ x))) + np.array(centre)
                    print("atom " + " ".join(f"{v:.8f}" for v in xf), file=f)

    with open(os.path.join(OUT, "weights.txt"), "w") as f:
        print(header("tools/molecules/make_fixtures.py", ["python3-cctbx"]), file=f)
        for m in frames:
            w = sum(tiny_pse.table(s).weight() for s in m.get_chemical_symbols())
            print(f"{m.info['name']} {w:.6f}", file=f)


if __name__ == "__main__":
    main()
