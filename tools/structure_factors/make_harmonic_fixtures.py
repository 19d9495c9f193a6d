#!/usr/bin/python3
"""Writes refinement/structure_factors/tests/data/harmonic_quadrature.txt:
the spherical-harmonic object term G = (1/(4 pi)) integral over the unit
sphere of rho(w) exp(i Q R q.w) dw, rho = sum_k c_k Y_k, by scipy
quadrature, for SASH objects of both term types:
  ylmp  real spherical harmonics y(l, m, p): N P_l^m(cos t) cos(m f) for
        p >= 1, sin(m f) for p < 1 (N making them orthonormal);
  klj   cubic harmonics K(0, 1) = y(0, 0) and K(4, 1) proportional to
        x^4 + y^4 + z^4 - 3/5, normalised by quadrature.
The object frame turns the Cartesian frame of the cell by the matrix F
(rows written), v = F u; Q = 2 pi |h*|. The cells of the case records are
orthogonal (a, b, c); the oblique records put two terms in a triclinic cell,
whose Cartesian frame has z along c and x along b x c (the reciprocal
vector as in make_object_fixtures.py).

Record layouts:
  case <kind> a b c h k l R F11 F12 F13 F21 F22 F23 F31 F32 F33 N
       (l m p c) x N   Re(G) Im(G)
  oblique <kind> a b c alpha beta gamma h k l R F11 .. F33 N
       (l m p c) x N   Re(G) Im(G)

Run once from the repository root:
    /usr/bin/python3 tools/structure_factors/make_harmonic_fixtures.py
"""
import math
import os
import sys

import numpy as np
from scipy import integrate, special

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from fixture_header import header  # noqa: E402
from make_object_fixtures import q_cartesian  # noqa: E402

OUT = "refinement/structure_factors/tests/data/harmonic_quadrature.txt"


def ylm(l, m, p, t, f):
    x = math.cos(t)
    if m == 0:
        return math.sqrt((2 * l + 1) / (4 * math.pi)) * special.lpmv(0, l, x)
    n = math.sqrt((2 * l + 1) * math.factorial(l - m) / (2 * math.pi * math.factorial(l + m)))
    return n * special.lpmv(m, l, x) * (math.cos(m * f) if p >= 1 else math.sin(m * f))


def k4_raw(t, f):
    x, y, z = math.sin(t) * math.cos(f), math.sin(t) * math.sin(f), math.cos(t)
    return x**4 + y**4 + z**4 - 0.6


K4_NORM = 1.0 / math.sqrt(integrate.dblquad(lambda t, f: math.sin(t) * k4_raw(t, f) ** 2,
                                             0, 2 * math.pi, 0, math.pi, epsabs=1e-13)[0])


def klj(l, j, t, f):
    if l == 0:
        return ylm(0, 0, 1, t, f)
    if l == 4:
        return K4_NORM * k4_raw(t, f)
    raise ValueError(l)


def rotation(a, b, c):
    def rz(x):
        return np.array([[math.cos(x), -math.sin(x), 0], [math.sin(x), math.cos(x), 0], [0, 0, 1]])

    def ry(x):
        return np.array([[math.cos(x), 0, math.sin(x)], [0, 1, 0], [-math.sin(x), 0, math.cos(x)]])
    return rz(a) @ ry(b) @ rz(c)


def term_g(kind, terms, q_obj, radius):
    qq = np.linalg.norm(q_obj)

    def rho(t, f):
        return sum(c * (ylm(l, m, p, t, f) if kind == "ylmp" else klj(l, m, t, f)) for l, m, p, c in terms)

    def part(fn):
        def g(t, f):
            w = np.array([math.sin(t) * math.cos(f), math.sin(t) * math.sin(f), math.cos(t)])
            return math.sin(t) * rho(t, f) * fn(radius * float(q_obj @ w))
        return integrate.dblquad(g, 0, 2 * math.pi, 0, math.pi, epsabs=1e-11, epsrel=1e-10)[0] / (4 * math.pi)
    _ = qq
    return part(math.cos), part(math.sin)


def main():
    cell = (5.3, 6.1, 7.2)
    cases = [
        ("ylmp", (1.0, 0.5, -0.8), 2.4, (0.3, 0.8, -0.5),
         [(0, 0, 1, 0.7), (1, 1, 1, 0.4), (2, 1, 0, -0.3), (3, 2, 1, 0.25), (1, 0, 1, 0.2)]),
        ("ylmp", (2.0, -1.0, 1.5), 1.7, (0.0, 0.0, 0.0),
         [(2, 0, 1, 0.5), (4, 3, 0, 0.6), (3, 3, 1, -0.4), (5, 2, 1, 0.3)]),
        ("ylmp", (0.2, 0.1, 0.05), 3.0, (1.1, -0.4, 0.9), [(6, 4, 1, 0.8), (0, 0, 1, 1.0)]),
        ("klj", (1.5, 0.7, -1.2), 3.55, (0.5, 0.3, 0.2), [(0, 1, 0, 1.0), (4, 1, 0, 0.45)]),
        ("klj", (0.4, 2.2, 0.9), 2.1, (0.0, 0.0, 0.0), [(4, 1, 0, 1.0)]),
    ]
    cases = [(cell,) + c for c in cases]
    oblique = (5.1, 6.3, 7.4, 78.0, 95.0, 104.0)
    cases += [
        (oblique, "ylmp", (1.0, 0.5, -0.8), 2.4, (0.3, 0.8, -0.5), [(0, 0, 1, 0.7), (2, 1, 1, 0.4), (3, 2, 0, 0.3)]),
        (oblique, "klj", (1.5, 0.7, -1.2), 3.55, (0.0, 0.0, 0.0), [(0, 1, 0, 1.0), (4, 1, 0, 0.45)]),
    ]
    with open(OUT, "w") as out:
        print(header("tools/structure_factors/make_harmonic_fixtures.py", ["python3-scipy", "python3-cctbx"]),
              file=out)
        for cell, kind, h, radius, angles, terms in cases:
            frame = rotation(*angles).T  # v = F u
            q_cart = q_cartesian(cell, h)
            re, im = term_g(kind, terms, frame @ q_cart, radius)
            fields = [f"{x:.6f}" for x in cell + h + (radius,)] + [f"{x:.12f}" for x in frame.flatten()]
            fields.append(str(len(terms)))
            for l, m, p, c in terms:
                fields += [str(l), str(m), str(p), f"{c:.6f}"]
            print("case" if len(cell) == 3 else "oblique", kind, " ".join(fields), f"{re:.9e} {im:.9e}", file=out)


if __name__ == "__main__":
    main()
