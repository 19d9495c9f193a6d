#!/usr/bin/env python3
"""The magnetic CIF snapshots that the library writes, read by gemmi and by
pymatgen.

Reads library/magnetic_structure/tests/data/written_*.mcif (their first line,
the snapshot note, is skipped). gemmi parses each as CIF (a syntax error
stops the script) and gives the labels of its site loop; pymatgen builds the
magnetic group from the BNS number or symbol of the file (it does not read
the operator loop that the library writes) and expands the sites of the
magnetic cell with their moments. Writes
library/magnetic_structure/tests/data/written_oracles.txt:

    gemmi <file> <label> ...                 the site labels gemmi finds
    pymatgen <file> <number of sites>
    <x> <y> <z> <mx> <my> <mz>               every site, moments along the crystal axes

Run with /usr/bin/python3 from the repository root.
"""
import glob
import os
import sys
import warnings

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from fixture_header import header  # noqa: E402

import gemmi  # noqa: E402
from pymatgen.electronic_structure.core import Magmom  # noqa: E402
from pymatgen.io.cif import CifParser  # noqa: E402

SCRIPT = "tools/magnetic_structure/check_written_mcifs.py"
DATA = "library/magnetic_structure/tests/data"


def main():
    out = [header(SCRIPT, ["python3-gemmi", "python3-pymatgen"])]
    for path in sorted(glob.glob(os.path.join(DATA, "written_*.mcif"))):
        name = os.path.basename(path)
        with open(path) as f:
            text = f.read().split("\n", 1)[1]
        doc = gemmi.cif.read_string(text)
        labels = list(doc.sole_block().find_values("_atom_site_label"))
        out.append(" ".join(["gemmi", name] + labels))
        # This pymatgen fails on an identity transformation to the standard
        # setting (it leaves its group unset); without the item it means the
        # same to it.
        for_pymatgen = text.replace("_magnetic_space_group.transform_to_standard_Pp_abc  'a,b,c;0,0,0'\n", "")
        with warnings.catch_warnings():
            warnings.simplefilter("ignore")
            st = CifParser.from_string(for_pymatgen).get_structures(primitive=False)[0]
        out.append(f"pymatgen {name} {len(st)}")
        for site in st:
            x = [v % 1.0 for v in site.frac_coords]
            m = Magmom(site.properties["magmom"]).get_moment_relative_to_crystal_axes(st.lattice)
            out.append(" ".join(f"{v:.6f}" for v in list(x) + list(m)))
    with open(os.path.join(DATA, "written_oracles.txt"), "w") as f:
        f.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
