#!/usr/bin/python3
"""Fixture of the magnetic-group lookups of Sigilor and Gyranto: for each of
the 1651 magnetic space groups (spglib's UNI numbers, in BNS order), its
Litvin (OG serial) number and its BNS and OG numbers from spglib's
get_magnetic_spacegroup_type, and its type, BNS and OG symbols and, for
type 4, its OG-BNS transformation from pymatgen's MagneticSpaceGroup.

    /usr/bin/python3 tools/sigilor/make_fixtures.py
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))
from fixture_header import header  # noqa: E402

import pymatgen.core  # noqa: E402,F401  (loads maggroups without a circular import)
import spglib  # noqa: E402
from pymatgen.symmetry.maggroups import MagneticSpaceGroup  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(HERE))
OUT = os.path.join(ROOT, "programs/sigilor/menu/tests/data/magnetic_groups.txt")

with open(OUT, "w") as f:
    f.write(header("tools/sigilor/make_fixtures.py", ["python3-spglib", "python3-pymatgen"]) + "\n")
    f.write("# uni | litvin | BNS number | OG number | type | BNS symbol | OG symbol | OG-BNS transformation\n")
    for uni in range(1, 1652):
        t = spglib.get_magnetic_spacegroup_type(uni)
        family, serial = (int(x) for x in t["bns_number"].split("."))
        d = MagneticSpaceGroup([family, serial])._data
        assert d["magtype"] == t["type"]
        f.write(" | ".join(str(x) for x in (uni, t["litvin_number"], t["bns_number"], t["og_number"], t["type"],
                                             d["bns_label"], d["og_label"], d["og_bns_transform"] or "-")) + "\n")
