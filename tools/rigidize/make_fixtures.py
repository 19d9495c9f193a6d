#!/usr/bin/python3
"""Rigidize's test molecules from the CIFs that python3-pyobjcryst ships: per
structure a VDF file with its cell, the asymmetric unit as one molecule in
fractional coordinates and a frame on three of its atoms, and the expected
results computed with python3-numpy from the frame's definition: the frame
matrix E (columns x, y, z; z along P1 - P3, y normal to the plane of the
points, x = y cross z) and every atom's internal Cartesian coordinates
E^T M (x - P3), M the cell's fractional-to-Cartesian matrix (x along a, y in
the ab plane).

    /usr/bin/python3 tools/rigidize/make_fixtures.py
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from fixture_header import header  # noqa: E402

import gemmi  # noqa: E402
import numpy as np  # noqa: E402

DATA = os.path.join(os.path.dirname(os.path.abspath(__file__)), "../../programs/rigidize/tests/data")
# Structure, then the atoms (1-based) of P1, P2 and P3.
JOBS = [("caffeine", (2, 3, 1)), ("paracetamol", (2, 3, 1))]


def orth(c):
    a, b, cc = c.a, c.b, c.c
    al, be, ga = np.radians([c.alpha, c.beta, c.gamma])
    v = a * b * cc * np.sqrt(1 - np.cos(al) ** 2 - np.cos(be) ** 2 - np.cos(ga) ** 2 + 2 * np.cos(al) * np.cos(be) * np.cos(ga))
    return np.array([[a, b * np.cos(ga), cc * np.cos(be)],
                     [0, b * np.sin(ga), cc * (np.cos(al) - np.cos(be) * np.cos(ga)) / np.sin(ga)],
                     [0, 0, v / (a * b * np.sin(ga))]])


def main():
    for name, (i1, i2, i3) in JOBS:
        st = gemmi.read_small_structure(os.path.join(DATA, name + ".cif"))
        c = st.cell
        sites = st.sites
        x = np.array([[s.fract.x, s.fract.y, s.fract.z] for s in sites])
        p1, p2, p3 = x[i1 - 1], x[i2 - 1], x[i3 - 1]
        m = orth(c)
        u, v = m @ (p1 - p3), m @ (p2 - p3)
        z = u / np.linalg.norm(u)
        y = np.cross(z, v)
        y /= np.linalg.norm(y)
        xa = np.cross(y, z)
        e = np.column_stack([xa, y, z])
        with open(os.path.join(DATA, name + ".vdf"), "w") as f:
            f.write(f"! {header('tools/rigidize/make_fixtures.py', ['python3-gemmi'])[2:]}\n")
            f.write(f"TITLE {name} as one molecule\n")
            f.write(f"CELL {c.a:.5f} {c.b:.5f} {c.c:.5f} {c.alpha:.4f} {c.beta:.4f} {c.gamma:.4f}\n")
            f.write(f"MOLE {len(sites)} {name} F\n")
            for s, r in zip(sites, x):
                f.write(f"{s.label} {s.element.name} {r[0]:.6f} {r[1]:.6f} {r[2]:.6f}\n")
            f.write("xyz_frame " + " ".join(f"{t:.6f}" for t in (*p1, *p2, *p3)) + "\n")
        with open(os.path.join(DATA, name + "_expected.txt"), "w") as f:
            f.write(header("tools/rigidize/make_fixtures.py", ["python3-gemmi", "python3-numpy"]) + "\n")
            for row in e:
                f.write("euler " + " ".join(f"{t:.7f}" for t in row) + "\n")
            for s, r in zip(sites, x):
                cart = e.T @ m @ (r - p3)
                f.write(f"atom {s.label[:4]} " + " ".join(f"{t:.6f}" for t in cart) + "\n")


if __name__ == "__main__":
    main()
