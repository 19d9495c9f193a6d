#!/usr/bin/python3
"""Contributions of the profile-point file test: the weight of each
reflection at each written point, multiplicity-Lorentz-polarisation factor
times correction times the area-normalised pseudo-Voigt of FWHM H and mixing
eta at the point, eta 2/(pi H)/(1 + 4 z^2) + (1 - eta) 2 sqrt(ln 2/pi)/H
exp(-4 ln 2 z^2), z = (x - x_k)/H; and the calculated net counts of each
point, scale times the sum of contribution times F^2.

The pattern (2theta 10 to 12 in steps of 0.1), the reflections and the
points with their contributing ranges are those of the test.

Run once from the repository root:
    /usr/bin/python3 tools/final_output/spr_contributions.py \\
        > refinement/final_output/tests/data/spr_contributions.txt
"""
import math
import os
import sys

import numpy as np

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from fixture_header import header  # noqa: E402

SCALE = 2.0
# position, H, eta, LPC factor, correction, F^2
REFLECTIONS = [(10.52, 0.12, 0.4, 11.0, 1.0, 100.0), (11.00, 0.13, 0.5, 12.0, 0.9, 200.0),
               (11.03, 0.13, 0.5, 13.0, 1.0, 300.0), (12.50, 0.14, 0.6, 14.0, 1.0, 400.0),
               (11.50, 0.14, 0.6, 15.0, 1.1, 500.0), (9.00, 0.14, 0.6, 16.0, 1.0, 600.0)]
# point index and its first and last contributing reflection
POINTS = [(6, 1, 2), (11, 1, 5)]


def pseudo_voigt(dx, h, eta):
    z2 = (dx / h) ** 2
    return eta * 2 / (math.pi * h) / (1 + 4 * z2) \
        + (1 - eta) * 2 * math.sqrt(math.log(2) / math.pi) / h * np.exp(-4 * math.log(2) * z2)


def main():
    print(header("tools/final_output/spr_contributions.py", ["python3-numpy"]))
    for i, first, last in POINTS:
        x = 10.0 + 0.1 * (i - 1)
        total = 0.0
        for r in range(first, last + 1):
            pos, h, eta, lpc, corr, f2 = REFLECTIONS[r - 1]
            c = float(pseudo_voigt(x - pos, h, eta)) * lpc * corr
            total += SCALE * c * f2
            print("c", i, r, f"{c:.8g}")
        print("sum", i, f"{total:.8g}")


if __name__ == "__main__":
    main()
