"""Diffractometer angles of known reflections for the tests of the lattice
view's scattering vectors.

A numpy UB (B of the PbSO4 cell, 8.482 5.398 6.959 A, without 2 pi; U a
rotation of fixed Euler angles) gives each reflection its scattering vector
Q = UB h in the frame of the sample's phi axis. For each geometry the angles
that put Q there are solved by Newton steps on numpy's model of the
geometry (incident beam along +y, wavelength 1.5 A, detector 100 mm away):

  0 bisecting: kf = Rz(2 omega) ki,            Q = S^T (kf - ki) / lambda
  1 4C+0D:     Q = Phi(phi)^T X(chi)^T Phi(omega)^T z4(gamma, 0)
  2 4C+2D:     kf = Rz(gamma) d(x, z),          Q = S^T (kf - ki) / lambda
  3 NB+0D:     Q = Phi(omega)^T z4(gamma, nu)
with S = Rz(omega) Ry(chi) Rz(phi), Rz(a) = [[c, -s, 0], [s, c, 0], [0, 0, 1]],
Ry(a) = [[c, 0, s], [0, 1, 0], [-s, 0, c]], Phi(a) = Rz(-a), X = Ry,
z4(gamma, nu) = (sin g cos n, cos g cos n - 1, sin n) / lambda and d the unit
vector towards the detector point (x, distance, z). Angles the solution does
not need are fixed beforehand; a reflection out of a geometry's reach is
left out. (NB+2D turns no sample axis, so a fixed UB puts almost no
reflection on its Ewald sphere; it is not among them.)

Writes programs/orbilat/lattice/tests/data/ub_angles.txt: the UB (row by
row), then one line per reflection and geometry:
    geometry h k l | the angle file's columns of that geometry

Run with /usr/bin/python3 from the source root.
"""
import math
import os
import sys

import numpy as np

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from fixture_header import header  # noqa: E402

OUT = "programs/orbilat/lattice/tests/data/ub_angles.txt"
LAMBDA = 1.5
DISTANCE = 100.0
KI = np.array([0.0, 1.0, 0.0])
HKL = [(1, 0, 0), (0, 2, 1), (2, -1, 3), (-3, 1, 2), (4, 2, -1)]


def rz(a):
    c, s = math.cos(math.radians(a)), math.sin(math.radians(a))
    return np.array([[c, -s, 0], [s, c, 0], [0, 0, 1]])


def ry(a):
    c, s = math.cos(math.radians(a)), math.sin(math.radians(a))
    return np.array([[c, 0, s], [0, 1, 0], [-s, 0, c]])


def phi_m(a):
    return rz(-a)


def z4(g, n):
    g, n = math.radians(g), math.radians(n)
    return np.array([math.sin(g) * math.cos(n), math.cos(g) * math.cos(n) - 1, math.sin(n)]) / LAMBDA


def towards(x, z):
    d = np.array([x, DISTANCE, z])
    return d / np.linalg.norm(d)


def sample(omega, chi, phi):
    return rz(omega) @ ry(chi) @ rz(phi)


# Each geometry: the model of Q from the file's columns, the columns solved
# for (indices) and the fixed values of the others.
MODELS = {
    0: (lambda v: sample(*v).T @ (rz(2 * v[0]) @ KI - KI) / LAMBDA, [0, 1, 2], [20.0, 10.0, 5.0]),
    1: (lambda v: phi_m(v[3]).T @ ry(v[2]).T @ phi_m(v[1]).T @ z4(v[0], 0.0), [0, 1, 2], [40.0, 20.0, 10.0, 33.0]),
    2: (lambda v: sample(v[1], v[2], v[3]).T @ (rz(v[0]) @ towards(v[4], v[5]) - KI) / LAMBDA, [1, 2, 4],
        [35.0, 20.0, 10.0, -25.0, 5.0, 7.5]),
    3: (lambda v: phi_m(v[2]).T @ z4(v[0], v[1]), [0, 1, 2], [40.0, 10.0, 20.0]),
}


def normal_beam(target):
    """Geometry 3 in closed form: nu from Q's height, gamma from |Q|, omega
    turns the spot's azimuth onto Q's."""
    nu = math.degrees(math.asin(LAMBDA * target[2]))
    q2 = float(target @ target) * LAMBDA**2
    gamma = math.degrees(math.acos((1 - q2 / 2) / math.cos(math.radians(nu))))
    z = z4(gamma, nu)
    omega = math.degrees(math.atan2(target[1], target[0]) - math.atan2(z[1], z[0]))
    return np.array([gamma, nu, omega])


def solve(model, free, start, target):
    """Newton steps with a numerical Jacobian from several starts."""
    rng = np.random.default_rng(7)
    for attempt in range(200):
        v = np.array(start, dtype=float)
        if attempt:
            v[free] += rng.uniform(-60, 60, len(free))
        for _ in range(100):
            r = model(v) - target
            if np.linalg.norm(r) < 1e-11:
                return v
            jac = np.zeros((3, len(free)))
            for j, k in enumerate(free):
                dv = v.copy()
                dv[k] += 1e-6
                jac[:, j] = (model(dv) - model(v)) / 1e-6
            step = np.linalg.lstsq(jac, -r, rcond=None)[0]
            v[free] += np.clip(step, -20, 20)
    raise RuntimeError(f"no angles for {target}")


def main():
    b = np.diag([1 / 8.482, 1 / 5.398, 1 / 6.959])
    u = rz(23.0) @ ry(-41.0) @ rz(67.0)
    ub = u @ b
    lines = [header("tools/orbilat/make_ub_angles.py", ["python3-numpy"]),
             "# ub row by row; then: geometry h k l | the angle file's columns",
             "ub " + " ".join(f"{x:.10f}" for x in ub.flatten())]
    for g, (model, free, start) in MODELS.items():
        found = 0
        for hkl in HKL:
            target = ub @ np.array(hkl, dtype=float)
            try:
                v = normal_beam(target) if g == 3 else solve(model, free, start, target)
            except (ValueError, RuntimeError):
                continue  # out of this geometry's reach
            assert np.linalg.norm(model(v) - target) < 1e-9
            found += 1
            lines.append(f"{g} {hkl[0]} {hkl[1]} {hkl[2]} | " + " ".join(f"{x:.6f}" for x in v))
        assert found >= 3, f"geometry {g} reaches {found} reflections"
    with open(OUT, "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
