#!/usr/bin/python3
"""Writes library/scattering_tables/tests/data/xray_ff_cctbx.txt: for every
key of the X-ray form-factor table that python3-cctbx's it1992 knows (all but
"o-2", which the library keeps with its own two-term curve, and "ze"), the
form factor at s = sin(theta)/lambda = 0, 0.3, 0.7 and 1.5 as cctbx
evaluates it.

Run once from the repository root:
    /usr/bin/python3 tools/scattering_tables/make_xray_ff_fixture.py
"""
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(__file__))
import make_xray_ff_table as table  # noqa: E402
from cctbx.eltbx import xray_scattering  # noqa: E402

OUT = "library/scattering_tables/tests/data/xray_ff_cctbx.txt"
S_VALUES = (0.0, 0.3, 0.7, 1.5)


def main():
    version = subprocess.run(["dpkg-query", "-W", "-f=${Version}", "python3-cctbx"],
                             capture_output=True, text=True).stdout
    os.makedirs(os.path.dirname(OUT), exist_ok=True)
    with open(OUT, "w") as f:
        f.write("# tools/scattering_tables/make_xray_ff_fixture.py, python3-cctbx %s it1992: key f(0) f(0.3) f(0.7) f(1.5)\n" % version)
        for key in table.KEYS:
            if key in ("o-2", "ze"):
                continue
            g = xray_scattering.it1992(table.cctbx_label(key), True).fetch()
            f.write("%s %s\n" % (key, " ".join("%.9g" % g.at_stol(s) for s in S_VALUES)))


if __name__ == "__main__":
    main()
