#!/usr/bin/python3
"""Writes refinement/structure_factors/tests/data/spin_density_quadrature.txt:
the structure factor of the unpaired-electron density of a phase whose atoms
carry one d orbital each, by direct quadrature of the symmetrised density.

Every atom's density, in its local frame (the columns of M are the local
axes in Cartesian components), is
  rho(y) = Occ R(|y|)^2 |sum_k a_k exp(i phi_k) y_k(M^T y / |y|)|^2
with the amplitudes normalised (the orbital model of
make_orbital_fixtures.py). The image of the atom under an operator (R, t)
of the group (cctbx's full list, centring translations included) is the
density moved to R x + t and turned by R: rho(Rc^-1 (r - r_s)), Rc the
operator in Cartesian axes. The structure factor
  F(h) = 0.269542 exp(-Biso s2) sum over atoms and images
         exp(i q.r_s) integral of rho(Rc^-1 y) exp(i q.y) d3y
is integrated over y: scipy quad along each ray of a Gauss-Legendre
(cos theta) x uniform (phi) grid of directions, the density evaluated at the
turned point Rc^-1 y (the density is centrosymmetric, so the cosine of
q.y is enough).

Cases: P 4 with one atom on the 4-fold axis and one in a general position
(acentric); I 4/m with one atom in a general position (centric, centred).

Record layout:
  case <group, blanks as _> a c
  atom word x y z Biso selector M(row-major, 9) Occ A(22+) A(22-) Phi(22-) .. A(20+) Phi(20+) Zeff
  refl h k l s2 A B

Run once from the repository root:
    /usr/bin/python3 tools/structure_factors/make_spin_density_fixtures.py
"""
import math
import os
import sys

import numpy as np
from cctbx import sgtbx
from scipy import integrate

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from fixture_header import header  # noqa: E402
from make_orbital_fixtures import model_harmonics, radial_density, real_harmonic  # noqa: E402

OUT = "refinement/structure_factors/tests/data/spin_density_quadrature.txt"
MAG = 0.26954200863838196


def rotation(axis, angle):
    axis = np.asarray(axis, float) / np.linalg.norm(axis)
    k = np.array([[0, -axis[2], axis[1]], [axis[2], 0, -axis[0]], [-axis[1], axis[0], 0]])
    return np.eye(3) + math.sin(angle) * k + (1.0 - math.cos(angle)) * (k @ k)


def random_orbital(rng):
    params = [float(rng.uniform(0.6, 1.4)), float(rng.uniform(-1.0, 1.0))]
    for _ in range(4):
        params.append(float(rng.uniform(-1.0, 1.0)))
        params.append(float(rng.uniform(0.0, 360.0)))
    return params


def angular_function(params):
    amps, phases = [params[1]], [0.0]
    for i in range(1, 5):
        amps.append(params[2 * i])
        phases.append(math.radians(params[2 * i + 1]))
    amps = np.array(amps) / np.linalg.norm(amps)
    coeff = amps * np.exp(1j * np.array(phases))
    harm = model_harmonics(2)

    def ang(v):
        v = v / np.linalg.norm(v)
        polar = math.acos(max(-1.0, min(1.0, v[2])))
        az = math.atan2(v[1], v[0])
        psi = sum(c * real_harmonic(2, m, ty, polar, az) for c, (m, ty) in zip(coeff, harm))
        return abs(psi) ** 2

    return ang


def group_operators(symbol):
    ops = []
    for op in sgtbx.space_group_info(symbol).group():
        r = np.array(op.r().as_double()).reshape(3, 3)
        t = np.array(op.t().as_double())
        ops.append((r, t))
    return ops


def atom_structure_factor(cell, ops, atom, h):
    """s2 and the atom's part of F(h), over every image."""
    a, c = cell
    amat = np.diag([a, a, c])  # tetragonal: a along x, c along z
    ainv = np.linalg.inv(amat)
    qc = 2.0 * math.pi * (ainv.T @ np.asarray(h, float))
    s2 = float(qc @ qc) / (16.0 * math.pi**2)
    x, w = np.polynomial.legendre.leggauss(40)
    nphi = 64
    dirs, weights = [], []
    for ct, wt in zip(x, w):
        st = math.sqrt(1.0 - ct * ct)
        for j in range(nphi):
            az = 2.0 * math.pi * j / nphi
            dirs.append(np.array([st * math.cos(az), st * math.sin(az), ct]))
            weights.append(wt * 2.0 * math.pi / nphi)
    density, scale = radial_density(2, atom["selector"], atom["params"][-1])
    ang = angular_function(atom["params"])
    m = atom["frame"]
    # The radial integral along a ray depends on q.y only, not on the image.
    rad = []
    for d in dirs:
        k = float(d @ qc)
        val, _ = integrate.quad(lambda r: density(r) * math.cos(k * r) * r * r, 0.0, 80.0 * scale,
                                epsabs=1e-13, epsrel=1e-11, limit=400)
        rad.append(val)
    total = 0.0 + 0.0j
    for r, t in ops:
        rc_inv = np.linalg.inv(amat @ r @ ainv)
        xs = r @ np.asarray(atom["xyz"]) + t
        integral = sum(wt * ang(m.T @ (rc_inv @ d)) * rv for d, wt, rv in zip(dirs, weights, rad))
        total += np.exp(1j * float(qc @ (amat @ xs))) * integral
    return s2, MAG * math.exp(-atom["biso"] * s2) * atom["params"][0] * total


def main():
    rng = np.random.default_rng(143)
    lines = [header("tools/structure_factors/make_spin_density_fixtures.py",
                    ["python3-cctbx", "python3-scipy", "python3-numpy"])]
    cases = [
        ("P 4", (4.1, 5.3), [
            {"xyz": (0.0, 0.0, 0.21), "biso": 0.4, "selector": 3, "zeff": 8.5,
             "frame": rotation((0.3, -0.5, 0.8), 0.7)},
            {"xyz": (0.31, 0.12, 0.4), "biso": 0.7, "selector": -3, "zeff": 3.0,
             "frame": rotation((1.0, 0.4, -0.2), -1.1)},
        ], [(1, 0, 0), (1, 2, 1), (2, -1, 3), (0, 0, 2)]),
        ("I 4/m", (3.9, 6.2), [
            {"xyz": (0.17, 0.36, 0.08), "biso": 0.5, "selector": 3, "zeff": 8.5,
             "frame": rotation((0.2, 0.9, 0.4), 2.0)},
        ], [(1, 0, 1), (2, 1, 1), (3, 1, -2)]),
    ]
    for symbol, cell, atoms, refls in cases:
        ops = group_operators(symbol)
        lines.append(f"case {symbol.replace(' ', '_')} {cell[0]} {cell[1]}")
        for atom in atoms:
            atom["params"] = [round(v, 7) for v in random_orbital(rng)] + [atom["zeff"]]
            atom["frame"] = np.round(atom["frame"], 9)
            words = ["QUAD"] + [f"{v}" for v in atom["xyz"]] + [f"{atom['biso']}", str(atom["selector"])]
            words += [f"{v:.9f}" for v in atom["frame"].reshape(9)]
            words += [f"{v:.7f}" for v in atom["params"]]
            lines.append("atom " + " ".join(words))
        for h in refls:
            s2, f = 0.0, 0.0 + 0.0j
            for atom in atoms:
                s2, part = atom_structure_factor(cell, ops, atom, h)
                f += part
            lines.append(f"refl {h[0]} {h[1]} {h[2]} {s2:.9e} {f.real:.9e} {f.imag:.9e}")
    with open(OUT, "w") as fh:
        fh.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
