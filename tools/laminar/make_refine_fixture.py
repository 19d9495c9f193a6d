"""Counts of faulted wurtzite ZnS drawn from its numpy twin with a fixed
seed, and python3-scipy's least_squares fit of the twin to the same counts,
for the stacking-fault program's refinement tests.

    /usr/bin/python3 tools/laminar/make_refine_fixture.py \
        programs/laminar/tests/data/zns_counts.xys programs/laminar/tests/data/zns_counts_fit.txt

The twin is the layer recursion of tools/laminar/make_physics_fixtures.py
(the layers of programs/laminar/tests/zns_model.hpp, B = 0.5, damping 0.999,
an infinite stack), written for arrays of l: a layer follows its own type
with the fault probability p. The powder pattern on the points x_i = 20 +
0.05 i degrees (i = 0..800) takes, from every row (h, k), the integrals
along l >= 0 of the intensity over steps one point wide in theta that start
at the row's own first angle (its l = 0, or 20 degrees), each to the point in
which it starts, times (1 + cos^2 2theta)/(sin^2 theta cos theta) at the
step's middle (the midpoint rule in l, steps of 2e-5, is exact to a few 1e-5
for these periodic peaks; the running integral along each row is read at the
l of every step's ends), broadened point by point with
the Thompson-Cox-Hastings pseudo-Voigt of the point's own widths (u, v, w,
x, sizes 100000), a density per step. Counts: Poisson of 20 + s times the
pattern, with numpy's default_rng(91).

The fit starts from p = 0.2 with the scale and the widths off, refines p, s,
u and w (the cell, v, x and the background 20 fixed) with the residuals
(y - model) / sqrt(max(y, 1)), and writes each value with its sigma,
sqrt(diag((J^T J)^-1) chi2), and chi2 = sum r^2 / (n - 4). The cell is not
refined: a row's steps go whole to the point in which they start, so a
peak's position moves by whole points as the cell changes and neither fit
can follow it smoothly.

Files: the counts as x, y, sigma (XYSIGMA, "!" comment lines first); the
fit as "true name value", "start name value", "fit name value sigma" and
"chi2 value"."""
import math
import os
import sys

import numpy as np
from scipy import optimize

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from fixture_header import header  # noqa: E402
from make_broadening_fixtures import tch, widths  # noqa: E402
from make_physics_fixtures import SPECIES, XRAY, Model  # noqa: E402

LAM = 1.5406
X0, STEP, N = 20.0, 0.05, 801
DL = 2e-5
BACKGROUND = 20.0
X_FIXED, V_FIXED = 0.3, -0.01
NAMES = ["alpha0101", "Scale_Factor", "U", "W"]
TRUE = [0.1, 0.0, 0.02, 0.01]  # the scale is set below
START = [0.2, 0.0, 0.03, 0.015]
CELL = (3.811, 3.117)
ATOMS = [("ZN", 0.0, 0.0, 0.0), ("S", 0.0, 0.0, 0.77)]
B = 0.5


def gstar(a, c):
    g = math.radians(120.0)
    G = np.array([[a * a, a * a * math.cos(g), 0], [a * a * math.cos(g), a * a, 0], [0, 0, c * c]])
    return np.linalg.inv(G)


def f_xray(sp, q2):
    c = SPECIES[sp][2]
    s2 = q2 / 4.0
    return sum(c[2 * i] * np.exp(-c[2 * i + 1] * s2) for i in range(4)) + c[8]


def unpolarised(p, Gs, h, k, l):
    """Intensity per layer of the infinite faulted stack at the rod (h, k), l an array."""
    q2 = Gs[0, 0] * h * h + 2 * Gs[0, 1] * h * k + Gs[1, 1] * k * k + Gs[2, 2] * l * l
    F = np.zeros_like(l, dtype=complex)
    for sp, x, y, z in ATOMS:
        F += f_xray(sp, q2) * np.exp(-B * q2 / 4.0) * np.exp(2j * np.pi * (h * x + k * y + l * z))
    # Type 1 is reached by +(1/3, 2/3, 1), type 2 by (2/3, 1/3, 1); T[i, j] for i -> j.
    ep = 0.999 * np.exp(2j * np.pi * (h / 3.0 + 2.0 * k / 3.0 + l))
    em = 0.999 * np.exp(2j * np.pi * (2.0 * h / 3.0 + k / 3.0 + l))
    t11, t12, t21, t22 = p * ep, (1 - p) * em, (1 - p) * ep, p * em
    det = (1 - t11) * (1 - t22) - t12 * t21
    psi1 = ((1 - t22) * F + t12 * F) / det
    psi2 = (t21 * F + (1 - t11) * F) / det
    a2 = np.abs(F) ** 2
    return 0.5 * (2 * np.real(np.conj(F) * psi1) - a2) + 0.5 * (2 * np.real(np.conj(F) * psi2) - a2)


def check_twin():
    """The array form against the scalar recursion of the physics fixtures."""
    alpha = [[0.1, 0.9], [0.9, 0.1]]
    plus, minus = [1 / 3, 2 / 3, 1.0], [2 / 3, 1 / 3, 1.0]
    atoms = [(sp, x, y, z, B, 1.0) for sp, x, y, z in ATOMS]
    m = Model("zns", XRAY, LAM, (3.811, 3.811, 3.117, 120.0), [(False, atoms)], alpha, [[plus, minus], [plus, minus]],
              equiv=[1, 1])
    Gs = gstar(3.811, 3.117)
    for h, k, l in ((1, 0, 0.37), (0, 0, 1.02), (1, 1, 0.5), (2, -1, 1.7)):
        ours = unpolarised(0.1, Gs, h, k, np.array([l]))[0]
        assert abs(ours - m.unpolarised(h, k, l)) <= 1e-9 * abs(m.unpolarised(h, k, l)), (h, k, l)


