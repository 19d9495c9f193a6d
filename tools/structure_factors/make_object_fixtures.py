#!/usr/bin/python3
"""Writes refinement/structure_factors/tests/data/object_quadrature.txt: form
factors of shaped objects by scipy quadrature of the Fourier transform of
their bodies, for the object form-factor routines.

Each object sits in an orthogonal cell (a, b, c), so that the Cartesian
reciprocal vector of h is (h/a, k/b, l/c); q = 2 pi h*. The body is turned by
R = Rz(Phi) Ry(Theta) Rz(Chi), so its transform is taken at R^T q in its own
frame. Bodies and normalisations:
  ELLI  sum_i W_i T(spheroid of radii R_i, R_i, e R_i)
  CYLI  sum_i W_i T(cylinder of radius R_i, |z| <= H) / 2  (pi R^2 H at q = 0)
  PARA  sum_k W_k T(box |x| <= XLk, |y| <= YLk, |z| <= ZLk)
  SPHS  A T(unit shell of radius R)   (neutron species of length b = 1)
  SPHE  A T(unit homogeneous sphere of radius R), profile m = 1
with T(body) = integral over the body of exp(i q.r) (real: every body is
centrosymmetric). The axis cases put q along and across the box and
cylinder axes.

The oblique records put the shapes in a triclinic cell: there the
Cartesian reciprocal vector is B h, B the inverse transpose of the matrix
whose columns are a, b, c in the cell's Cartesian frame (z along c, x along
b x c), the direct vectors from cctbx's orthogonalisation turned into that
frame.

Record layouts: case <word> a b c h k l p1 .. p13 F
                oblique <word> a b c alpha beta gamma h k l p1 .. p13 F

Run once from the repository root:
    /usr/bin/python3 tools/structure_factors/make_object_fixtures.py
"""
import os
import sys

import numpy as np
from scipy import integrate, special

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from fixture_header import header  # noqa: E402

OUT = "refinement/structure_factors/tests/data/object_quadrature.txt"


def rz(a):
    c, s = np.cos(a), np.sin(a)
    return np.array([[c, -s, 0], [s, c, 0], [0, 0, 1]])


def ry(a):
    c, s = np.cos(a), np.sin(a)
    return np.array([[c, 0, s], [0, 1, 0], [-s, 0, c]])


def q_cartesian(cell, h):
    """2 pi B h: for an orthogonal cell (a, b, c) 2 pi (h/a, k/b, l/c)."""
    if len(cell) == 3:
        return 2 * np.pi * np.array(h, float) / np.array(cell, float)
    from cctbx import uctbx
    m = np.array(uctbx.unit_cell(tuple(cell)).orthogonalization_matrix()).reshape(3, 3)
    b, c = m[:, 1], m[:, 2]
    ez = c / np.linalg.norm(c)
    ex = np.cross(b, c) / np.linalg.norm(np.cross(b, c))
    ey = np.cross(ez, ex)
    direct = np.array([ex, ey, ez]) @ m  # columns: a, b, c in the cell's frame
    return 2 * np.pi * np.linalg.inv(direct).T @ np.array(h, float)


def q_object(cell, h, phi, theta, chi):
    rot = rz(phi) @ ry(theta) @ rz(chi)
    return rot.T @ q_cartesian(cell, h)


def opts():
    return dict(epsabs=1e-12, epsrel=1e-11, limit=200)


def box(q, l):
    v = 1.0
    for qi, li in zip(q, l):
        v *= integrate.quad(lambda x: np.cos(qi * x), -li, li, **opts())[0]
    return v


def disc(qperp, r):
    return integrate.quad(lambda p: 2 * np.pi * p * special.j0(qperp * p), 0, r, **opts())[0]


def spheroid(q, r, e):
    if r <= 0:
        return 0.0
    qperp, qz = np.hypot(q[0], q[1]), q[2]
    zc = e * r
    inner = lambda z: disc(qperp, r * np.sqrt(max(0.0, 1 - (z / zc) ** 2)))
    return integrate.quad(lambda z: np.cos(qz * z) * inner(z), -zc, zc, **opts())[0]


def cylinder(q, r, h):
    qperp, qz = np.hypot(q[0], q[1]), q[2]
    along = integrate.quad(lambda z: np.cos(qz * z), -h, h, **opts())[0]
    return 0.5 * along * disc(qperp, r)


