#!/usr/bin/python3
"""Reads SHELX instruction files written by the SHELX writer with
python3-cctbx (iotbx.shelx through cctbx.xray.structure.from_shelx) and
prints what it finds, for the writer tests to compare with the structure
that was written (the tests skip themselves when cctbx is absent).

Per file: "file NAME"; "cell a b c alpha beta gamma"; "group NUMBER ORDER"
(the space-group number and the order of the group, centring included);
one "atom LABEL x y z occupancy ELEMENT" per scatterer.

Usage: /usr/bin/python3 tools/structure_io/check_written_shelx.py FILE...
"""
import sys

import cctbx.xray

for name in sys.argv[1:]:
    print("file " + name)
    with open(name) as f:
        xs = cctbx.xray.structure.from_shelx(file=f)
    print("cell %.6f %.6f %.6f %.6f %.6f %.6f" % xs.unit_cell().parameters())
    sg = xs.space_group()
    print("group %d %d" % (xs.space_group_info().type().number(), sg.order_z()))
    for sc in xs.scatterers():
        print("atom %s %.6f %.6f %.6f %.6f %s" % (sc.label, sc.site[0], sc.site[1], sc.site[2], sc.occupancy,
                                                  sc.scattering_type))
