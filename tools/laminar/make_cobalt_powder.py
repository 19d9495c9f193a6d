"""The unbroadened powder spectrum of ordered hcp cobalt (a = 2.507 A, layer
spacing 2.035 A, one Co atom a layer, B = 0, neutrons of 1.5406 A, 2theta
10..120 degrees by 0.05), for the stacking-fault program's tests.

    /usr/bin/python3 tools/laminar/make_cobalt_powder.py \\
        > programs/laminar/tests/data/cobalt_powder.txt

The spectrum steps as the program's powder calculation does
(close_packed.spectrum). The intensity per layer along a row is the program's
recursion with its damping rho = 0.999 of every transition, in closed form:
for the alternating stacking A B A B (offset (1/3, 2/3) from A to B),

    I(l) / b^2 = 1 + 2 sum_{n >= 1} rho^n p_n cos(2 pi n l),

p_n = 1 for even n and cos(2 pi (h + 2k) / 3) for odd n, whose integral is
exact through -log(1 - z) and -log(1 - z^2) / 2 with z = rho e^(2 pi i l).
All rows are walked (no sector), each with weight 1, so the spectrum also
checks the sector weights of the 6/mmm group. b^2 = 1 (one scale).

Lines: "spectrum i value" for the points above 1e-7 of the largest
(1-based i, 12 digits), and,
from python3-cctbx, "refl h k l mult 2theta |F|^2" of the crystal's
reflections (P6_3/mmc, Co at 1/3 2/3 1/4 and 2/3 1/3 3/4, unit scattering
length) with "peak 2theta intensity", m |F|^2 / (sin^2 theta cos theta)
summed over the reflections of one 2theta."""
import math
import os
import sys

import numpy as np
from cctbx import crystal

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from fixture_header import header  # noqa: E402
import close_packed  # noqa: E402

A, C_LAYER = 2.507, 2.035
WAVELENGTH = 1.5406
TTH_MIN, TTH_MAX, TTH_STEP = 10.0, 120.0, 0.05
RHO = 0.999


def antiderivative(h, k, l):
    c = math.cos(2.0 * math.pi * (h + 2 * k) / 3.0)
    z = RHO * np.exp(2j * np.pi * l)
    s = c * -np.log(1.0 - z) + (1.0 - c) * -0.5 * np.log(1.0 - z * z)
    return l + s.imag / np.pi


def oracle():
    symmetry = crystal.symmetry(unit_cell=(A, A, 2.0 * C_LAYER, 90, 90, 120), space_group_symbol="P63/mmc")

    def echo(t, hkl, m, f2):
        print(f"refl {hkl[0]} {hkl[1]} {hkl[2]} {m} {t!r} {f2!r}")

    for t, value in close_packed.peaks(symmetry, [("Co", (1 / 3, 2 / 3, 0.25), 1.0)], WAVELENGTH, TTH_MIN,
                                       TTH_MAX, echo):
        print(f"peak {t!r} {value!r}")


def main():
    print(header("tools/laminar/make_cobalt_powder.py", ["python3-numpy", "python3-cctbx"]))
    values = close_packed.spectrum(A, C_LAYER, WAVELENGTH, TTH_MIN, TTH_MAX, TTH_STEP, antiderivative)
    top = values.max()
    for i, v in enumerate(values):
        if v > 1e-7 * top:
            print(f"spectrum {i + 1} {v:.12g}")
    oracle()


if __name__ == "__main__":
    main()
