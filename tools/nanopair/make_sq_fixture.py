#!/usr/bin/python3
"""G(r) of an analytic S(Q) by scipy quadrature, for the sine transform.

S(Q) - 1 = exp(-(0.15 Q)^2 / 2) sin(2.5 Q) / (2.5 Q) on Q = 0.05 .. 30 by
0.01; G(r) = 2/pi int Q (S(Q) - 1) sin(Q r) W(Q, r) dQ over that range, W = 1
and the MODIF window (A 0.95, B 10, C 0): W = 3 (sin x - x cos x) / x^3 with
x = Q 2 pi / Qmax (1 - A exp(-4 ln 2 (r - C)^2 / B)). Writes
programs/nanopair/pdf/tests/data/sq_transform.txt.
"""
import math
import os
import sys

import numpy
from scipy import integrate

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))
from fixture_header import header  # noqa: E402

SCRIPT = "tools/nanopair/make_sq_fixture.py"
PACKAGES = ["python3-scipy", "python3-numpy"]

Q1, QN = 0.05, 30.0
A, B, C = 0.95, 10.0, 0.0


def y(q):
    return math.exp(-0.5 * (0.15 * q) ** 2) * math.sin(2.5 * q) / (2.5 * q)


def window(q, r):
    x = q * 2.0 * math.pi / QN * (1.0 - A * math.exp(-2.7725887 * (r - C) ** 2 / B))
    if abs(x) < 1.0e-3:
        return 1.0 - x * x / 10.0
    return 3.0 * (math.sin(x) - x * math.cos(x)) / x ** 3


def g(r, modif):
    def f(q):
        return q * y(q) * math.sin(q * r) * (window(q, r) if modif else 1.0)
    value, _ = integrate.quad(f, Q1, QN, limit=2000, epsabs=1.0e-10)
    return 2.0 / math.pi * value


def main():
    out = os.path.join(HERE, "..", "..", "programs", "nanopair", "pdf", "tests", "data", "sq_transform.txt")
    with open(out, "w") as f:
        f.write(header(SCRIPT, PACKAGES) + "\n")
        f.write("# r  G  G with the MODIF window\n")
        for r in numpy.arange(0.5, 10.0001, 0.05):
            f.write("%.5f %.8e %.8e\n" % (r, g(r, False), g(r, True)))


if __name__ == "__main__":
    main()
