"""Faulted wurtzite ZnS from the numpy recursion of the layer-stacking
physics (tools/laminar/make_physics_fixtures.py's Model), integrated with
python3-scipy, for the stacking-fault program's tests.

    /usr/bin/python3 tools/laminar/make_fault_fixtures.py \
        > programs/laminar/tests/data/faulted_wurtzite.txt

The layers are those of programs/laminar/tests/zns_model.hpp: a Zn-S double
layer (a = 3.811, c = 3.117 angstrom, S at z = 0.77, B = 0.5), layer type 1
reached by the shift +(1/3, 2/3), type 2 by -(1/3, 2/3); wurtzite alternates
them, a fault with probability p repeats the last shift. X-rays of 1.5406
angstrom, an infinite stack.

- Streaks (00l and 10l, l from 0 in steps of 0.02, 151 steps): each step's
  integral of the intensity per layer (scipy quad) times the polarisation
  (1 + cos^2 2theta)/2 at the middle of the step; then the same streak
  broadened by the pseudo-Voigt of Thompson, Cox and Hastings: point j
  spread over the streak with the widths at its own 2theta (u, v, w, x,
  Dg, Dl below), a density per degree of 2theta.
- Powder: over every reciprocal row (h, k) inside the limiting sphere, the
  integral along l >= 0 of the intensity times the Lorentz-polarisation
  factor (1 + cos^2 2theta)/(sin^2 theta cos theta), from 2theta = 20 degrees
  up to each check angle: the cumulative powder pattern.

- Selected-area pattern of the h0l plane up to l = 3 (p = 0.2): the picture's
  grid has 128 steps of dl = 3/128 from l = -dl/2; the sample of row h at
  position j is the integral over [-dl/2 + j dl, dl/2 + j dl] times the
  polarisation at its middle.

Lines: "streak p h k", "raw v..", "broad v..", "powder p", "cumulative
2theta value" pairs, "sadp h j value"."""
import math
import os
import sys

import numpy as np
from scipy import integrate

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from fixture_header import header  # noqa: E402
from make_broadening_fixtures import tch, widths  # noqa: E402
from make_physics_fixtures import XRAY, Model  # noqa: E402

LAM = 1.5406
PV = (0.01, -0.005, 0.005, 0.01, 2000.0, 3000.0)  # u v w x Dg Dl
CHECKS = [22.0, 25.0, 27.5, 28.0, 29.0, 30.0, 32.0, 36.0, 40.0, 45.0, 48.0, 50.0, 53.0, 56.0, 58.0, 62.0, 66.0,
          70.0, 75.0, 80.0]


def zns(p):
    atoms = [("ZN", 0.0, 0.0, 0.0, 0.5, 1.0), ("S", 0.0, 0.0, 0.77, 0.5, 1.0)]
    alpha = [[p, 1.0 - p], [1.0 - p, p]]
    plus, minus = [1 / 3, 2 / 3, 1.0], [2 / 3, 1 / 3, 1.0]
    R = [[plus, minus], [plus, minus]]
    return Model("zns", XRAY, LAM, (3.811, 3.811, 3.117, 120.0), [(False, atoms)], alpha, R, equiv=[1, 1])


def two_theta(m, h, k, l):
    return 2.0 * math.degrees(math.asin(min(1.0, 0.5 * LAM * math.sqrt(m.q2(h, k, l)))))


def tch_at(tth):
    """Total width and mixing of the pseudo-Voigt at 2theta (degrees)."""
    return tch(*widths(tth, LAM, *PV))


def pseudo_voigt(x, H, eta):
    g = 2.0 * math.sqrt(math.log(2.0) / math.pi) / H * np.exp(-4.0 * math.log(2.0) * x * x / (H * H))
    lo = (2.0 / (math.pi * H)) / (1.0 + 4.0 * x * x / (H * H))
    return (1.0 - eta) * g + eta * lo


def streak(m, h, k):
    raw, tth = [], []
    for s in range(151):
        la, lb = 0.02 * s, 0.02 * (s + 1)
        v, _ = integrate.quad(lambda l: m.unpolarised(h, k, l), la, lb, epsabs=0.0, epsrel=1e-9, limit=200)
        mid = 0.5 * (la + lb)
        raw.append(v * m.polarisation(h, k, mid))
        tth.append(two_theta(m, h, k, mid))
    raw, tth = np.array(raw), np.array(tth)
    broad = np.zeros_like(raw)
    for j in range(len(raw)):
        H, eta = tch_at(tth[j])
        broad += pseudo_voigt(tth - tth[j], H, eta) * raw[j]
    return raw, broad


def lp_factor(tth):
    th = math.radians(tth / 2.0)
    return (1.0 + math.cos(2.0 * th) ** 2) / (math.sin(th) ** 2 * math.cos(th))


def powder(m):
    c0 = m.Gstar[2, 2]
    qmin = (2.0 * math.sin(math.radians(10.0)) / LAM) ** 2
    cumulative = np.zeros(len(CHECKS))
    qmax = (2.0 * math.sin(math.radians(40.0)) / LAM) ** 2
    for h in range(-4, 5):
        for k in range(-4, 5):
            S = m.q2(h, k, 0.0)
            if S > qmax:
                continue
            start = math.sqrt(max(0.0, (qmin - S) / c0))
            prev = start
            total = 0.0
            for n, t in enumerate(CHECKS):
                q = (2.0 * math.sin(math.radians(t / 2.0)) / LAM) ** 2
                if q <= S:
                    continue
                end = max(start, math.sqrt((q - S) / c0))
                if end > prev:
                    def f(l, h=h, k=k):
                        return m.unpolarised(h, k, l) * lp_factor(two_theta(m, h, k, l))
                    breaks = [b for b in np.arange(0.0, 10.0, 0.5) if prev < b < end]
                    v, _ = integrate.quad(f, prev, end, points=breaks or None, epsabs=0.0, epsrel=1e-8, limit=400)
                    total += v
                    prev = end
                cumulative[n] += total
    return cumulative


def main():
    print(header("tools/laminar/make_fault_fixtures.py", ["python3-numpy", "python3-scipy"]))
    for p in (0.05, 0.2):
        m = zns(p)
        for h, k in ((0, 0), (1, 0)):
            raw, broad = streak(m, h, k)
            print(f"streak {p!r} {h} {k}")
            print("raw " + " ".join(repr(float(v)) for v in raw))
            print("broad " + " ".join(repr(float(v)) for v in broad))
        print(f"powder {p!r}")
        for t, v in zip(CHECKS, powder(m)):
            print(f"cumulative {t!r} {float(v)!r}")
    m = zns(0.2)
    dl = 3.0 / 128.0
    for h in (0, 1, 2):
        for j in (10, 30, 50, 70, 90, 110):
            la = -dl / 2.0 + j * dl
            v, _ = integrate.quad(lambda l: m.unpolarised(h, 0, l), la, la + dl, epsabs=0.0, epsrel=1e-9, limit=200)
            print(f"sadp {h} {j} {v * m.polarisation(h, 0, la + dl / 2.0)!r}")


if __name__ == "__main__":
    main()
