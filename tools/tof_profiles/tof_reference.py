"""Reference values of the time-of-flight profile tests: the back-to-back
exponential pulse (rates alpha before, beta after the peak, unit area)
convolved by scipy.integrate.quad with a unit Gaussian and a unit Lorentzian
of full width at half maximum gamma; and exp(z) E1(z) from
scipy.special.exp1 on each branch of the library's evaluation.

The moderator profile's pulses: the Ikeda-Carpenter pulse (its t^2 e^(-alpha t)
term as the second difference in alpha of relative step k = 0.05, four
exponentials) convolved with the same kernels, and the true Ikeda-Carpenter
pulse, normalised to unit area, convolved with the Gaussian.

Lines: "gauss|lorentz alpha beta gamma dt value", "exp1 re im w_re w_im" and
"mod_gauss|mod_lorentz|ic_gauss alpha beta gamma wavelength kappa dt value"."""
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


MODERATOR = [(0.5, 0.05, 8.0, 1.5, 50.0), (2.0, 0.5, 1.0, 2.0, 20.0), (1.0, 0.1, 3.0, 1.0, 1.0),
             (0.2, 0.03, 15.0, 1.0, 200.0)]


def moderator_pulse(alpha, beta, lam, kappa):
    """The four-exponential pulse sum_j 2 N c_j exp(-a_j t) for t > 0."""
    k = 0.05
    r = math.exp(-81.799 / (kappa * lam * lam))
    a1, a2 = (1 - k) * alpha, (1 + k) * alpha
    c = [1 - r * a1 / (a1 - beta), 1 - r * a2 / (a2 - beta), -2 * (1 - r * alpha / (alpha - beta)),
         2 * r * alpha * alpha * beta * k * k / ((a1 - beta) * (alpha - beta) * (a2 - beta))]
    rates = [a1, a2, alpha, beta]
    n = 0.25 * alpha * (1 - k * k) / (k * k)
    return lambda t: sum(2 * n * cj * math.exp(-aj * t) for cj, aj in zip(c, rates)) if t > 0 else 0.0


def ikeda_carpenter(alpha, beta, lam, kappa):
    r = math.exp(-81.799 / (kappa * lam * lam))
    d = alpha - beta

    def pulse(t):
        if t <= 0:
            return 0.0
        slow = math.exp(-beta * t) - math.exp(-alpha * t) * (1 + d * t + d * d * t * t / 2)
        return alpha / 2 * ((1 - r) * alpha * alpha * t * t * math.exp(-alpha * t) +
                            2 * r * alpha * alpha * beta / d ** 3 * slow)
    area = quad(pulse, 0, math.inf, epsabs=1e-14, epsrel=1e-12, limit=500)[0]
    return lambda t: pulse(t) / area


def convolve_pulse(pulse, kernel, dt, reach, decay):
    """The pulse (zero before t = 0) convolved with the kernel at dt, over
    t in [0, dt + reach] and the pulse's tail to 60 / decay."""
    opts = dict(epsabs=1e-15, epsrel=1e-11, limit=800)
    hi = min(dt + reach, 60.0 / decay) if math.isfinite(reach) else 60.0 / decay
    lo = max(0.0, dt - reach)
    if hi <= lo:
        return 0.0
    return quad(lambda t: pulse(t) * kernel(dt - t), lo, hi, points=[dt] if lo < dt < hi else None, **opts)[0]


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
    for alpha, beta, gamma, lam, kappa in MODERATOR:
        s2 = gamma * gamma / (8 * math.log(2))
        gauss = lambda x: math.exp(-x * x / (2 * s2)) / math.sqrt(2 * math.pi * s2)  # noqa: E731
        lorentz = lambda x: (gamma / 2) / math.pi / (x * x + gamma * gamma / 4)  # noqa: E731
        four, true = moderator_pulse(alpha, beta, lam, kappa), ikeda_carpenter(alpha, beta, lam, kappa)
        for k in STEPS:
            dt = k * gamma
            head = f"{alpha} {beta} {gamma} {lam} {kappa} {dt!r}"
            print("mod_gauss", head, repr(convolve_pulse(four, gauss, dt, 40 * math.sqrt(s2), beta)))
            print("mod_lorentz", head, repr(convolve_pulse(four, lorentz, dt, math.inf, beta)))
            print("ic_gauss", head, repr(convolve_pulse(true, gauss, dt, 40 * math.sqrt(s2), beta)))
    for z in (1 + 0j, 0.5 + 2j, -3 + 1j, -15 + 5j, 12 + 3j, 5 + 15j, -25 + 0j, -30 + 5j, 30 - 4j):
        w = complex(exp1(z)) * complex(math.e) ** z if z.real > -700 else 0
        print("exp1", repr(z.real), repr(z.imag), repr(w.real), repr(w.imag))


main()