def shell(qq, r):
    return 0.5 * integrate.quad(lambda t: np.sin(t) * np.cos(qq * r * np.cos(t)), 0, np.pi, **opts())[0]


def sphere(qq, r):
    v = integrate.quad(lambda x: x * x * np.sinc(qq * x / np.pi), 0, r, **opts())[0]
    return 3 * v / r**3


def value(word, cell, h, p):
    phi, theta, chi = p[7], p[8], p[9]
    q = q_object(cell, h, phi, theta, chi)
    qq = np.linalg.norm(q)
    if word == "ELLI":
        return sum(p[10 + i] * spheroid(q, p[i], p[3]) for i in range(3))
    if word == "CYLI":
        return p[10] * cylinder(q, p[0], p[2]) + p[11] * cylinder(q, p[1], p[2])
    if word == "PARA":
        return p[10] * box(q, p[0:3]) + p[11] * box(q, p[3:6])
    if word == "SPHS":
        return p[1] * shell(qq, p[0])
    if word == "SPHE":
        return p[1] * sphere(qq, p[0])
    raise ValueError(word)


def main():
    rng = np.random.default_rng(52)
    ortho, cubic = (5.1, 6.3, 7.4), (6.0, 6.0, 6.0)
    cases = []

    def rnd_h():
        return list(np.round(rng.uniform(-3, 3, 3), 3))

    def turned_shapes(cell):
        """An ellipsoid, a cylinder and two boxes of random sizes, turned by
        the same random angles, at random h."""
        ang = list(rng.uniform(-np.pi, np.pi, 3))
        r = list(rng.uniform(1.0, 3.0, 3))
        p = [r[2], r[1], r[0], rng.uniform(0.5, 1.8), 0, 0, 0] + ang + [1.0, -0.6, 0.3]
        out = [("ELLI", cell, rnd_h(), p)]
        p = [rng.uniform(0.5, 1.5), rng.uniform(1.6, 3.0), rng.uniform(1.0, 4.0), 0, 0, 0, 0] + ang + [-0.7, 1.0, 0]
        out.append(("CYLI", cell, rnd_h(), p))
        p = list(rng.uniform(0.5, 2.5, 6)) + [0] + ang + [1.0, 0.4, 0]
        out.append(("PARA", cell, rnd_h(), p))
        return out

    for _ in range(4):
        cases += turned_shapes(ortho)
        cases.append(("SPHS", ortho, rnd_h(), [rng.uniform(2, 5), rng.uniform(0.5, 3)] + [0] * 11))
        cases.append(("SPHE", ortho, rnd_h(), [rng.uniform(1, 4), rng.uniform(0.5, 3), 1] + [0] * 10))
    # Along and across the axes, the object frame being the cell's.
    box_p = [1.2, 0.8, 1.7, 0.5, 1.1, 0.6, 0, 0, 0, 0, 1.0, 0.5, 0]
    for h in ([0.7, 0, 0], [0, 0, 0.9], [0.5, 0.5, 0], [0, 0.4, 0.4], [0.35, 0.2, 0]):
        cases.append(("PARA", cubic, h, box_p))
    cyl_p = [0.9, 1.8, 2.2, 0, 0, 0, 0, 0, 0, 0, -0.5, 1.0, 0]
    for h in ([0, 0, 0.8], [0.8, 0, 0], [0.3, 0.6, 0]):
        cases.append(("CYLI", cubic, h, cyl_p))
    # The shapes turned in a triclinic cell, and the unturned box and
    # cylinder there, whose frame is the cell's Cartesian frame.
    oblique = (5.1, 6.3, 7.4, 78.0, 95.0, 104.0)
    for _ in range(2):
        cases += turned_shapes(oblique)
    for h in ([0.4, 0.7, 0.9], [1.0, 0.3, -0.5]):
        cases.append(("PARA", oblique, h, box_p))
        cases.append(("CYLI", oblique, h, cyl_p))
    with open(OUT, "w") as f:
        print(header("tools/structure_factors/make_object_fixtures.py", ["python3-scipy", "python3-cctbx"]), file=f)
        for word, cell, h, p in cases:
            fields = [f"{x:.6f}" for x in list(cell) + list(h)] + [f"{x:.7f}" for x in p]
            kind = "case" if len(cell) == 3 else "oblique"
            print(kind, word, " ".join(fields), f"{value(word, cell, h, p):.9e}", file=f)


if __name__ == "__main__":
    main()
