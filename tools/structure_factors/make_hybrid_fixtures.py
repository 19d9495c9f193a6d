#!/usr/bin/python3
"""Writes refinement/structure_factors/tests/data/hybrid_quadrature.txt: the
complex form factor F(q) = integral of rho(r) exp(i q.r) d3r of the density
of an sp hybrid and of a multipole expansion, by direct quadrature: scipy
quad over r (cosine and sine weights) at every node of a Gauss-Legendre
(cos theta) x uniform (phi) grid of directions, the grid's polar axis along
q.

sp hybrid, amplitudes normalised over the four of them:
  psi = R_p(r) [a1 y11+ + a2 e^(i phi1) y11- + a3 e^(i phi2) y10]
        + a0 e^(i phi0) R_s(r) y00,   rho = Occ |psi|^2.
Radial functions: hydrogen-like (radial model >= 0) from scipy's
genlaguerre, R_nl ~ rho^l exp(-rho/2) L^(2l+1)_(n-l-1)(rho), rho = 2 Zeff r /
(n a0), normalised by quad; Slater (radial model < 0) R ~ r^n exp(-zeta r),
normalised, zeta in inverse angstroms. The p function has n = |np|, the s
function n = |ns|.

Multipole expansion: rho = sum over terms of P R(n, zeta) d(r/|r|), R(n,
zeta) = zeta^(n+3) / (n+2)! r^n exp(-zeta r), zeta = Zed / a0, d_lm = L_lm y_lm
the density-normalised harmonics: L_lm = 2 / integral of |y_lm| over the
sphere (l >= 1; computed here by quad between the roots of the Legendre
function), d00 = 1 / (4 pi). A term with Zed <= 0 is absent.

The real harmonics y(l, m, +-) are sqrt(2) Re and sqrt(2) Im of scipy's
complex sph_harm (Condon-Shortley sign), y(l, 0) = Y_l^0.

Record layouts:
  disp model np ns s2 ux uy uz  Occ A(11+) A(11-) Phi(11-) A(10+) Phi(10+)
       A(00+) Phi(00+) Zeff(p) Zeff(s)  FR FI
  mult ns1 ns2 n1 n2 n3 n4 s2 ux uy uz  p1 .. p32  FR FI

Run once from the repository root:
    /usr/bin/python3 tools/structure_factors/make_hybrid_fixtures.py
"""
import math
import os
import sys

import numpy as np
from scipy import integrate, optimize, special

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from fixture_header import header  # noqa: E402

OUT = "refinement/structure_factors/tests/data/hybrid_quadrature.txt"
A0 = 0.52917725
N_MU, N_PHI = 64, 64


def real_harmonic(l, m, cos_type, polar, azimuth):
    y = special.sph_harm(m, l, azimuth, polar)
    if m == 0:
        return y.real
    return math.sqrt(2.0) * (y.real if cos_type else y.imag)


def abs_integral(l, m, cos_type):
    """Integral of |y_lm| over the unit sphere."""
    phi0 = 0.1234
    trig = math.cos(m * phi0) if cos_type else math.sin(m * phi0)
    g = lambda x: real_harmonic(l, m, cos_type, math.acos(x), phi0) / trig  # noqa: E731
    xs = np.linspace(-1.0, 1.0, 4001)
    gs = [g(x) for x in xs]
    roots = [optimize.brentq(g, xs[i], xs[i + 1], xtol=1e-15) for i in range(len(xs) - 1)
             if gs[i] * gs[i + 1] < 0.0]
    edges = [-1.0] + roots + [1.0]
    part = sum(integrate.quad(lambda x: abs(g(x)), a, b, epsabs=1e-14, epsrel=1e-13)[0]
               for a, b in zip(edges[:-1], edges[1:]))
    return part * (4.0 if m > 0 else 2.0 * math.pi)


def density_harmonic(l, m, cos_type):
    """d_lm as a function of (polar, azimuth)."""
    if l == 0:
        return lambda polar, az: 1.0 / (4.0 * math.pi)
    factor = 2.0 / abs_integral(l, m, cos_type)
    return lambda polar, az: factor * real_harmonic(l, m, cos_type, polar, az)


