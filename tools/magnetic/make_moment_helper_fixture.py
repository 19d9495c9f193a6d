#!/usr/bin/env python3
"""Fixture of the moment and frame helpers:
library/magnetic/tests/data/moment_helpers.txt, from numpy in double
precision.

Lines "C m phi theta gamma  x y z": the Cartesian moment of modulus m and
angles phi, theta (degrees) expressed on the unit vectors of axes a (along
x) and b (in the xy plane at gamma from a) and z, by solving the 3x3 system.
Lines "S m phi theta a11..a33 s1 s2 s3  x y z": s(i) (A w)(i) for the
Cartesian moment w.
Lines "L f11..f33 o1 o2 o3 p1 p2 p3  x y z": the projections of p - o on the
columns of F (an orthonormal frame from a QR factorisation).
"""
import sys
from pathlib import Path

import numpy as np

sys.path.insert(0, str(Path(__file__).resolve().parents[1]))
from fixture_header import header  # noqa: E402

ROOT = Path(__file__).resolve().parents[2]
OUT = ROOT / "library/magnetic/tests/data/moment_helpers.txt"


def cart(m, phi, theta):
    p, t = np.radians(phi), np.radians(theta)
    return np.array([m * np.sin(t) * np.cos(p), m * np.sin(t) * np.sin(p), m * np.cos(t)])


def fmt(xs):
    return " ".join(f"{x:.7g}" for x in xs)


def main():
    rng = np.random.default_rng(131)
    lines = [header("tools/magnetic/make_moment_helper_fixture.py", ["python3-numpy"])]
    for _ in range(12):
        m, phi, theta = rng.uniform(0.1, 5), rng.uniform(-180, 360), rng.uniform(0, 180)
        gamma = rng.choice([90.0, 120.0, rng.uniform(60, 130)])
        g = np.radians(gamma)
        basis = np.array([[1, np.cos(g), 0], [0, np.sin(g), 0], [0, 0, 1]])  # columns a, b, z
        x = np.linalg.solve(basis, cart(m, phi, theta))
        lines.append("C " + fmt([m, phi, theta, gamma]) + "  " + fmt(x))
    for _ in range(12):
        m, phi, theta = rng.uniform(0.1, 5), rng.uniform(-180, 360), rng.uniform(0, 180)
        a = rng.uniform(-1, 1, (3, 3))
        s = rng.uniform(2, 12, 3)
        x = s * (a @ cart(m, phi, theta))
        lines.append("S " + fmt([m, phi, theta, *a.ravel(), *s]) + "  " + fmt(x))
    for _ in range(8):
        f, _r = np.linalg.qr(rng.normal(size=(3, 3)))
        o, p = rng.uniform(-1, 1, 3), rng.uniform(-1, 1, 3)
        x = f.T @ (p - o)
        lines.append("L " + fmt([*f.ravel(), *o, *p]) + "  " + fmt(x))
    OUT.write_text("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
