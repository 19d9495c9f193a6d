#!/usr/bin/python3
"""Reference values of the axial-divergence peak for the peak-shape tests.

The model: a pseudo-Voigt of FWHM H and mixing eta convolved with the
weight function of axial divergence for a sample of half-length S and a
detector slit of half-height D (both over the sample-detector distance):
with h(2phi) = sqrt(cos^2(2phi)/cos^2(2theta) - 1), the weight is
(S + D - h)/(h |cos 2phi|) from the lowest angle 2phi_min (h = S + D) to the
inflection angle (h = |S - D|), and 2 min(S, D)/(h |cos 2phi|) from there to
the Bragg angle, where it has an integrable 1/sqrt singularity. The profile
is the integral of weight times pseudo-Voigt over the weight's integral,
both evaluated with scipy.integrate.quad (algebraic end weight at the Bragg
angle). Above 90 degrees the tail lies on the high-angle side.

The derivatives with respect to T, H, eta, S and D are central differences
of the same integrals.

Run once from the repository root:
    /usr/bin/python3 tools/peak_shapes/axial_reference.py \
        > refinement/peak_shapes/tests/data/axial_reference.txt
    /usr/bin/python3 tools/peak_shapes/axial_reference.py derivatives \
        > refinement/peak_shapes/tests/data/axial_derivatives.txt
"""
import math

import numpy as np
import scipy
from scipy import integrate

CASES = [
    # T, H, eta, S, D
    (30.0, 0.10, 0.5, 0.020, 0.010),
    (30.0, 0.10, 0.3, 0.015, 0.015),
    (12.0, 0.08, 0.7, 0.010, 0.030),
    (140.0, 0.20, 0.4, 0.030, 0.020),
]


def pv(u, h, eta):
    g = 2.0 * math.sqrt(math.log(2.0) / math.pi) / h * math.exp(-4.0 * math.log(2.0) * (u / h) ** 2)
    l = 2.0 / (math.pi * h) / (1.0 + 4.0 * (u / h) ** 2)
    return eta * l + (1.0 - eta) * g


def profile(x, t, h, eta, s, d):
    rad = math.pi / 180.0
    c = math.cos(t * rad)
    phi_min = math.acos(math.sqrt((s + d) ** 2 + 1.0) * c) / rad
    ratio_infl = math.sqrt((s - d) ** 2 + 1.0) * c
    phi_infl = math.acos(ratio_infl) / rad if abs(s - d) > 1e-12 else t

    def hh(p):
        cc = math.cos(p * rad)
        return math.sqrt(max(cc * cc / (c * c) - 1.0, 0.0))

    def weight(p):
        hp = hh(p)
        cc = abs(math.cos(p * rad))
        beyond = abs(p - phi_min) > abs(phi_infl - phi_min)
        if beyond:
            return 2.0 * min(s, d) / (hp * cc)
        return (s + d - hp) / (hp * cc)

    # The singular end is the Bragg angle: on the segment from the
    # inflection angle to it, sqrt(|p - t|) is taken out of the integrand and
    # applied by quad as an algebraic weight; the segment below is regular.
    # (An inflection angle close to the Bragg angle stays inside the
    # singular segment, where the weight's kink does quad no harm.)
    m = phi_infl if abs(phi_infl - t) > 0.05 * abs(t - phi_min) else phi_min

    def reg(f):
        def g(p):
            if abs(p - t) < 1e-12:  # the limit at the Bragg angle itself
                p = t + (1e-12 if t < m else -1e-12)
            return f(p) * math.sqrt(abs(p - t))
        return g

    def total(f):
        lo, hi = min(m, t), max(m, t)
        wvar = (0.0, -0.5) if t == hi else (-0.5, 0.0)
        v = integrate.quad(reg(f), lo, hi, weight="alg", wvar=wvar, limit=400, epsabs=0.0, epsrel=1e-9)[0]
        if m != phi_min:
            v += abs(integrate.quad(f, min(phi_min, m), max(phi_min, m), limit=400, epsabs=0.0,
                                    epsrel=1e-9)[0])
        return v

    num = total(lambda p: weight(p) * pv(x - p, h, eta))
    den = total(weight)
    return num / den


def derivatives():
    print("# tools/peak_shapes/axial_reference.py derivatives, scipy %s numpy %s: "
          "T H eta S_L D_L x value dT dH deta dS dD" % (scipy.__version__, np.__version__))
    steps = [1e-4, 1e-4, 1e-4, 1e-5, 1e-5]
    for case in CASES:
        t, h, eta, s, d = case
        side = -1.0 if t < 90.0 else 1.0
        for k in range(-6, 21, 3):
            x = t + side * 0.05 * k
            out = []
            for w in range(5):
                up, dn = list(case), list(case)
                up[w] += steps[w]
                dn[w] -= steps[w]
                out.append((profile(x, *up) - profile(x, *dn)) / (2 * steps[w]))
            print("%.4f %.4f %.3f %.4f %.4f %.5f %.9e " % (t, h, eta, s, d, x, profile(x, *case))
                  + " ".join("%.6e" % v for v in out))


def main():
    print("# tools/peak_shapes/axial_reference.py, scipy %s numpy %s: T H eta S_L D_L x value"
          % (scipy.__version__, np.__version__))
    for t, h, eta, s, d in CASES:
        side = -1.0 if t < 90.0 else 1.0
        for k in range(-6, 21):
            x = t + side * 0.05 * k
            print("%.4f %.4f %.3f %.4f %.4f %.5f %.9e" % (t, h, eta, s, d, x, profile(x, t, h, eta, s, d)))


if __name__ == "__main__":
    import sys
    import warnings
    warnings.simplefilter("ignore")
    if len(sys.argv) > 1 and sys.argv[1] == "derivatives":
        derivatives()
    else:
        main()
