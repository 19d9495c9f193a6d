"""Electron-diffraction files of tilt series about a* and the Niggli cells of
their lattices, for the tests of the cell search.

Each series holds six zones [0 v w] of a lattice given by a primitive direct
basis: every zone's reciprocal net contains a*, which is its first basis
vector u1 (the tilt axis); u2 is the shortest net vector off the a* row and
the reference angle is the tilt of the net about a*. A noisy copy of each
file changes lengths by up to 0.3 % and angles by up to 0.2 degrees.

Writes programs/orbilat/cellsearch/tests/data/<name>.eld and
<name>_noisy.eld, and niggli_cells.txt with one line per lattice:
    name | numpy: a b c alpha beta gamma of the basis | spglib niggli_reduce | cctbx niggli_cell

Run with /usr/bin/python3 from the source root.
"""
import math
import os
import sys

import numpy as np
import spglib
from cctbx import uctbx

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from fixture_header import header  # noqa: E402

SCRIPT = "tools/orbilat/make_tilt_series.py"
OUT = "programs/orbilat/cellsearch/tests/data"
ZONES = [(0, 1, 0), (0, 0, 1), (0, 1, 1), (0, 1, -1), (0, 1, 2), (0, 2, 1)]


def basis_of(a, b, c, al, be, ga):
    """Rows a, b, c of a direct basis with a along x."""
    al, be, ga = (math.radians(t) for t in (al, be, ga))
    va = [a, 0.0, 0.0]
    vb = [b * math.cos(ga), b * math.sin(ga), 0.0]
    cx = c * math.cos(be)
    cy = c * (math.cos(al) - math.cos(be) * math.cos(ga)) / math.sin(ga)
    vc = [cx, cy, math.sqrt(c * c - cx * cx - cy * cy)]
    return np.array([va, vb, vc])


def angle_between(u, v):
    return math.degrees(math.acos(np.dot(u, v) / np.linalg.norm(u) / np.linalg.norm(v)))


def params_of(rows):
    a, b, c = (np.linalg.norm(r) for r in rows)
    return [a, b, c, angle_between(rows[1], rows[2]), angle_between(rows[0], rows[2]),
            angle_between(rows[0], rows[1])]


def fmt(values):
    return " ".join(f"{t:.5f}" for t in values)


LATTICES = {
    "monoclinic": basis_of(5.43, 7.12, 9.87, 90.0, 104.3, 90.0),
    # C-centred orthorhombic 5.2 8.9 7.4: its primitive basis (a-b)/2, (a+b)/2, c.
    "c_orthorhombic": np.array([[2.6, -4.45, 0.0], [2.6, 4.45, 0.0], [0.0, 0.0, 7.4]]),
    "triclinic": basis_of(6.1, 7.3, 8.2, 78.0, 83.0, 71.0),
}


def planes_of(direct, rng=None):
    """(m1, m2, angle, ref_angle, zone) of the zones; rng adds the noise."""
    recip = np.linalg.inv(direct).T  # rows a*, b*, c*
    x = recip[0] / np.linalg.norm(recip[0])
    y = np.cross([0.0, 0.0, 1.0], x) if abs(x[2]) < 0.9 else np.cross([1.0, 0.0, 0.0], x)
    y /= np.linalg.norm(y)
    z = np.cross(x, y)
    out = []
    for zone in ZONES:
        _, v, w = zone
        g = np.array([0, w, -v]) @ recip
        # The shortest g + n a*: u1 stays a*, the net is unchanged.
        n = round(-np.dot(g, recip[0]) / np.dot(recip[0], recip[0]))
        u2 = g + n * recip[0]
        m1, m2 = np.linalg.norm(recip[0]), np.linalg.norm(u2)
        angle = math.degrees(math.acos(np.dot(recip[0], u2) / m1 / m2))
        p = u2 - np.dot(u2, x) * x
        ref = math.degrees(math.atan2(np.dot(p, z), np.dot(p, y)))
        if rng is not None:
            m1 *= 1.0 + rng.uniform(-0.003, 0.003)
            m2 *= 1.0 + rng.uniform(-0.003, 0.003)
            angle += rng.uniform(-0.2, 0.2)
            ref += rng.uniform(-0.2, 0.2)
        out.append((m1, m2, angle, ref, zone))
    return out


def write_eld(path, planes):
    with open(path, "w") as f:
        f.write(header(SCRIPT, ["python3-numpy"]) + "\n")
        f.write("camera_constant 1.0\n")
        f.write("reciprocal_bases\n")
        for m1, m2, angle, ref, zone in planes:
            f.write(f"{m1:.6f} {m2:.6f} {angle:.4f} {ref:.4f} P ! zone [{zone[0]} {zone[1]} {zone[2]}]\n")
        f.write("end_reciprocal_bases\n")


def main():
    rng = np.random.default_rng(20261227)
    lines = [header(SCRIPT, ["python3-numpy", "python3-spglib", "python3-cctbx"])]
    lines.append("# name | basis a b c alpha beta gamma | spglib Niggli | cctbx Niggli")
    for name, direct in LATTICES.items():
        write_eld(os.path.join(OUT, name + ".eld"), planes_of(direct))
        write_eld(os.path.join(OUT, name + "_noisy.eld"), planes_of(direct, rng))
        cell = params_of(direct)
        red = spglib.niggli_reduce(direct)
        sp = params_of(red)
        cc = uctbx.unit_cell(cell).niggli_cell().parameters()
        lines.append(f"{name} | {fmt(cell)} | {fmt(sp)} | {fmt(cc)}")
    with open(os.path.join(OUT, "niggli_cells.txt"), "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
