#!/usr/bin/python3
"""Satellite files for Wavefind's tests: for a known propagation vector k on
a cell of each lattice, python3-numpy computes the satellites |H - k| (and
|H - 2k| with a harmonic) of the allowed reflections H of smallest d*, and
writes them in one kind of list; the expected k heads each file as a
comment.

    /usr/bin/python3 tools/wavefind/make_fixtures.py
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from fixture_header import header  # noqa: E402

import numpy as np  # noqa: E402

DATA = os.path.join(os.path.dirname(os.path.abspath(__file__)), "../../programs/wavefind/tests/data")

RULES = {"P": lambda h, k, l: True, "I": lambda h, k, l: (h + k + l) % 2 == 0,
         "F": lambda h, k, l: (h + k) % 2 == 0 and (k + l) % 2 == 0, "C": lambda h, k, l: (h + k) % 2 == 0,
         "R": lambda h, k, l: (-h + k + l) % 3 == 0, "A": lambda h, k, l: (k + l) % 2 == 0,
         "B": lambda h, k, l: (h + l) % 2 == 0}


def reciprocal_metric(cell):
    a, b, c = cell[:3]
    al, be, ga = np.radians(cell[3:])
    g = np.array([[a * a, a * b * np.cos(ga), a * c * np.cos(be)],
                  [a * b * np.cos(ga), b * b, b * c * np.cos(al)],
                  [a * c * np.cos(be), b * c * np.cos(al), c * c]])
    return np.linalg.inv(g)


def satellites(cell, lattice, k, n, harmonic):
    gs = reciprocal_metric(cell)
    values = set()
    rng = range(-4, 5)
    for h in rng:
        for kk in rng:
            for l in rng:
                if not RULES[lattice](h, kk, l):
                    continue
                for order in ([1, harmonic] if harmonic else [1]):
                    x = np.array([h, kk, l], float) - order * np.array(k)
                    d = float(np.sqrt(x @ gs @ x))
                    if d > 1e-6:
                        values.add(round(d, 6))
    return sorted(values)[:n]


# name, cell, lattice, k, count, list kind, harmonic, extra keywords
CASES = [
    ("cubic_half", [5.0, 5.0, 5.0, 90, 90, 90], "P", (0.5, 0, 0), 8, "2THETA", 0, ["K_COMMENSURATE"]),
    ("hexagonal_third", [5.2, 5.2, 7.1, 90, 90, 120], "P", (1 / 3, 1 / 3, 0), 8, "Q", 0, ["K_COMMENSURATE"]),
    ("ortho_c_incomm", [5.5, 7.3, 4.1, 90, 90, 90], "C", (0, 0, 0.3), 8, "D", 0, ["K_RANGE 0 0 0 0 0 0.5", "K_DIV 1 1 50"]),
    ("tetra_i_tof", [4.2, 4.2, 9.1, 90, 90, 90], "I", (0.24, 0, 0), 8, "TOF", 0, ["K_RANGE 0 0.5 0 0 0 0", "K_DIV 50 1 1"]),
    ("mono_harmonic", [6.1, 4.7, 8.3, 90, 104.0, 90], "P", (0.2, 0, 0), 10, "DSTAR", 2, ["K_RANGE 0 0.5 0 0 0 0", "K_DIV 50 1 1", "HARMONIC 2"]),
]


def main():
    lam, dtt1 = 2.4, 6000.0
    for name, cell, lattice, k, n, kind, harmonic, extra in CASES:
        ds = satellites(cell, lattice, k, n, harmonic)
        lines = [f"! {header('tools/wavefind/make_fixtures.py', ['python3-numpy'])[2:]}",
                 "! k " + " ".join(f"{t:.6f}" for t in k), f"TITLE {name}",
                 "CELL " + " ".join(f"{t:.4f}" for t in cell), f"SPGR {lattice}", "NSOL 5"]
        if kind == "TOF":
            lines.append(f"TOFTOL {dtt1} 2.0")
        else:
            lines.append(f"CWTOL {lam} 0.02")
        lines += extra
        if kind == "2THETA":
            vals = [2 * np.degrees(np.arcsin(lam * d / 2)) for d in ds]
        elif kind == "Q":
            vals = [2 * np.pi * d for d in ds]
        elif kind == "D":
            vals = [1 / d for d in ds][::-1]
        elif kind == "TOF":
            vals = [dtt1 / d for d in ds][::-1]
        else:
            vals = ds
        lines.append(f"{kind}_LIST {len(vals)}" if kind != "DSTAR" else f"D*_LIST {len(vals)}")
        lines += [f"{v:.6f}" for v in vals]
        with open(os.path.join(DATA, name + ".sat"), "w") as f:
            f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
