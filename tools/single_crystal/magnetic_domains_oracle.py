#!/usr/bin/python3
"""Squared magnetic interaction vectors of the magnetic domains of two
tetragonal magnetic structures, by brute force over their commensurate
supercells, for the single-crystal tests of domain sums and chirality
mixtures.

- AFM: a body-centred collinear antiferromagnet (Mn at 0,0,0 with moment
  +m along a, at 1/2,1/2,1/2 with -m), k = 0; domain 2 is the first turned
  by the fourfold axis along c (moments along b).
- SPIRAL: two Mn (0,0,0 and 1/2,1/2,1/2) with the Fourier coefficients
  S = (R + iI) exp(-2 pi i MagPh) listed under "site" (R, I along the unit
  vectors of the axes), k = (0, 0, 1/7) and its opposite; the opposite
  chirality carries R - iI, domain 2 the coefficients turned by the
  fourfold axis.

The moment of an atom in the cell at lattice vector L is
m = Re(S exp(-2 pi i k.L)); M(Q) = 0.26954 sum f m exp(2 pi i Q.r) / N over
the N cells of the supercell and M_perp = M - e (e.M), with the helpers and
form factors of tools/magnetic/magnetic_sf_oracle.py (python3-periodictable
<j0>, python3-cctbx cell). The collinear structure is checked against its
magnetic group with python3-spglib.

Printed per reflection: h k l n s2, then |M_perp|^2 of domain 1, domain 2
(and for SPIRAL of the opposite senses of domains 1 and 2).

Run once; the output is committed as
refinement/single_crystal/tests/data/magnetic_domains.txt.
"""
import math
import os
import sys

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, ".."))
sys.path.insert(0, os.path.join(here, "..", "magnetic"))
from fixture_header import header  # noqa: E402
import magnetic_sf_oracle as mo  # noqa: E402

import numpy as np  # noqa: E402

CELL = (4.2, 4.2, 6.1, 90.0, 90.0, 90.0)
FOUR = np.array([[0, -1, 0], [1, 0, 0], [0, 0, 1]], dtype=float)
BISO = 0.3


def afm(out):
    cell = mo.Cell(CELL)
    j0c = mo.j0_coeffs("Mn", 2)
    m = 4.0
    refls = [(1, 0, 0), (0, 1, 0), (1, 1, 1), (1, 0, 1), (0, 0, 1), (2, 1, 0), (1, 2, 1), (2, 0, 1), (1, 1, 3),
             (3, 0, 0), (0, 3, 2), (2, 1, 1), (1, 0, 3), (3, 2, 1), (0, 1, 3)]

    def atoms(d):
        s = m * (FOUR @ np.array([1.0, 0.0, 0.0]) if d == 2 else np.array([1.0, 0.0, 0.0]))
        sc = cell.from_axes(s)
        return [((0.0, 0.0, 0.0), sc, 1.0, BISO, j0c), ((0.5, 0.5, 0.5), -sc, 1.0, BISO, j0c)]

    mo.spglib_check(cell, np.zeros(3), atoms(1), (1, 1, 1), "58.404")
    out.append("model AFM m 4.0 biso 0.3")
    out.append("j0 " + " ".join(f"{x:.6f}" for x in j0c))
    for h in refls:
        q = np.array(h, dtype=float)
        vals = []
        for d in (1, 2):
            s2, _, perp2 = mo.supercell_sf(cell, np.zeros(3), atoms(d), q, (1, 1, 1))
            vals.append(perp2)
        out.append(f"refl {h[0]} {h[1]} {h[2]} 0 {s2:.8e} " + " ".join(f"{v:.8e}" for v in vals))


def spiral(out):
    cell = mo.Cell(CELL)
    j0c = mo.j0_coeffs("Mn", 2)
    k = np.array([0.0, 0.0, 1.0 / 7.0])
    # position, R, I (along the unit vectors of the axes), MagPh (cycles)
    sites = [((0.0, 0.0, 0.0), (3.0, 0.0, 1.2), (0.0, 3.0, 0.0), 0.0),
             ((0.5, 0.5, 0.5), (1.5, 3.0, 0.0), (0.0, 0.0, 3.0), 0.15)]
    refls = [((0, 0, 0), 1), ((0, 0, 0), 2), ((1, 0, 0), 1), ((1, 0, 0), 2), ((0, 1, 1), 1), ((1, 1, 0), 2),
             ((1, 1, 1), 1), ((2, 1, 0), 2), ((0, 0, 1), 1), ((1, 0, 2), 2), ((1, 2, 1), 1), ((2, 0, 1), 2)]

    def atoms(n, d, opposite):
        out = []
        for x, r, i, magph in sites:
            s = (np.array(r) + 1j * (-1.0 if opposite else 1.0) * np.array(i)) * np.exp(-2j * math.pi * magph)
            if d == 2:
                s = FOUR @ s
            sc = cell.O @ (s / cell.L)  # axes -> Cartesian, for complex vectors
            out.append((x, sc if n == 1 else np.conj(sc), 1.0, BISO, j0c))
        return out

    out.append("model SPIRAL biso 0.3 k 0 0 0.14285714")
    for x, r, i, magph in sites:
        out.append("site " + " ".join(f"{v:.6f}" for v in (*x, *r, *i, magph)))
    out.append("j0 " + " ".join(f"{x:.6f}" for x in j0c))
    for h, n in refls:
        kk = k if n == 1 else -k
        q = np.array(h, dtype=float) + kk
        vals = []
        for d, opposite in ((1, False), (2, False), (1, True), (2, True)):
            s2, _, perp2 = mo.supercell_sf(cell, kk, atoms(n, d, opposite), q, (1, 1, 7))
            vals.append(perp2)
        out.append(f"refl {h[0]} {h[1]} {h[2]} {n} {s2:.8e} " + " ".join(f"{v:.8e}" for v in vals))


def main():
    out = [header("tools/single_crystal/magnetic_domains_oracle.py",
                  ["python3-numpy", "python3-periodictable", "python3-cctbx", "python3-spglib"])]
    out.append("# refl: h k l n s2 |Mperp|^2 of domain 1, domain 2 (SPIRAL: then both of the opposite sense)")
    afm(out)
    spiral(out)
    print("\n".join(out))


if __name__ == "__main__":
    main()