def hydrogen(n, l, zeff):
    expo = 2.0 * zeff / (n * A0)
    lag = special.genlaguerre(n - l - 1, 2 * l + 1)
    raw = lambda r: (expo * r) ** l * math.exp(-expo * r / 2.0) * lag(expo * r)  # noqa: E731
    scale = 2.0 * n * n / expo
    norm, _ = integrate.quad(lambda r: raw(r) ** 2 * r * r, 0.0, 60.0 * scale, epsabs=1e-15, epsrel=1e-13,
                             limit=400)
    c = 1.0 / math.sqrt(norm)
    return (lambda r: c * raw(r)), scale


def slater(power, zeta):
    """The radial function whose square is the normalised Slater density."""
    c = math.sqrt((2.0 * zeta) ** (2 * power + 3) / math.factorial(2 * power + 2))
    return (lambda r: c * r**power * math.exp(-zeta * r)), (power + 2) / zeta


def transform(f, k, extent):
    """Integral of f(r) exp(i k r) r^2 dr as (real, imaginary)."""
    top = 80.0 * extent
    g = lambda r: f(r) * r * r  # noqa: E731
    if abs(k) < 1e-12:
        return integrate.quad(g, 0.0, top, epsabs=1e-14, epsrel=1e-12, limit=400)[0], 0.0
    re = integrate.quad(g, 0.0, top, weight="cos", wvar=k, epsabs=1e-14, epsrel=1e-12, limit=400)[0]
    im = integrate.quad(g, 0.0, top, weight="sin", wvar=k, epsabs=1e-14, epsrel=1e-12, limit=400)[0]
    return re, im


def plane_wave_transform(terms, s2, u):
    """terms: (radial f(r), its extent, angular g(polar, azimuth)); the sum of
    their transforms with q along u."""
    q = 4.0 * math.pi * math.sqrt(s2)
    u = np.array(u) / np.linalg.norm(u)
    e1 = np.cross(u, [1.0, 0.0, 0.0] if abs(u[0]) < 0.9 else [0.0, 1.0, 0.0])
    e1 /= np.linalg.norm(e1)
    e2 = np.cross(u, e1)
    mus, wmu = np.polynomial.legendre.leggauss(N_MU)
    total = 0.0 + 0.0j
    for f, extent, g in terms:
        for mu, wt in zip(mus, wmu):
            st = math.sqrt(1.0 - mu * mu)
            ang = 0.0
            for j in range(N_PHI):
                az = 2.0 * math.pi * j / N_PHI
                v = st * math.cos(az) * e1 + st * math.sin(az) * e2 + mu * u
                ang += g(math.acos(max(-1.0, min(1.0, v[2]))), math.atan2(v[1], v[0]))
            ang *= 2.0 * math.pi / N_PHI
            if ang == 0.0:
                continue
            re, im = transform(f, q * mu, extent)
            total += wt * ang * (re + 1j * im)
    return total


def disp_form_factor(model, np_, ns, s2, u, params):
    occ, zp, zs = params[0], params[8], params[9]
    amps = np.array([params[1], params[2], params[4], params[6]])
    amps = amps / np.linalg.norm(amps)
    ph = [0.0, math.radians(params[3]), math.radians(params[5]), math.radians(params[7])]
    c = amps * np.exp(1j * np.array(ph))  # y11+, y11-, y10, y00
    if model < 0:
        (rp, ep), (rs, es) = slater(abs(np_), zp), slater(abs(ns), zs)
    else:
        (rp, ep), (rs, es) = hydrogen(abs(np_), 1, zp), hydrogen(abs(ns), 0, zs)
    y00 = 0.5 / math.sqrt(math.pi)

    def p_part(polar, az):
        return (c[0] * real_harmonic(1, 1, True, polar, az) + c[1] * real_harmonic(1, 1, False, polar, az) +
                c[2] * real_harmonic(1, 0, True, polar, az))

    terms = [
        (lambda r: rp(r) ** 2, ep, lambda polar, az: abs(p_part(polar, az)) ** 2),
        (lambda r: rs(r) ** 2, es, lambda polar, az: abs(c[3] * y00) ** 2),
        (lambda r: rs(r) * rp(r), max(ep, es),
         lambda polar, az: 2.0 * (p_part(polar, az) * np.conj(c[3] * y00)).real),
    ]
    return occ * plane_wave_transform(terms, s2, u)


