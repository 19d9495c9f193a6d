#!/usr/bin/python3
"""Normal matrix and vector of a small single-crystal data set for
refinement/single_crystal/tests/data/normal_eq.txt, from central finite
differences of the calculated observations with numpy.

The model: a P1 crystal of two neutron scatterers; the calculated value of
a slot is m (F2(h) y(h) + x F2(2h) y(2h)) with m the scale factor chosen by
its selector (by the half-wavelength selector when the reflection itself
does not count), y the isotropic extinction factor 1 / sqrt(1 + e p) with
p = 0.001 lambda^3 F2 / sin(2 theta) (lambda / 2 for the companion), and x
the half-wavelength fraction. Reflections with a negative observation are
summed into the next observation (the data are of powder or twin origin,
iPow 1); an observation under Rmub sigma drops
the pending group. The parameters (in order): scale factors 1, 7 and 22,
x of atom 1, B of atom 2, the extinction parameter, the half-wavelength
fraction. The extinction parameter is 0, so that the factors do not depend
on the structure factors and the derivatives are those of the model.

Layout: "cell", "lambda", "weights Rmua Rmub W_PAT MeanVariance a b c d e f",
"atom b x y z B occ", "param value", "refl h k l icod iww fobs sigma" (slot
order, from the top), then per weighting scheme "scheme n", "vx i v" and
"rjac i j v" (j >= i); scheme 102 is the domain variant under scheme 2.

Run once from the repository root:
    /usr/bin/python3 tools/single_crystal/make_normal_eq_fixture.py
"""
import os
import sys

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, ".."))
from fixture_header import header  # noqa: E402

SCRIPT = "tools/single_crystal/make_normal_eq_fixture.py"
OUT = os.path.join(HERE, "..", "..", "refinement", "single_crystal", "tests", "data", "normal_eq.txt")
CELL = (4.1, 5.3, 6.2)
LAMBDA = 0.9
RMUA, RMUB, WPAT, MEANVAR = 1.2, 3.0, 0.8, 2.5
WGHT = (0.1, 0.2, -0.5, 0.3, 0.1, 1.0 / 3.0)
ATOMS = [(0.9405, 0.1, 0.2, 0.3, 0.5, 1.0), (0.5803, 0.35, 0.6, 0.8, 1.0, 1.0)]
PARAMS = [1.7, 0.9, 2.3, 0.1, 1.0, 0.0, 0.05]
SELECTORS = {1: 0, 7: 1, 22: 2}
# The domain variant: selectors 1, 7, 22 read as domains 1, 2, 3 of a phase
# whose parameters 1-3 are the scale and the populations of domains 1 and 2.
DOMAINS = {1: 1, 7: 2, 22: 3}
DOMAIN_PARAMS = [1.7, 0.5, 0.3, 0.1, 1.0, 0.0, 0.05]
# h k l icod iww fobs sigma
REFLS = [(1, 0, 0, 1, 1, 4.0, 0.3), (0, 1, 1, 7, 0, -1.0, 0.2), (1, 1, 0, 7, 7, 6.0, 0.4),
         (2, 1, 1, 22, 22, 3.5, 0.2), (1, 2, 1, 1, 0, 0.1, 0.5), (0, 0, 1, 0, 22, 2.0, 0.1),
         (1, 1, 1, 1, 1, -1.0, 0.3), (2, 0, 1, 22, 0, -1.0, 0.2), (0, 2, 1, 1, 1, 5.5, 0.3),
         (1, 0, 2, 7, 7, 1.5, 0.1)]


def s2_of(h):
    return 0.25 * sum((hi / a) ** 2 for hi, a in zip(h, CELL))


def f2_of(h, p):
    s2 = s2_of(h)
    f = 0j
    for n, (b, x, y, z, biso, occ) in enumerate(ATOMS):
        if n == 0:
            x = p[3]
        if n == 1:
            biso = p[4]
        f += b * occ * np.exp(-biso * s2) * np.exp(2j * np.pi * (h[0] * x + h[1] * y + h[2] * z))
    return abs(f) ** 2


def y_of(h, f2, lam, e):
    st = lam * np.sqrt(s2_of(h))
    s2t = np.sin(2.0 * np.arcsin(st))
    return 1.0 / np.sqrt(1.0 + e * 0.001 * lam ** 3 * f2 / s2t)