def unbroadened(p, a, c):
    """Each row is integrated in steps of theta that start at the row's own
    first angle (its l = 0, or the pattern's first angle when that is
    higher) and run one point wide; a step goes to the point in which it
    starts, times the Lorentz-polarisation factor at its middle."""
    Gs = gstar(a, c)
    th_min, th_max = math.radians(X0 / 2.0), math.radians((X0 + STEP * (N - 1)) / 2.0)
    d_th = math.radians(STEP / 2.0)
    q_max = (2 * math.sin(th_max) / LAM) ** 2
    out = np.zeros(N)
    for h in range(-6, 7):
        for k in range(-6, 7):
            S = Gs[0, 0] * h * h + 2 * Gs[0, 1] * h * k + Gs[1, 1] * k * k
            if S > q_max:
                continue
            if h == 0 and k == 0:
                th_s = max(th_min, min(th_max, d_th))
            else:
                th_0 = math.asin(min(1.0, LAM / 2.0 * math.sqrt(S)))
                th_s = th_0 if th_0 >= th_min else math.asin(min(1.0, LAM / 2.0 * math.sqrt(
                    (2 * math.sin(th_min) / LAM) ** 2)))
            l_s = math.sqrt(max(0.0, ((2 * math.sin(th_s) / LAM) ** 2 - S) / Gs[2, 2]))
            n = int(round((th_max - 1e-10 - th_s) / d_th + 1.0))
            if n <= 0:
                continue
            th_a = th_s + d_th * np.arange(n)
            delta = np.minimum(d_th, th_max - th_a)
            l_b = np.sqrt(np.maximum(0.0, ((2 * np.sin(th_a + delta) / LAM) ** 2 - S) / Gs[2, 2]))
            l_top = l_b[-1]
            m = int(math.ceil((l_top - l_s) / DL)) + 1
            l = l_s + DL * (np.arange(m) + 0.5)
            v = unpolarised(p, Gs, h, k, l) * DL
            cumulative = np.concatenate(([0.0], np.cumsum(v)))
            at = np.interp(np.concatenate(([l_s], l_b)), l_s + DL * np.arange(m + 1), cumulative)
            th_m = th_a + delta / 2.0
            lp = (1 + np.cos(2 * th_m) ** 2) / (np.sin(th_m) ** 2 * np.cos(th_m))
            i0 = int((th_s - th_min) / d_th)
            values = np.diff(at) * lp
            idx = i0 + np.arange(n)
            keep = (idx >= 0) & (idx < N)
            out[idx[keep]] += values[keep]
    return out


def broaden(spec, u, w):
    x = X0 + STEP * np.arange(N)
    hg, hl = widths(x, LAM, u, V_FIXED, w, X_FIXED, 100000.0, 100000.0)
    H, eta = tch(hg, hl)
    d = np.arange(N)[None, :] - np.arange(N)[:, None]  # [j, m] = m - j
    r = (STEP / H[:, None]) ** 2 * d * d
    AG = math.sqrt(4 * math.log(2) / math.pi) * (1 - eta) * STEP / H
    AL = (2 * eta / math.pi) * STEP / H
    profile = AG[:, None] * np.exp(-4 * math.log(2) * r) + AL[:, None] / (1 + 4 * r)
    return spec @ profile


def model(params):
    p, s, u, w = params
    return BACKGROUND + s * broaden(unbroadened(p, *CELL), u, w)


def main():
    counts_name, fit_name = sys.argv[1], sys.argv[2]
    check_twin()
    x = X0 + STEP * np.arange(N)
    shape = broaden(unbroadened(TRUE[0], *CELL), TRUE[2], TRUE[3])
    TRUE[1] = 3000.0 / shape.max()
    START[1] = 0.7 * TRUE[1]
    rng = np.random.default_rng(91)
    y = rng.poisson(BACKGROUND + TRUE[1] * shape).astype(float)
    sigma = np.sqrt(np.maximum(y, 1.0))
    with open(counts_name, "w") as f:
        f.write(header("tools/laminar/make_refine_fixture.py", ["python3-numpy", "python3-scipy"], comment="!") + "\n")
        f.write("! faulted wurtzite ZnS, p = 0.1: 2theta, counts, sigma\n")
        for xi, yi, si in zip(x, y, sigma):
            f.write(f"{xi:10.4f} {yi:12.1f} {si:12.6f}\n")

    def residuals(params):
        return (y - model(params)) / sigma

    fit = optimize.least_squares(residuals, START, x_scale=[0.01, 0.01 * TRUE[1], 0.001, 0.001],
                                 xtol=1e-10, ftol=1e-10)
    chi2 = float(np.sum(fit.fun ** 2) / (N - len(START)))
    cov = np.linalg.inv(fit.jac.T @ fit.jac) * chi2
    with open(fit_name, "w") as f:
        f.write(header("tools/laminar/make_refine_fixture.py", ["python3-numpy", "python3-scipy"]) + "\n")
        for name, v in zip(NAMES, TRUE):
            f.write(f"true {name} {v!r}\n")
        for name, v in zip(NAMES, START):
            f.write(f"start {name} {v!r}\n")
        for name, v, e in zip(NAMES, fit.x, np.sqrt(np.diag(cov))):
            f.write(f"fit {name} {float(v)!r} {float(e)!r}\n")
        f.write(f"chi2 {chi2!r}\n")


if __name__ == "__main__":
    main()
