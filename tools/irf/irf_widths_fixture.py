"""Instrumental widths of the resolution-file kinds 1, 2, 3 and -1 from
numpy, in double precision from the single-precision inputs, for
refinement/irf/tests/irf_test.cpp:

- kind 1: HG^2 = U t^2 + V t + W, HL = X t + Y / c + Z;
- kind 2: HG^2 as kind 1, HL = (X s + Y) s + Z;
- kind 3: HG^2 = (U s + V) s + W, HL as kind 2;
- kind -1: the pseudo-Voigt of H^2 = U t^2 + V t + W and eta = X + Y s
  turned into the Gaussian and Lorentzian widths of its Voigt function by
  the integral-breadth approximations; HG^2 and HL.

s is the position (2theta in degrees, or the energy), t and t^2 tan(theta)
and its square (the energy and its square), c cos(theta) (1 for energies).

One line a case: kind, U V W X Y Z, s t2 t c, HG^2, HL.

    /usr/bin/python3 tools/irf/irf_widths_fixture.py
"""
import os
import sys

import numpy as np

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from fixture_header import header  # noqa: E402

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "refinement", "irf", "tests", "data",
                   "irf_widths.txt")

f32 = np.float32
# Per kind: U V W X Y Z of the file (for kind -1: U V W Eta0 Eta1 and an
# unused sixth value).
coefficients = {
    1: (0.012, -0.021, 0.031, 0.0042, 0.0153, 0.0011),
    2: (0.012, -0.021, 0.031, 2.0e-5, 1.5e-3, 0.0011),
    3: (3.0e-6, 2.5e-4, 0.012, 2.0e-5, 1.5e-3, 0.0011),
    -1: (0.015, -0.012, 0.021, 0.25, 0.002, 0.0),
}


def angle(two_theta):
    th = np.radians(float(f32(two_theta)) / 2.0)
    return f32(two_theta), f32(np.tan(th) ** 2), f32(np.tan(th)), f32(np.cos(th))


def energy(e):
    return f32(e), f32(float(f32(e)) ** 2), f32(e), f32(1.0)


points = {1: [angle(x) for x in (15.0, 62.5, 141.0)],
          2: [angle(x) for x in (15.0, 62.5, 141.0)] + [energy(x) for x in (18.0, 55.0)],
          3: [energy(x) for x in (18.0, 35.5, 72.0)],
          -1: [angle(x) for x in (15.0, 62.5, 141.0)]}


def widths(kind, c6, s, t2, t, c):
    u, v, w, x, y, z = (float(f32(a)) for a in c6)
    s, t2, t, c = float(s), float(t2), float(t), float(c)
    if kind == 1:
        return u * t2 + v * t + w, x * t + y / c + z
    if kind == 2:
        return u * t2 + v * t + w, (x * s + y) * s + z
    if kind == 3:
        return (u * s + v) * s + w, (x * s + y) * s + z
    h = np.sqrt(max(u * t2 + v * t + w, 0.0))
    eta = x + y * s
    root = np.sqrt(np.pi / np.log(2.0))
    phi = 2.0 * (eta / np.pi + (1.0 - eta) / root)
    beta = h / phi
    rg = 0.642 + 1.4187 * np.sqrt(phi - 2.0 / np.pi) - 2.2043 * phi + 1.8706 * phi * phi
    rl = 2.0207 - 0.4803 * phi - 1.7756 * phi * phi
    hg = 2.0 * beta * rg / root
    return hg * hg, 2.0 / np.pi * beta * rl


with open(OUT, "w") as f:
    f.write(header("tools/irf/irf_widths_fixture.py", ["python3-numpy"]) + "\n")
    for kind, c6 in coefficients.items():
        for s, t2, t, c in points[kind]:
            g, l = widths(kind, c6, s, t2, t, c)
            values = [repr(float(f32(a))) for a in c6] + [repr(float(a)) for a in (s, t2, t, c)]
            f.write(f"{kind} " + " ".join(values) + f" {g:.10e} {l:.10e}\n")