def multiplier(sel, p, domains):
    if not domains:
        return p[SELECTORS[sel]]
    d = DOMAINS[sel]
    pops = [p[1], p[2], 1.0 - p[1] - p[2]]
    return p[0] * pops[d - 1]


def slot_value(r, p, domains):
    h, icod, iww = r[:3], r[3], r[4]
    m = 0.0
    ff = 0.0
    if icod != 0:
        m = multiplier(abs(icod), p, domains)
        f2 = f2_of(h, p)
        ff = f2 * y_of(h, f2, LAMBDA, p[5])
    elif iww != 0:
        m = multiplier(abs(iww), p, domains)
    c2 = 0.0
    if iww != 0:
        h2 = tuple(2 * v for v in h)
        f2 = f2_of(h2, p)
        c2 = p[6] * f2 * y_of(h2, f2, LAMBDA / 2.0, p[5])
    return m * (c2 + ff)


def observations(p, domains=False):
    """(closing reflection, calculated value) of every observation."""
    out, yc = [], 0.0
    for r in REFLS:
        yc += slot_value(r, p, domains)
        fobs, sig = r[5], r[6]
        if fobs < 0:
            continue
        if fobs >= RMUB * sig:
            out.append((r, yc))
        yc = 0.0
    return out


def variance(scheme, r, yo, yc):
    sig = r[6]
    q = 1.0
    if scheme == 1:
        v = MEANVAR
    elif scheme == 2:
        v = sig ** 2 + 0.01 * ((2 * yc + yo) / 3) ** 2
    elif scheme == 3:
        a, b, c, d, e, f = WGHT
        rr = np.sqrt(s2_of(r[:3]))
        q = 1 - np.exp(c * rr * rr) if c < -1e-4 else (np.exp(c * rr * rr) if c > 1e-4 else 1.0)
        pp = f * yo + (1 - f) * yc
        v = sig ** 2 + d + e * rr + (a * pp) ** 2 + b * pp
    else:
        v = sig ** 2
    return q, v


def jacobian(p0, domains):
    n = len(p0)
    base = observations(p0, domains)
    jac = np.zeros((len(base), n))
    for i in range(n):
        d = 1e-5 * max(1.0, abs(p0[i]))
        up, dn = p0.copy(), p0.copy()
        up[i] += d
        dn[i] -= d
        jac[:, i] = [(a[1] - b[1]) / (2 * d) for a, b in zip(observations(up, domains), observations(dn, domains))]
    return base, jac


def sums(base, jac, scheme, n):
    rjac, vx = np.zeros((n, n)), np.zeros(n)
    for (r, yc), d in zip(base, jac):
        q, v = variance(scheme, r, r[5], yc)
        w = q * RMUA * WPAT / max(1e-10, v)
        vx += w * d * (r[5] - yc)
        rjac += w * np.outer(d, d)
    return rjac, vx


def write_sums(fh, tag, rjac, vx, n):
    for i in range(n):
        fh.write(f"{tag}vx {i + 1} {vx[i]:.9e}\n")
    for i in range(n):
        for j in range(i, n):
            fh.write(f"{tag}rjac {i + 1} {j + 1} {rjac[i, j]:.9e}\n")


def main():
    p0 = np.array(PARAMS)
    n = len(p0)
    base, jac = jacobian(p0, False)
    with open(OUT, "w") as fh:
        fh.write(header(SCRIPT, ["python3-numpy"]) + "\n")
        fh.write("cell " + " ".join(str(v) for v in CELL) + "\n")
        fh.write(f"lambda {LAMBDA}\n")
        fh.write(f"weights {RMUA} {RMUB} {WPAT} {MEANVAR} " + " ".join(repr(v) for v in WGHT) + "\n")
        for a in ATOMS:
            fh.write("atom " + " ".join(str(v) for v in a) + "\n")
        for v in PARAMS:
            fh.write(f"param {v}\n")
        for r in REFLS:
            fh.write("refl " + " ".join(str(v) for v in r) + "\n")
        for scheme in (0, 1, 2, 3):
            fh.write(f"scheme {scheme}\n")
            write_sums(fh, "", *sums(base, jac, scheme, n), n)
        # The domain variant under scheme 2.
        dbase, djac = jacobian(np.array(DOMAIN_PARAMS), True)
        fh.write("scheme 102\n")
        write_sums(fh, "", *sums(dbase, djac, 2, n), n)


if __name__ == "__main__":
    main()
