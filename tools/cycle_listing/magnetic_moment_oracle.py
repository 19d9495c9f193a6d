#!/usr/bin/env python3
"""Fixture of the moment moduli and deviations of the magnetic cycle listing:
refinement/cycle_listing/tests/data/magnetic_moments.txt.

Lines "C a b c alpha beta gamma  Mx My Mz  V11..V33  |M| s": the length of
a moment given along the cell axes, python3-cctbx's unit_cell.length of the
fractional vector (Mx/a, My/b, Mz/c), and its first-order deviation for the
covariance V of (Mx, My, Mz), the gradient taken by numpy central
differences of that length.
Lines "S a b c alpha beta gamma  m phi theta  V11..V33  m1 m2 m3 s1 s2 s3":
the components along the unit cell vectors of the spherical moment (angles
in degrees; the covariance in the units of m and of the angles in radians),
numpy's solve of the Cartesian vector on the orthogonalisation matrix of
the suite's frame (z along c, y in the bc plane) built from cctbx's cell,
each component's deviation by central differences.
Lines "M a b c alpha beta gamma  nop R1(9)..  nat occ Mx My Mz sx sy sz ..
  Ma Mb Mc sMa sMb sMc |M| s": the magnetisation per cell, the mean over the
operators of the occupancy-weighted rotated moments, with its deviations
(root of the sum of squares of the rotated sigmas over nop), and its length
with the deviation propagated on the diagonal covariance.
"""
import sys
from pathlib import Path

import numpy as np
from cctbx import uctbx

sys.path.insert(0, str(Path(__file__).resolve().parents[1]))
from fixture_header import header  # noqa: E402

ROOT = Path(__file__).resolve().parents[2]
OUT = ROOT / "refinement/cycle_listing/tests/data/magnetic_moments.txt"
CELLS = [(5.1, 6.3, 7.2, 90.0, 104.5, 90.0), (4.9, 4.9, 13.1, 90.0, 90.0, 120.0),
         (6.0, 7.0, 8.0, 90.0, 90.0, 90.0)]


def fmt(xs):
    return " ".join(f"{float(x):.8g}" for x in xs)


def length(uc, v):
    a, b, c = uc.parameters()[:3]
    return uc.length((v[0] / a, v[1] / b, v[2] / c))


def gradient(f, x, h=1e-6):
    x = np.asarray(x, float)
    g = []
    for i in range(len(x)):
        e = np.zeros(len(x))
        e[i] = h
        g.append((f(x + e) - f(x - e)) / (2 * h))
    return np.array(g)


def frame_c(uc):
    """The orthogonalisation matrix of the suite's Cartesian frame (z along c,
    y in the bc plane, x = y x z), from cctbx's basis vectors."""
    o = np.array(uc.orthogonalization_matrix()).reshape(3, 3)
    b, c = o[:, 1], o[:, 2]
    ez = c / np.linalg.norm(c)
    ey = b - (b @ ez) * ez
    ey /= np.linalg.norm(ey)
    ex = np.cross(ey, ez)
    return np.vstack([ex, ey, ez]) @ o


def spherical(uc, p):
    m, phi, theta = p[0], p[1], p[2]  # angles in radians here
    w = np.array([m * np.sin(theta) * np.cos(phi), m * np.sin(theta) * np.sin(phi), m * np.cos(theta)])
    frac = np.linalg.solve(frame_c(uc), w)
    return frac * np.array(uc.parameters()[:3])


def main():
    rng = np.random.default_rng(112)
    lines = [header("tools/cycle_listing/magnetic_moment_oracle.py", ["python3-cctbx", "python3-numpy"])]
    for cell in CELLS:
        uc = uctbx.unit_cell(cell)
        for _ in range(3):
            mom = rng.uniform(-4, 4, 3)
            a = rng.uniform(-0.05, 0.05, (3, 3))
            cov = a @ a.T
            mod = length(uc, mom)
            g = gradient(lambda v: length(uc, v), mom)
            lines.append("C " + fmt(cell) + "  " + fmt(mom) + "  " + fmt(cov.ravel()) + "  " +
                         fmt([mod, np.sqrt(abs(g @ cov @ g))]))
        for _ in range(2):
            p = np.array([rng.uniform(0.5, 5), rng.uniform(-180, 360), rng.uniform(5, 175)])
            a = rng.uniform(-0.05, 0.05, (3, 3))
            cov = a @ a.T
            pr = np.array([p[0], np.radians(p[1]), np.radians(p[2])])
            comp = spherical(uc, pr)
            sig = []
            for c in range(3):
                g = gradient(lambda q: spherical(uc, q)[c], pr)
                sig.append(np.sqrt(abs(g @ cov @ g)))
            lines.append("S " + fmt(cell) + "  " + fmt(p) + "  " + fmt(cov.ravel()) + "  " + fmt(comp) + " " +
                         fmt(sig))
    # Magnetisation: a tetragonal cell, the operators of 4/m'm'm' acting on moments.
    cell = (5.0, 5.0, 8.0, 90.0, 90.0, 90.0)
    uc = uctbx.unit_cell(cell)
    ops = [np.eye(3, dtype=int), np.array([[0, -1, 0], [1, 0, 0], [0, 0, 1]]),
           np.array([[-1, 0, 0], [0, -1, 0], [0, 0, 1]]), np.array([[0, 1, 0], [-1, 0, 0], [0, 0, 1]])]
    atoms = [(1.0, rng.uniform(-3, 3, 3), rng.uniform(0, 0.1, 3)), (0.5, rng.uniform(-3, 3, 3), rng.uniform(0, 0.1, 3))]
    total = sum(occ * (r @ m) for occ, m, _ in atoms for r in ops) / len(ops)
    var = sum((occ * (r @ s)) ** 2 for occ, _, s in atoms for r in ops)
    sig = np.sqrt(var) / len(ops)
    mod = length(uc, total)
    g = gradient(lambda v: length(uc, v), total)
    dev = np.sqrt(g @ np.diag(sig ** 2) @ g)
    row = ["M", fmt(cell), str(len(ops))] + [fmt(r.ravel()) for r in ops] + [str(len(atoms))]
    row += [fmt([occ, *m, *s]) for occ, m, s in atoms] + [fmt([*total, *sig, mod, dev])]
    lines.append(" ".join(row))
    OUT.write_text("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
