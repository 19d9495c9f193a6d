#!/usr/bin/python3
"""Writes refinement/structure_factors/tests/data/radial_integrals.txt: the
radial integrals j_L(q) = integral of R(r)^2 j_L(q r) r^2 dr of the magnetic
form-factor models, by scipy quadrature, and the tabulated ones of
python3-periodictable.

  hyd n l Zeff q  j_0 j_2 .. j_2l
      hydrogen-like density of principal number n, orbital number l and
      effective charge Zeff, radial function from scipy's genlaguerre;
  sla p zeta q  j_0 j_2 .. j_min(6, 2p)
      Slater density (2 zeta)^(2p+3) / (2p+2)! r^(2p) exp(-2 zeta r);
  sp n Zs Zp q  j_1
      order-1 integral of the cross density R_ns R_np of hydrogen-like
      functions, the s function of charge Zs and the p function of Zp;
  tab ION s2  <j0> <j2> <j4> <j6>
      periodictable's magnetic_ff of the ion ("nan" where it has none),
      <j2>..<j6> carrying their factor s2 = (q / 4 pi)^2.

Run once from the repository root:
    /usr/bin/python3 tools/structure_factors/make_radial_fixtures.py
"""
import math
import os
import sys

import numpy as np
import periodictable
from scipy import integrate, special

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from fixture_header import header  # noqa: E402

OUT = "refinement/structure_factors/tests/data/radial_integrals.txt"
A0 = 0.52917725
QS = [0.0, 0.5, 2.0, 5.0, 8.0, 12.0]


def radial_integral(density, L, q, scale):
    """Integral of density(r) j_L(q r) r^2 dr, split at multiples of the
    density's length scale so that quad follows the oscillations."""
    f = lambda r: density(r) * special.spherical_jn(L, q * r) * r * r
    edges = np.linspace(0.0, 60.0 * scale, 241)
    total = 0.0
    for a, b in zip(edges[:-1], edges[1:]):
        v, _ = integrate.quad(f, a, b, epsabs=1e-14, epsrel=1e-12, limit=200)
        total += v
    return total


def hydrogen_function(n, l, zeff):
    """R_nl(r) of the hydrogen-like atom, normalised to integral R^2 r^2 dr = 1."""
    rho_scale = 2.0 * zeff / (n * A0)
    lag = special.genlaguerre(n - l - 1, 2 * l + 1)
    norm = math.sqrt(rho_scale**3 * math.factorial(n - l - 1) / (2.0 * n * math.factorial(n + l)))

    def radial(r):
        x = rho_scale * r
        return norm * x**l * math.exp(-0.5 * x) * lag(x)

    return radial, n * n / rho_scale


def hydrogen_density(n, l, zeff):
    radial, scale = hydrogen_function(n, l, zeff)
    return (lambda r: radial(r) ** 2), scale


def slater_density(p, zeta):
    norm = (2.0 * zeta) ** (2 * p + 3) / math.factorial(2 * p + 2)
    return (lambda r: norm * r ** (2 * p) * math.exp(-2.0 * zeta * r)), (p + 1) / zeta


def ion(symbol):
    name = "".join(c for c in symbol if c.isalpha())
    charge = int("".join(c for c in symbol if c.isdigit()))
    el = getattr(periodictable.elements, name.capitalize())
    return el.ion[charge].magnetic_ff[charge]


def main():
    lines = [header("tools/structure_factors/make_radial_fixtures.py", ["python3-scipy", "python3-periodictable"])]
    for n, l, zeff in [(1, 0, 1.0), (2, 1, 3.2), (3, 2, 8.5), (4, 0, 5.0), (4, 3, 12.0), (5, 1, 6.0),
                       (5, 3, 9.0), (6, 2, 10.0), (7, 0, 7.0), (7, 3, 14.0)]:
        density, scale = hydrogen_density(n, l, zeff)
        for q in QS:
            vals = [radial_integral(density, L, q, scale) for L in range(0, 2 * l + 1, 2)]
            lines.append(f"hyd {n} {l} {zeff} {q} " + " ".join(f"{v:.9e}" for v in vals))
    for p, zeta in [(1, 2.0), (2, 3.5), (3, 4.0), (5, 5.5), (6, 6.0), (7, 7.5)]:
        density, scale = slater_density(p, zeta)
        for q in QS:
            vals = [radial_integral(density, L, q, scale) for L in range(0, min(6, 2 * p) + 1, 2)]
            lines.append(f"sla {p} {zeta} {q} " + " ".join(f"{v:.9e}" for v in vals))
    for n, zs, zp in [(2, 3.0, 3.0), (2, 2.5, 4.0), (3, 5.0, 4.2), (4, 6.0, 7.5)]:
        rs, scale_s = hydrogen_function(n, 0, zs)
        rp, scale_p = hydrogen_function(n, 1, zp)
        for q in QS:
            v = radial_integral(lambda r: rs(r) * rp(r), 1, q, max(scale_s, scale_p))
            lines.append(f"sp {n} {zs} {zp} {q} {v:.9e}")
    for symbol in ["FE3", "FE2", "MN2", "CO2", "NI2", "CU2", "CR3", "DY3", "ND3", "GD3", "ER3"]:
        ff = ion(symbol)
        for q in QS:
            s2 = (q / (4.0 * math.pi)) ** 2
            vals = []
            for k, fn in enumerate(["j0_Q", "j2_Q", "j4_Q", "j6_Q"]):
                coeffs = getattr(ff, fn[:2], None)
                vals.append(float(getattr(ff, fn)(q)) if coeffs is not None else float("nan"))
            lines.append(f"tab {symbol} {s2:.9e} " + " ".join(f"{v:.9e}" for v in vals))
    with open(OUT, "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
