"""Instrumental profiles of a delta spectrum computed with python3-numpy, for
the broadening tests of the stacking-fault program.

    /usr/bin/python3 tools/laminar/make_broadening_fixtures.py \
        > programs/laminar/powder/tests/data/broadening_delta.txt

A pattern of N points from 2theta0 in steps of s degrees holds 1 at one
point j0 (1-based) and 0 elsewhere. Broadened, point j holds the profile's
area over its step, s * P(x) with x = (j - j0) s, P the area-normalised
profile in degrees of 2theta:
- Gaussian of full width H: exp(-4 ln2 x^2/H^2) 2 sqrt(ln2/pi)/H;
- Lorentzian of full width H: (2/(pi H)) / (1 + 4 x^2/H^2);
- pseudo-Voigt (1 - eta) G + eta L of the total width H and mixing eta of
  the Thompson-Cox-Hastings approximation from the Gaussian width
  HG^2 = u tan^2 + v tan + w + 4 ln2 lambda^2 / (pi Dg^2 cos^2) (Scherrer,
  degrees^2) and the Lorentzian width HL = x tan + 2 lambda/(pi Dl cos)
  (degrees), at the Bragg angle of the point j0; with a second wavelength a
  second profile of intensity ratio r sits higher by
  2 tan(theta) |lambda2 - lambda1| / lambda1 (radians of 2theta).
The constant-width Gaussian and Lorentzian of the program leave the first
point of the pattern out (it neither gives nor receives), so it is 0 there.

Lines: "case name N 2theta0 step j0 params..." then "values v1 .. vN"."""
import math
import os
import sys

import numpy as np

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from fixture_header import header  # noqa: E402

LN2 = math.log(2.0)


def gauss(x, h):
    return np.exp(-4.0 * LN2 * x * x / (h * h)) * 2.0 * math.sqrt(LN2 / math.pi) / h


def lorentz(x, h):
    return (2.0 / (math.pi * h)) / (1.0 + 4.0 * x * x / (h * h))


def tch(hg, hl):
    """Total width and mixing of the Thompson-Cox-Hastings pseudo-Voigt
    (numbers or numpy arrays)."""
    h = (hg ** 5 + 2.69269 * hg ** 4 * hl + 2.42843 * hg ** 3 * hl ** 2 + 4.47163 * hg ** 2 * hl ** 3
         + 0.07842 * hg * hl ** 4 + hl ** 5) ** 0.2
    q = hl / h
    eta = np.maximum(1.36603 * q - 0.47719 * q * q + 0.11116 * q ** 3, 1e-6)
    return h, eta


def widths(tth, lam, u, v, w, x, dg, dl):
    """Gaussian width (u, v, w and the Scherrer size term) and Lorentzian
    width (x and the size term) in degrees at 2theta (degrees, or arrays)."""
    th = np.radians(tth) / 2.0
    t, c = np.tan(th), np.cos(th)
    rad2deg = 180.0 / math.pi
    hg = np.sqrt(u * t * t + v * t + w + 4.0 * LN2 * (lam * rad2deg) ** 2 / (math.pi * dg * dg * c * c))
    hl = x * t + 2.0 * lam * rad2deg / (math.pi * dl * c)
    return hg, hl


def emit(name, n, tth0, step, j0, params, values):
    print(f"case {name} {n} {tth0!r} {step!r} {j0} " + " ".join(repr(float(p)) for p in params))
    print("values " + " ".join(repr(float(v)) for v in values))


def main():
    print(header("tools/laminar/make_broadening_fixtures.py", ["python3-numpy"]))
    n, tth0, step, j0 = 401, 10.0, 0.02, 201
    x = (np.arange(1, n + 1) - j0) * step
    for name, f, h in (("gaussn", gauss, 0.1), ("lornzn", lorentz, 0.15)):
        v = step * f(x, h)
        v[0] = 0.0
        emit(name, n, tth0, step, j0, [h], v)
    for case, (tth0_pv, lam, lam2, ratio) in enumerate(((40.0, 1.5406, 0.0, 0.0), (60.0, 1.5406, 1.5444, 0.5))):
        u, vv, w, xx, dg, dl = 0.02, -0.01, 0.01, 0.03, 800.0, 1200.0
        tth = tth0_pv + (j0 - 1) * step
        h, eta = tch(*widths(tth, lam, u, vv, w, xx, dg, dl))
        t = math.tan(math.radians(tth) / 2.0)
        v = step * ((1.0 - eta) * gauss(x, h) + eta * lorentz(x, h))
        if lam2:
            shift = math.degrees(2.0 * t * abs(lam2 - lam) / lam)
            v += ratio * step * ((1.0 - eta) * gauss(x - shift, h) + eta * lorentz(x - shift, h))
        emit(f"pv{case + 1}", n, tth0_pv, step, j0, [lam, lam2, ratio, u, vv, w, xx, dg, dl], v)


if __name__ == "__main__":
    main()
