#!/usr/bin/python3
"""Extinction factors of the three polarised-neutron intensities of a
reflection for refinement/single_crystal/tests/data/pol_extinction.txt,
from numpy in double precision.

I+ = |FN|^2 + q2 (|FM|^2 + 2 Re), I- = |FN|^2 + q2 (|FM|^2 - 2 Re) and
Isf = q2 (1 - q2) |FM|^2 (Re = FNr FMr + FNi FMi) are damped by

- model 1: y = (1 + e1 X)^(-1/2), X = 0.001 I lambda^3 / sin 2theta;
- models 2, 3: y = (1 + 2x + A x^2 / (1 + B x))^(-1/2), x = R1 I f h / 1.5,
  f = 1.5 e1 / (lambda / sin 2theta), h = (1 + f^2 / (2 e2^2))^(-1/2)
  (Gaussian, 2) or 1 / (1 + f / (1.5 e2)) (Lorentzian, 3), R1, A, B the
  reflection's three coefficients;
- model 4: y = (1 + E X 0.25 / s2)^(-1/2), E = e1 h^2 + e2 k^2 + e3 l^2 +
  e4 hk + e5 hl + e6 kl;

sin 2theta = 2 sqrt(s2 lambda^2 (1 - s2 lambda^2)). The derivatives with
respect to e1..e6 and to FMr, FMi are central differences of these
formulas in double precision (step 1e-6 relative).

Layout, one case per line: model refined lambda s2 h k l FNr FNi FMr FMi q2
R1 A B e1..e6, then y+ y- ysf, D+(6), D-(6), Dsf(6), DF(6). With refined 0
the Becker-Coppens models give no parameter derivatives.

Run once from the repository root:
    /usr/bin/python3 tools/single_crystal/make_pol_extinction_fixture.py
"""
import os
import sys

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, ".."))
from fixture_header import header  # noqa: E402

SCRIPT = "tools/single_crystal/make_pol_extinction_fixture.py"
OUT = os.path.join(HERE, "..", "..", "refinement", "single_crystal", "tests", "data", "pol_extinction.txt")


def intensities(fn, fm, q2):
    re = fn[0] * fm[0] + fn[1] * fm[1]
    n2 = fn[0] ** 2 + fn[1] ** 2
    m2 = fm[0] ** 2 + fm[1] ** 2
    return [n2 + q2 * (m2 + 2 * re), n2 + q2 * (m2 - 2 * re), q2 * (1 - q2) * m2]


def factors(c, e, fm):
    lam, s2, hkl = c["lambda"], c["s2"], c["hkl"]
    sl2 = s2 * lam * lam
    sin2t = 2 * np.sqrt(sl2 * (1 - sl2))
    out = []
    for i in intensities(c["fn"], fm, c["q2"]):
        m = c["model"]
        if m == 1:
            y = (1 + e[0] * 0.001 * i * lam ** 3 / sin2t) ** -0.5
        elif m == 4:
            h, k, l = hkl
            ee = e[0] * h * h + e[1] * k * k + e[2] * l * l + e[3] * h * k + e[4] * h * l + e[5] * k * l
            y = (1 + ee * 0.001 * i * lam ** 3 / sin2t * 0.25 / s2) ** -0.5
        else:
            r1, a, b = c["refs"]
            f = 1.5 * e[0] / (lam / sin2t)
            hh = (1 + f * f / (2 * e[1] ** 2)) ** -0.5 if m == 2 else 1 / (1 + f / (1.5 * e[1]))
            x = r1 * i * f * hh / 1.5
            y = (1 + 2 * x + a * x * x / (1 + b * x)) ** -0.5
        out.append(y)
    return np.array(out)


def central(fun, v, j):
    step = 1e-6 * max(abs(v[j]), 1.0)
    up, dn = list(v), list(v)
    up[j] += step
    dn[j] -= step
    return (fun(up) - fun(dn)) / (2 * step)


def case_line(c):
    e, fm = c["ext"], c["fm"]
    y = factors(c, e, fm)
    d = np.zeros((3, 6))
    if c["model"] in (1, 4) or c["refined"]:
        n = 1 if c["model"] == 1 else (6 if c["model"] == 4 else 2)
        for j in range(n):
            d[:, j] = central(lambda v: factors(c, v, fm), e, j)
    df = np.zeros(6)
    for j in range(2):
        g = central(lambda v: factors(c, e, v), fm, j)
        df[j], df[2 + j], df[4 + j] = g
    head = [c["model"], int(c["refined"]), c["lambda"], c["s2"], *c["hkl"], *c["fn"], *fm, c["q2"],
            *c["refs"], *e]
    vals = [*y, *d[0], *d[1], *d[2], *df]
    return " ".join(f"{v:d}" if isinstance(v, int) else f"{v:.10g}" for v in head) + " " + \
        " ".join(f"{v:.10g}" for v in vals)


def main():
    rng = np.random.default_rng(144)
    cell = np.array([5.2, 6.1, 7.4])  # orthorhombic: s2 = sum (h/a)^2 / 4
    lines = [header(SCRIPT, ["python3-numpy"])]
    for model in (1, 2, 3, 4):
        for n in range(4):
            hkl = [int(v) for v in rng.integers(-4, 5, 3)]
            if hkl == [0, 0, 0]:
                hkl = [1, 0, 2]
            s2 = float(np.sum((np.array(hkl) / cell) ** 2) / 4)
            lam = float(rng.uniform(0.8, 1.2))
            while s2 * lam * lam >= 0.9:
                lam *= 0.8
            c = {"model": model, "refined": n != 3, "lambda": lam, "s2": s2, "hkl": hkl,
                 "fn": [float(v) for v in rng.uniform(-6, 6, 2)],
                 "fm": [float(v) for v in rng.uniform(-3, 3, 2)],
                 "q2": float(rng.uniform(0.3, 1.0)) if n != 2 else 1.0,
                 "refs": [float(rng.uniform(0.02, 0.2)), float(rng.uniform(0.1, 0.3)),
                          float(rng.uniform(0.05, 0.2))],
                 "ext": [float(v) for v in rng.uniform(0.05, 0.6, 6)]}
            if model == 1:
                c["ext"][0] = float(rng.uniform(3, 30))
            if model in (2, 3):
                c["ext"][0] = float(rng.uniform(0.3, 3))
                c["ext"][1] = float(rng.uniform(0.2, 2))
            if model == 4:
                c["ext"][3:] = [float(v) for v in rng.uniform(-0.05, 0.05, 3)]
            lines.append(case_line(c))
    with open(OUT, "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
