#!/usr/bin/python3
"""Writes the moment constraints of magnetic sites for the control-file tests.

For each magnetic space group (BNS number) it lists every operator with its
time reversal and, for each Wyckoff position of the group, one site and the
form of the moment allowed there, both taken from pymatgen's magnetic-group
tables. Run once; the output is committed as
refinement/pcr_reader/tests/data/moment_constraints.txt.
"""
import os
import re
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from fixture_header import header  # noqa: E402

import pymatgen.core  # noqa: F401  (loads the package in the right order)
from pymatgen.symmetry.maggroups import MagneticSpaceGroup

GROUPS = [(15, 90), (123, 345), (62, 448), (191, 240)]
X, Y, Z = 0.13, 0.27, 0.41


def site_value(expr):
    expr = re.sub(r"(\d)([xyz])", r"\1*\2", expr)
    return eval(expr, {}, {"x": X, "y": Y, "z": Z}) % 1.0


def moment_form(text):
    out = []
    for t in text.split(","):
        t = t.strip()
        if t == "0":
            out.append("0")
            continue
        m = re.fullmatch(r"([+-]?)(\d*)(m[xyz])", t)
        if not m:
            raise ValueError("moment term " + t)
        f = int(m.group(2)) if m.group(2) else 1
        out.append(("-" if m.group(1) == "-" else "") + str(f) + m.group(3))
    return ",".join(out)


def main():
    print(header("tools/magnetic/moment_constraints_oracle.py", ["python3-pymatgen"]))
    print("# group: BNS number; op: operator text with its time reversal;")
    print("# site: position and the allowed moment (factor and component, 0 when fixed at zero)")
    for number in GROUPS:
        g = MagneticSpaceGroup(list(number))
        print("group %d.%d" % number)
        for op in g.symmetry_ops:
            print("op " + op.as_xyzt_string().replace(" ", ""))
        text = g.data_str()
        key = "Wyckoff Positions (BNS):" if "Wyckoff Positions (BNS):" in text else "Wyckoff Positions:"
        block = text.split(key)[1].split("Operators (OG)")[0]
        for line in block.splitlines():
            m = re.match(r"^(\d+[a-zA-Z])\s+\(([^;]*);([^)]*)\)", line)
            if not m:
                continue
            pos = ",".join("%.6f" % site_value(e) for e in m.group(2).split(","))
            print("site %s %s %s" % (m.group(1), pos, moment_form(m.group(3))))
    return 0


if __name__ == "__main__":
    sys.exit(main())
