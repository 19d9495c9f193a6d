#!/usr/bin/python3
"""Decompositions of the magnetic and mechanical representations of sites,
from GAP's characters (tools/modalis/make_fixtures.py) and gemmi's
operators, summed with numpy.

For a few (group, k) pairs of the irreps fixture and three positions each,
the orbit of the position under G_k (points equal up to a lattice vector,
centring included), the permutation character with the phases
exp(-2 pi i k.d) of the returning vectors d, the vector character (times
det R for axial vectors) and the multiplicity of every GAP irrep of the
case. Each case lists its operators (rotation, translation in twenty-fourths)
and, per irrep, its multiplicity in each site of the case and its characters.

    /usr/bin/python3 tools/modalis/make_site_fixture.py
writes programs/modalis/analysis/tests/data/site_decompositions.txt.
"""
import os
import sys
from fractions import Fraction as F

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))
sys.path.insert(0, HERE)
from fixture_header import header  # noqa: E402
import make_fixtures as mf  # noqa: E402
import gemmi  # noqa: E402

OUT = os.path.join(HERE, "..", "..", "programs", "modalis", "analysis", "tests", "data", "site_decompositions.txt")
POSITIONS = [(F(0), F(0), F(0)), (F(1, 4), F(1, 4), F(1, 4)), (F(11, 100), F(23, 100), F(37, 100))]
CASE_NUMBERS = [4, 10, 12, 17, 19, 21, 30, 34, 36, 41, 45, 46]


def det(r):
    return (r[0][0] * (r[1][1] * r[2][2] - r[1][2] * r[2][1]) - r[0][1] * (r[1][0] * r[2][2] - r[1][2] * r[2][0])
            + r[0][2] * (r[1][0] * r[2][1] - r[1][1] * r[2][0]))


def main():
    lines = [header("tools/modalis/make_site_fixture.py", ["gap-core", "python3-gemmi", "python3-numpy"])]
    lines.append("# case <symbol>|<k>; op <R, 9 integers> <t, 3 twenty-fourths>; site <x y z> <axial 1, polar 0>"
                 " <atoms of the G_k orbit>;")
    lines.append("# irrep <dim> <its multiplicity in each site of the case> <characters at the operators, re im>")
    for ci in CASE_NUMBERS:
        symbol, name, k = mf.CASES[ci]
        order, ops, kept = mf.case(symbol, name, k)
        sg = gemmi.find_spacegroup_by_name(name)
        kf = [F(x) for x in k]
        lines.append("case %s|%s" % (symbol, " ".join("%.7f" % float(v) for v in k)))
        for R, tau in ops:
            lines.append("op " + " ".join(str(int(R[i][j])) for i in range(3) for j in range(3)) + "  " +
                         " ".join(str(int(v * 24)) for v in tau))
        multiplicities = []
        for pi, x in enumerate(POSITIONS):
            axial = (ci + pi) % 2 == 0
            orbit = [list(x)]
            for R, tau in ops:
                y = [sum(R[i][j] * x[j] for j in range(3)) + tau[i] for i in range(3)]
                if not any(mf.is_lattice([y[i] - o[i] for i in range(3)], sg) for o in orbit):
                    orbit.append(y)
            chi = []
            for R, tau in ops:
                perm = 0
                for o in orbit:
                    y = [sum(R[i][j] * o[j] for j in range(3)) + tau[i] for i in range(3)]
                    d = [o[i] - y[i] for i in range(3)]
                    if mf.is_lattice(d, sg):
                        perm += np.exp(-2j * np.pi * float(sum(kf[i] * d[i] for i in range(3))))
                tr = float(R[0][0] + R[1][1] + R[2][2])
                vec = tr * (float(det(R)) if axial else 1.0)
                chi.append(vec * perm)
            chi = np.array(chi)
            ns = []
            for dim, vals in kept:
                n = np.sum(chi * np.conj(np.array(vals))) / order
                assert abs(n.imag) < 1e-6 and abs(n.real - round(n.real)) < 1e-6, (symbol, k, x, n)
                ns.append(int(round(n.real)))
            assert sum(n * d for n, (d, _) in zip(ns, kept)) == 3 * len(orbit)
            lines.append("site %s %d %d" % (" ".join("%.6f" % float(v) for v in x), 1 if axial else 0, len(orbit)))
            multiplicities.append(ns)
        for i, (dim, vals) in enumerate(kept):
            lines.append("irrep %d %s %s" % (dim, " ".join(str(m[i]) for m in multiplicities),
                                             " ".join("%.6f %.6f" % (v.real, v.imag) for v in vals)))
    with open(OUT, "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
