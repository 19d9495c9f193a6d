#!/usr/bin/python3
"""Writes refinement/pattern_reflections/tests/data/tof_sample_factors.txt:
the absorption factor c of a time-of-flight entry with its relative
derivatives g1 = (dc/da1)/c, g2 = (dc/da2)/c, and the extinction factor R
with dR/dExtTOF, in double precision with numpy (the derivatives by central
differences), over a table of cases.

Line layout: iabscor a1 a2 bank d ext f2 volume | c g1 g2 R dR
(bank = 2 sin(theta) of the detector bank; lambda = d * bank).

    /usr/bin/python3 tools/pattern_reflections/make_tof_sample_factors.py
"""
import os
import sys

import numpy as np

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from fixture_header import header  # noqa: E402

OUT = "refinement/pattern_reflections/tests/data/tof_sample_factors.txt"


def coefficients(t):
    """The analytical absorption coefficients A1..A10 at t = sin(theta) of the bank."""
    s, q = np.sqrt(t), np.sqrt(np.sqrt(t))
    return [
        1.71133 - 0.0368 * t**2,
        -0.0927 - 0.375 * t**2,
        1.697653,
        (25.99978 - 0.01911 * q) * np.exp(-0.024514 * t) - 26.0456 + 0.109561 * s,
        (0.871081 * t + 1.219077) * t * s - 0.02489 - 0.2327 * t**3 - 0.39499 * t - 1.31268 * t**2,
        0.018167 * t + 0.003045 - 0.03305 * t**2,
        (((0.1002088 - 0.0336778 * t) * t - 0.0877629) * t + 0.11075504) * t + 0.01433902,
        (0.013869 - 0.01249 * t) * np.exp(3.27094 * t) + (13.77317 * t + 0.337894) / (1 + 11.53544 * t) ** 1.555039,
        1.933433 / (1 + 23.12967 * t) ** 1.686715 + 1.163198 - 0.13576 * s,
        0.00044365 - 0.004259 / (1 + 0.41051 * t) ** 148.4202,
    ]


def absorption(kind, a1, a2, lam, A):
    if kind == 1:
        j = a1 * lam + a2
        return 1 - j * (1 - 2 * j / 3) if j <= 0.001 else (1 - np.exp(-2 * j)) / (2 * j)
    if kind == 2:
        x = a1 * lam
        return np.exp(-x * (A[0] + A[1] * x))
    if kind == 3:
        return np.exp(-a1 * lam)
    if kind == 4:
        x = a1 * lam
        if x < 3:
            return np.exp(-x * (A[2] + x * (A[3] + x * (A[4] + x * A[5]))))
        b = (x - 3) * A[7] + 1
        return A[9] + (A[6] - A[9]) / b ** A[8]
    return 1.0


def extinction(ext, f2, lam, volume, bank):
    if ext <= 0:
        return 1.0
    x = ext * f2 * (lam / volume) ** 2
    eb = (1 + x) ** -0.5
    if x < 1:
        el = 1 - x / 2 + x**2 / 4 - 0.104166664 * x**3
    else:
        el = np.sqrt(2 / np.pi) * np.sqrt(1 / x) * (1 - 1 / (8 * x) - 3 / (128 * x**2) - 15 / (1024 * x**3))
    w = bank**2 / 4
    return el + (eb - el) * w


def diff(f, x, h, forward=False):
    if forward:
        return (f(x + h) - f(x)) / h
    return (f(x + h) - f(x - h)) / (2 * h)


CASES = [
    # iabscor a1 a2 bank d ext f2 volume
    (0, 0.3, 0.1, 1.9, 1.2, 0.0, 0.0, 300.0),
    (5, 0.3, 0.1, 1.9, 1.2, 0.0, 0.0, 300.0),
    (1, 0.0, 0.0, 1.9, 1.2, 0.0, 0.0, 300.0),
    (1, 0.0, 0.001, 1.9, 1.2, 0.0, 0.0, 300.0),
    (1, 0.0, 0.0011, 1.9, 1.2, 0.0, 0.0, 300.0),
    (1, 0.25, 0.05, 1.9, 1.6, 0.0, 0.0, 300.0),
    (2, 0.4, 0.0, 1.9, 1.2, 0.0, 0.0, 300.0),
    (3, 0.4, 0.0, 1.414213562, 2.0, 0.0, 0.0, 300.0),
    (4, 0.4, 0.0, 1.9, 1.2, 0.0, 0.0, 300.0),
    (4, 3.0 / (1.2 * 1.9), 0.0, 1.9, 1.2, 0.0, 0.0, 300.0),
    (4, 2.5, 0.0, 1.9, 1.2, 0.0, 0.0, 300.0),
    (0, 0.0, 0.0, 1.414213562, 1.5, 2.0e3, 150.0, 320.0),
    (0, 0.0, 0.0, 1.9, 1.5, 4.0e4, 900.0, 320.0),
    (2, 0.1, 0.0, 1.9, 0.9, 1.0e5, 400.0, 320.0),
    (0, 0.0, 0.0, 1.9, 1.5, 5.0, 0.0, 320.0),
    (0, 0.0, 0.0, 1.9, 1.5, 5.0, 100.0, 320.0),
]


def main():
    lines = [header("tools/pattern_reflections/make_tof_sample_factors.py", ["python3-numpy"])]
    for kind, a1, a2, bank, d, ext, f2, volume in CASES:
        lam = d * bank
        A = coefficients(bank / 2) if kind in (2, 4) else [0.0] * 10
        c = absorption(kind, a1, a2, lam, A)
        # At x = 3 of kind 4 the second form holds from there on.
        g1 = diff(lambda v: absorption(kind, v, a2, lam, A), a1, 1e-9 if kind == 4 else 1e-7,
                  forward=kind == 4 and abs(a1 * lam - 3) < 1e-9) / c
        g2 = diff(lambda v: absorption(kind, a1, v, lam, A), a2, 1e-7) / c
        if kind == 1 and abs(a1 * lam + a2 - 0.001) < 2e-7:
            # At the switch between the series and the closed form: the
            # series' own derivative (the two forms agree to 1e-7 only).
            j = a1 * lam + a2
            q = (4 * j / 3 - 1) / c
            g1, g2 = lam * q, q
        r = extinction(ext, f2, lam, volume, bank)
        dr = diff(lambda v: extinction(v, f2, lam, volume, bank), ext, ext * 1e-6) if ext > 0 else 0.0
        vals = [c, g1, g2, r, dr]
        lines.append(f"{kind} {a1!r} {a2!r} {bank!r} {d!r} {ext!r} {f2!r} {volume!r} "
                     + " ".join(f"{v:.10e}" for v in vals))
    with open(OUT, "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
