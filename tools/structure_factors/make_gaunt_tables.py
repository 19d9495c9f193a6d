#!/usr/bin/python3
"""Writes refinement/structure_factors/ff_gaunt_data.cpp: the real Gaunt
coefficients G = integral over the unit sphere of y(l, k1) y(l, k2) y(L, K)
of the products of two real spherical harmonics of degree l = 1, 2, 3 into
the harmonics of even degree L = 0 .. 2l, from python3-sympy's gaunt.

The real harmonics are those of the library's Real_Harmonic: Condon-Shortley
sign in the associated Legendre function,
  y(l, m, cos) = (Y_l^m + (-1)^m Y_l^-m) / sqrt(2),
  y(l, m, sin) = (Y_l^m - (-1)^m Y_l^-m) / (i sqrt(2)),   m > 0,
  y(l, 0)      = Y_l^0,
with Y_l^m the complex harmonics of sympy (Condon-Shortley sign included).
Harmonics of degree l are indexed k = 0 .. 2l in the order m = l-, .., 1-,
0, 1+, .., l+ (k < l: sine type of order l - k; k = l: order 0; k > l:
cosine type of order k - l). Only the pairs k1 <= k2 and the (L, K) with a
non-zero G are written, G itself (a cross product k1 < k2 enters a density
twice).

Run once from the repository root:
    /usr/bin/python3 tools/structure_factors/make_gaunt_tables.py
"""
import os
import sys

import sympy
from sympy import I, sqrt
from sympy.physics.wigner import gaunt

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from fixture_header import header  # noqa: E402

OUT = "refinement/structure_factors/ff_gaunt_data.cpp"


def order(l, k):
    """(m, p) of harmonic k of degree l: p = 1 cosine type (and m = 0), 0 sine type."""
    return (l - k, 0) if k < l else (k - l, 1)


def complex_parts(l, k):
    """The real harmonic k of degree l as {m: coefficient of Y_l^m}."""
    m, p = order(l, k)
    if m == 0:
        return {0: sympy.Integer(1)}
    s = (-1) ** m
    if p == 1:
        return {m: 1 / sqrt(2), -m: s / sqrt(2)}
    return {m: 1 / (I * sqrt(2)), -m: -s / (I * sqrt(2))}


def real_gaunt(l1, k1, l2, k2, l3, k3):
    total = sympy.Integer(0)
    for m1, c1 in complex_parts(l1, k1).items():
        for m2, c2 in complex_parts(l2, k2).items():
            for m3, c3 in complex_parts(l3, k3).items():
                if m1 + m2 + m3 != 0:
                    continue
                total += c1 * c2 * c3 * gaunt(l1, l2, l3, m1, m2, m3)
    value = sympy.nsimplify(sympy.simplify(sympy.expand(total)))
    assert sympy.im(value) == 0, (l1, k1, k2, l3, k3, value)
    return sympy.re(value)


def main():
    lines = [
        header("tools/structure_factors/make_gaunt_tables.py", ["python3-sympy"], comment="//"),
        "// Real Gaunt coefficients of products of two real spherical harmonics of",
        "// degree 1, 2 and 3 (see ff_gaunt.hpp for the layout); the exact value of",
        "// each entry is its comment.",
        '#include "qd/structure_factors/ff_gaunt.hpp"',
        "",
        "namespace qd::structure_factors {",
        "",
        "namespace {",
        "",
    ]
    for l in (1, 2, 3):
        lines.append(f"constexpr Gaunt_Term Gaunt_{l}[] = {{")
        for k1 in range(2 * l + 1):
            for k2 in range(k1, 2 * l + 1):
                for big in range(0, 2 * l + 1, 2):
                    for k3 in range(2 * big + 1):
                        g = real_gaunt(l, k1, l, k2, big, k3)
                        if g == 0:
                            continue
                        lines.append(f"    {{{k1}, {k2}, {big}, {k3}, {float(g):.9e}f}},  // {sympy.sstr(g)}")
        lines.append("};")
        lines.append("")
    lines += [
        "}  // namespace",
        "",
        "std::span<const Gaunt_Term> Real_Gaunt_Terms(int32_t l) {",
        "  switch (l) {",
        "    case 1:",
        "      return Gaunt_1;",
        "    case 2:",
        "      return Gaunt_2;",
        "    case 3:",
        "      return Gaunt_3;",
        "    default:",
        "      return {};",
        "  }",
        "}",
        "",
        "}  // namespace qd::structure_factors",
    ]
    with open(OUT, "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