# Parameter index (0-based) of the first population of each order and the
# harmonics of the order in parameter order: sine type m = L .. 1, then
# cosine type m = 0 .. L.
MULT_FIRST = {1: 4, 2: 8, 3: 14, 4: 22}


def mult_harmonics(big):
    return [(m, False) for m in range(big, 0, -1)] + [(m, True) for m in range(0, big + 1)]


def mult_form_factor(powers, s2, u, params):
    def radial(n, zed):
        zeta = zed / A0
        c = zeta ** (n + 3) / math.factorial(n + 2)
        return (lambda r: c * r**n * math.exp(-zeta * r)), (n + 2) / zeta

    terms = []
    for pop, zed, n in [(params[0], params[1], powers[0]), (params[2], params[3], powers[1])]:
        if zed > 0.0 and pop != 0.0:
            f, e = radial(n, zed)
            terms.append((f, e, lambda polar, az, p=pop: p / (4.0 * math.pi)))
    for big in range(1, 5):
        first = MULT_FIRST[big]
        zed, n = params[first + 2 * big + 1], powers[big + 1]
        if zed <= 0.0:
            continue
        f, e = radial(n, zed)
        harm = [(params[first + i], density_harmonic(big, m, ty)) for i, (m, ty) in enumerate(mult_harmonics(big))]
        terms.append((f, e, lambda polar, az, h=harm: sum(p * d(polar, az) for p, d in h)))
    return plane_wave_transform(terms, s2, u)


def fmt(v):
    return f"{v:.7f}"


def main():
    rng = np.random.default_rng(5452)
    lines = [header("tools/structure_factors/make_hybrid_fixtures.py",
                    ["python3-scipy", "python3-numpy"])]
    for model, np_, ns, zp, zs in [(0, 2, 2, 3.2, 2.6), (0, 3, 3, 5.5, 4.0), (0, 3, 4, 6.0, 3.5),
                                   (-1, 1, 0, 2.4, 1.8), (-1, 2, 1, 3.0, 2.2), (-1, -3, -2, 2.8, 2.5)]:
        for s2 in [0.0, 0.03, 0.1]:
            u = rng.normal(size=3)
            params = [float(rng.uniform(0.5, 2.0))]
            params.append(float(rng.uniform(-1.0, 1.0)))
            for _ in range(3):
                params.append(float(rng.uniform(-1.0, 1.0)))
                params.append(float(rng.uniform(-400.0, 400.0)))
            params += [zp, zs]
            params = [float(fmt(v)) for v in params]
            u = [float(fmt(v)) for v in u]
            f = disp_form_factor(model, np_, ns, s2, u, params)
            words = [str(model), str(np_), str(ns), f"{s2}"] + [fmt(v) for v in u] + [fmt(v) for v in params]
            lines.append("disp " + " ".join(words) + f" {f.real:.9e} {f.imag:.9e}")
    # Powers (ns1, ns2, n1, n2, n3, n4) and exponents (Zed(s1), Zed(s2),
    # Zed(1) .. Zed(4), inverse bohr); a zero exponent drops its term; the
    # last set reaches powers past 12.
    for powers, zeds in [((2, 4, 2, 2, 3, 4), (3.0, 1.8, 2.6, 2.4, 2.9, 3.3)),
                         ((4, 0, 4, 4, 4, 4), (2.5, 0.0, 2.2, 2.7, 0.0, 2.4)),
                         ((6, 8, 11, 12, 13, 14), (4.5, 5.5, 6.0, 6.5, 7.5, 8.0))]:
        for s2 in [0.0, 0.04, 0.12]:
            u = [float(fmt(v)) for v in rng.normal(size=3)]
            params = [float(fmt(v)) for v in rng.uniform(-1.0, 1.0, size=32)]
            for idx, zed in zip([1, 3, 7, 13, 21, 31], zeds):
                params[idx] = zed
            f = mult_form_factor(powers, s2, u, params)
            words = [str(p) for p in powers] + [f"{s2}"] + [fmt(v) for v in u] + [fmt(v) for v in params]
            lines.append("mult " + " ".join(words) + f" {f.real:.9e} {f.imag:.9e}")
    with open(OUT, "w") as fh:
        fh.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
