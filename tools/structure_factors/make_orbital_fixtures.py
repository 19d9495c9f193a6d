#!/usr/bin/python3
"""Writes refinement/structure_factors/tests/data/orbital_quadrature.txt: the
form factor F(q) = integral of rho(r) exp(i q.r) d3r of the density of one
p, d or f orbital,
  rho = Occ R(r)^2 |sum_k a_k exp(i phi_k) y_k(r/|r|)|^2,
with the amplitudes a_k normalised, by direct quadrature: scipy quad over r
at every node of a Gauss-Legendre (cos theta) x uniform (phi) grid of
directions. The density is centrosymmetric, so F is real.

The real harmonics y(l, m, +-) are sqrt(2) Re and sqrt(2) Im of scipy's
complex sph_harm (Condon-Shortley sign), y(l, 0) = Y_l^0. The amplitudes
come in the model's order l+, l-, (l-1)+, (l-1)-, .., 1+, 1-, 0; the first
has no phase. Radial densities: hydrogen-like n = l + 1 (selector n > l,
R^2 ~ r^(2l) exp(-2 Zeff r / (n a0))) and Slater (selector -p, R^2 ~ r^(2p)
exp(-2 zeta r)), both normalised.

Record layout:
  orb l selector s2 ux uy uz  Occ A(l+) A(l-) Phi(l-) .. A(0) Phi(0) Zeff  F

Run once from the repository root:
    /usr/bin/python3 tools/structure_factors/make_orbital_fixtures.py
"""
import math
import os
import sys

import numpy as np
from scipy import integrate, special

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from fixture_header import header  # noqa: E402

OUT = "refinement/structure_factors/tests/data/orbital_quadrature.txt"
A0 = 0.52917725


def real_harmonic(l, m, cos_type, polar, azimuth):
    y = special.sph_harm(m, l, azimuth, polar)
    if m == 0:
        return y.real
    return math.sqrt(2.0) * (y.real if cos_type else y.imag)


def model_harmonics(l):
    """(m, cos type) of the amplitudes in the model's order."""
    out = [(l, True)]
    for m in range(l, 0, -1):
        if m != l:
            out.append((m, True))
        out.append((m, False))
    out.append((0, True))
    return out


def radial_density(l, selector, zeff):
    if selector > l:
        expo, power = 2.0 * zeff / (selector * A0), 2 * l
    else:
        expo, power = 2.0 * zeff, -2 * selector
    norm = expo ** (power + 3) / math.factorial(power + 2)
    return (lambda r: norm * r**power * math.exp(-expo * r)), (power + 2) / expo


def form_factor(l, selector, s2, u, params):
    occ, zeff = params[0], params[-1]
    amps, phases = [params[1]], [0.0]
    for i in range(1, 2 * l + 1):
        amps.append(params[2 * i])
        phases.append(math.radians(params[2 * i + 1]))
    amps = np.array(amps) / np.linalg.norm(amps)
    coeff = amps * np.exp(1j * np.array(phases))
    harm = model_harmonics(l)
    density, scale = radial_density(l, selector, zeff)
    q = 4.0 * math.pi * math.sqrt(s2)
    u = np.array(u) / np.linalg.norm(u)
    x, w = np.polynomial.legendre.leggauss(40)
    nphi = 64
    total = 0.0
    for ct, wt in zip(x, w):
        st = math.sqrt(1.0 - ct * ct)
        polar = math.acos(ct)
        for j in range(nphi):
            az = 2.0 * math.pi * j / nphi
            psi = sum(c * real_harmonic(l, m, ty, polar, az) for c, (m, ty) in zip(coeff, harm))
            ang = abs(psi) ** 2
            mu = u @ np.array([st * math.cos(az), st * math.sin(az), ct])
            k = q * mu
            rad, _ = integrate.quad(lambda r: density(r) * math.cos(k * r) * r * r, 0.0, 80.0 * scale,
                                    epsabs=1e-13, epsrel=1e-11, limit=400)
            total += wt * (2.0 * math.pi / nphi) * ang * rad
    return occ * total


def main():
    rng = np.random.default_rng(54)
    lines = [header("tools/structure_factors/make_orbital_fixtures.py", ["python3-scipy", "python3-numpy"])]
    for l, selector, zeff in [(1, 2, 3.2), (1, -2, 2.5), (2, 3, 8.5), (2, -3, 3.0), (3, 4, 12.0), (3, -4, 4.0)]:
        for case in range(3):
            s2 = [0.0, 0.02, 0.09][case]
            u = rng.normal(size=3)
            params = [float(rng.uniform(0.5, 2.0))]
            params.append(float(rng.uniform(-1.0, 1.0)))
            for _ in range(2 * l):
                params.append(float(rng.uniform(-1.0, 1.0)))
                params.append(float(rng.uniform(-400.0, 400.0)))
            params.append(zeff)
            f = form_factor(l, selector, s2, u, params)
            words = [str(l), str(selector), f"{s2}"] + [f"{v:.7f}" for v in u] + [f"{v:.7f}" for v in params]
            lines.append("orb " + " ".join(words) + f" {f:.9e}")
    with open(OUT, "w") as fh:
        fh.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
