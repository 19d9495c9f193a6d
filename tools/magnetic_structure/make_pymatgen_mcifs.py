#!/usr/bin/env python3
"""Magnetic CIF files written by pymatgen, and what pymatgen reads from them.

For a set of magnetic structures (collinear and non-collinear, cubic,
hexagonal, monoclinic and triclinic cells, magnetic and non-magnetic sites)
pymatgen's CifWriter writes a magnetic CIF (the structure in P1, every site
listed, moments along the crystal axes); each file is committed with a first
comment line naming this script. pymatgen's CifParser then reads each file
back, and the sites it finds with their moments, turned into components
along the crystal axes, go to pymatgen_expected.txt:

    file <name> <number of sites>
    <label> <x> <y> <z> <mx> <my> <mz>      (one line a site, in file order)

Run with /usr/bin/python3 from the repository root.
"""
import os
import sys
import warnings

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from fixture_header import header  # noqa: E402

from pymatgen.core import Lattice, Structure  # noqa: E402
from pymatgen.electronic_structure.core import Magmom  # noqa: E402
from pymatgen.io.cif import CifParser, CifWriter  # noqa: E402

SCRIPT = "tools/magnetic_structure/make_pymatgen_mcifs.py"
OUT = "library/magnetic_structure/tests/data"


def structures():
    """name -> Structure with Cartesian magnetic moments."""
    s = {}
    # Rock-salt antiferromagnet, moments along c.
    s["mno"] = Structure(Lattice.cubic(4.445), ["Mn", "Mn", "O", "O"],
                         [[0, 0, 0], [0.5, 0.5, 0.5], [0.5, 0, 0], [0, 0.5, 0.5]],
                         site_properties={"magmom": [[0, 0, 4.6], [0, 0, -4.6], [0, 0, 0], [0, 0, 0]]})
    # Triangular 120-degree order in a hexagonal cell.
    s["triangular"] = Structure(Lattice.hexagonal(5.2, 7.1), ["Mn", "Mn", "Mn", "Ge"],
                                [[0, 0, 0], [0.5, 0, 0], [0, 0.5, 0], [1 / 3, 2 / 3, 0.25]],
                                site_properties={"magmom": [[2.0, 0, 0], [-1.0, 1.7320508, 0],
                                                            [-1.0, -1.7320508, 0], [0, 0, 0]]})
    # A monoclinic ferromagnet with a moment off the axes.
    s["monoclinic"] = Structure(Lattice.monoclinic(5.1, 6.2, 7.3, 104.5), ["Fe", "Fe", "O"],
                                [[0.1, 0.2, 0.3], [0.9, 0.7, 0.8], [0.25, 0.5, 0.0]],
                                site_properties={"magmom": [[1.2, -0.8, 2.1], [1.2, -0.8, 2.1], [0, 0, 0]]})
    # A triclinic cell with a canted pair of rare-earth moments.
    s["triclinic"] = Structure(Lattice.from_parameters(6.0, 6.5, 7.0, 80.0, 95.0, 110.0), ["Ho", "Ho", "Co"],
                               [[0.0, 0.0, 0.0], [0.5, 0.5, 0.5], [0.25, 0.75, 0.1]],
                               site_properties={"magmom": [[3.0, 4.0, 1.0], [-3.0, -4.0, 1.0], [0.5, 0.0, -0.5]]})
    return s


def main():
    expected = [header(SCRIPT, ["python3-pymatgen"])]
    for name, st in structures().items():
        path = os.path.join(OUT, f"pymatgen_{name}.mcif")
        text = str(CifWriter(st, write_magmoms=True))
        with open(path, "w") as f:
            f.write(header(SCRIPT, ["python3-pymatgen"]) + "\n" + text)
        with warnings.catch_warnings():
            warnings.simplefilter("ignore")
            read = CifParser(path).get_structures(primitive=False)[0]
        labels = [ln.split()[1] for ln in text.splitlines()
                  if len(ln.split()) == 7 and ln.split()[0] in {"Mn", "O", "Ge", "Fe", "Ho", "Co"}]
        expected.append(f"file pymatgen_{name}.mcif {len(read)}")
        for label, site in zip(labels, read):
            m = Magmom(site.properties["magmom"]).get_moment_relative_to_crystal_axes(read.lattice)
            x = site.frac_coords
            expected.append(f"{label} {x[0]:.8f} {x[1]:.8f} {x[2]:.8f} {m[0]:.8f} {m[1]:.8f} {m[2]:.8f}")
    with open(os.path.join(OUT, "pymatgen_expected.txt"), "w") as f:
        f.write("\n".join(expected) + "\n")


if __name__ == "__main__":
    main()
