"""Reference values of the nine peak shapes: each shape evaluated in double
precision at a few offsets, its area over a finite range by scipy's quad,
and scipy's voigt_profile beside the pseudo-Voigt of Gaussian and
Lorentzian widths.

    /usr/bin/python3 tools/peak_profiles/shape_reference.py \
        > library/peak_profiles/tests/data/shape_reference.txt
"""
import math
import os
import sys

import numpy as np
from scipy.integrate import quad
from scipy.special import voigt_profile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from fixture_header import header  # noqa: E402

LN2 = math.log(2.0)


def gauss(x, H):
    return 2.0 * math.sqrt(LN2 / math.pi) / H * math.exp(-4.0 * LN2 * x * x / (H * H))


def lorentz(x, H):
    return 2.0 / (math.pi * H) / (1.0 + 4.0 * x * x / (H * H))


def pv(x, H, eta):
    return (1.0 - eta) * gauss(x, H) + eta * lorentz(x, H)


def split_pv(x, h1, h2, e1, e2):
    H, e = (h1, e1) if x < 0 else (h2, e2)
    # Each half of a height-one shape: half the Gaussian's and Lorentzian's areas.
    half = lambda h, eta: 0.5 * h * ((1 - eta) * math.sqrt(math.pi / (4 * LN2)) + eta * math.pi / 2)  # noqa: E731
    num = (1 - e) * math.exp(-4 * LN2 * x * x / (H * H)) + e / (1 + 4 * x * x / (H * H))
    return num / (half(h1, e1) + half(h2, e2))


def tch(hg, hl):
    H = (hg**5 + 2.69269 * hg**4 * hl + 2.42843 * hg**3 * hl**2 + 4.47163 * hg**2 * hl**3
         + 0.07842 * hg * hl**4 + hl**5) ** 0.2
    q = hl / H
    return H, max(1.36603 * q - 0.47719 * q * q + 0.11116 * q**3, 1e-6)


def pv_gl(x, hg, hl):
    H, eta = tch(hg, hl)
    return pv(x, H, eta)


def b2b(x, a, b):
    n = a * b / (2 * (a + b))
    return n * math.exp(a * x) if x < 0 else n * math.exp(-b * x)


def expo(x, a):
    return 0.0 if x < 0 else a * math.exp(-a * x)


def hat(x, H):
    return 1.0 / H if -H / 2 <= x <= H / 2 else 0.0


def ikeda(x, a, b, R):
    if x < 0:
        return 0.0
    D = a - b
    m = 1 + D * x + (D * x) ** 2 / 2
    o = math.exp(-b * x) - m * math.exp(-a * x)
    t = 2 * R * b / D**3
    return a**3 / 2 * ((1 - R) * x * x * math.exp(-a * x) + t * o)


# name, function, parameters, integration range, breakpoints
CASES = [
    ("gaussian", gauss, [0.3], (-5, 5)),
    ("lorentzian", lorentz, [0.3], (-200, 200)),
    ("pseudo_voigt", pv, [0.4, 0.35], (-200, 200)),
    ("split_pseudo_voigt", split_pv, [0.3, 0.5, 0.2, 0.7], (-200, 200)),
    ("pseudo_voigt_gl", pv_gl, [0.25, 0.15], (-200, 200)),
    ("back_to_back_exp", b2b, [3.0, 1.5], (-30, 60)),
    ("exponential", expo, [2.0], (-5, 40)),
    ("hat", hat, [0.6], (-1, 1)),
    ("ikeda_carpenter", ikeda, [2.5, 0.8, 0.4], (-5, 80)),
]
OFFSETS = [-0.7, -0.25, -0.05, 0.0, 0.1, 0.29, 0.6, 1.3]


def main():
    print(header("tools/peak_profiles/shape_reference.py", ["python3-scipy", "python3-numpy"]))
    print("# value <shape> <x> <value> <params...>; area <shape> <lo> <hi> <area> <params...>;")
    print("# voigt <hg> <hl> <x> <voigt_profile> <pseudo-voigt of hg, hl>")
    for name, f, p, (lo, hi) in CASES:
        ps = " ".join(f"{v:.9g}" for v in p)
        for x in OFFSETS:
            print(f"value {name} {x:.9g} {f(x, *p):.12g} {ps}")
        area, _ = quad(lambda t: f(t, *p), lo, hi, points=[0.0, -p[0] / 2, p[0] / 2], limit=500)
        print(f"area {name} {lo} {hi} {area:.12g} {ps}")
    for hg, hl in [(0.2, 0.0), (0.2, 0.05), (0.15, 0.15), (0.05, 0.2), (1e-9, 0.3)]:
        sigma = hg / (2 * math.sqrt(2 * LN2))
        gamma = hl / 2
        for x in np.linspace(-0.6, 0.6, 13):
            vp = float(voigt_profile(x, sigma, gamma)) if hg > 1e-6 else lorentz(x, hl)
            print(f"voigt {hg:.9g} {hl:.9g} {x:.9g} {vp:.12g} {pv_gl(x, hg, hl):.12g}")


if __name__ == "__main__":
    main()
