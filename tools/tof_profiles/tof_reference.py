"""Reference values of the time-of-flight profile tests: the back-to-back
exponential pulse (rates alpha before, beta after the peak, unit area)
convolved by scipy.integrate.quad with a unit Gaussian and a unit Lorentzian
of full width at half maximum gamma; and exp(z) E1(z) from
scipy.special.exp1 on each branch of the library's evaluation.

Lines: "gauss|lorentz alpha beta gamma dt value" and "exp1 re im w_re w_im"."""
import math
import os
import sys

from scipy.integrate import quad
from scipy.special import exp1

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from fixture_header import header  # noqa: E402

PARAMS = [(0.5, 0.05, 8.0), (0.2, 0.03, 15.0), (2.0, 0.5, 1.0), (1.0, 1.0, 3.0)]
STEPS = [-30, -8, -3, -1, -0.3, 0, 0.3, 1, 3, 8, 30, 100]


def convolve(alpha, beta, kernel, dt, reach=math.inf):
    """reach: the kernel's support that matters (the Gaussian's 40 sigma), so
    that quad samples where the integrand lives far out in the tails."""
    c = alpha * beta / (alpha + beta)
    opts = dict(epsabs=1e-15, epsrel=1e-11, limit=500)
    lo, hi = dt - reach, dt + reach
    before = after = 0.0
    if lo < 0.0:
        before = quad(lambda t: c * math.exp(alpha * t) * kernel(dt - t), lo, min(hi, 0.0), **opts)[0]
    if hi > 0.0:
        after = quad(lambda t: c * math.exp(-beta * t) * kernel(dt - t), max(lo, 0.0), hi, **opts)[0]
    return before + after


def main():
    print(header("tools/tof_profiles/tof_reference.py", ["python3-scipy"]))
    for alpha, beta, gamma in PARAMS:
        s2 = gamma * gamma / (8 * math.log(2))
        gauss = lambda x: math.exp(-x * x / (2 * s2)) / math.sqrt(2 * math.pi * s2)  # noqa: E731
        lorentz = lambda x: (gamma / 2) / math.pi / (x * x + gamma * gamma / 4)  # noqa: E731
        for k in STEPS:
            dt = k * gamma
            g = convolve(alpha, beta, gauss, dt, 40 * math.sqrt(s2))
            print("gauss", alpha, beta, gamma, repr(dt), repr(g))
            print("lorentz", alpha, beta, gamma, repr(dt), repr(convolve(alpha, beta, lorentz, dt)))
    for z in (1 + 0j, 0.5 + 2j, -3 + 1j, -15 + 5j, 12 + 3j, 5 + 15j, -25 + 0j, -30 + 5j, 30 - 4j):
        w = complex(exp1(z)) * complex(math.e) ** z if z.real > -700 else 0
        print("exp1", repr(z.real), repr(z.imag), repr(w.real), repr(w.imag))


main()
