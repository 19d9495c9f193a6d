#!/usr/bin/python3
"""The atoms of Simugram's SrTiO3 template written as a CIF by gemmi.

The template's cell (3.9 A, P m -3 m) and atoms (Sr at 1/2 1/2 1/2, Ti at
0 0 0, O at 1/2 0 0, B 0.44, 0.34 and 0.53) as a gemmi SmallStructure with
occupancy 1 and U_iso = B / 8 pi^2, written with make_cif_block, to
programs/simugram/model/tests/data/srtio3_template_gemmi.cif.

Run with /usr/bin/python3 from the repository root.
"""
import math
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from fixture_header import header  # noqa: E402

import gemmi  # noqa: E402

OUT = "programs/simugram/model/tests/data/srtio3_template_gemmi.cif"


def main():
    ss = gemmi.SmallStructure()
    ss.name = "srtio3_template"
    ss.cell = gemmi.UnitCell(3.9, 3.9, 3.9, 90, 90, 90)
    ss.spacegroup_hm = "P m -3 m"
    for label, xyz, b in (("Sr", (0.5, 0.5, 0.5), 0.44), ("Ti", (0.0, 0.0, 0.0), 0.34), ("O", (0.5, 0.0, 0.0), 0.53)):
        site = gemmi.SmallStructure.Site()
        site.label = label
        site.type_symbol = label
        site.element = gemmi.Element(label)
        site.fract = gemmi.Fractional(*xyz)
        site.occ = 1.0
        site.u_iso = b / (8 * math.pi ** 2)
        ss.add_site(site)
    doc = gemmi.cif.Document()
    doc.add_copied_block(ss.make_cif_block())
    text = doc.as_string()
    with open(OUT, "w") as f:
        f.write(header("tools/simugram/make_template_cif.py", ["python3-gemmi"]) + "\n" + text)


if __name__ == "__main__":
    main()
