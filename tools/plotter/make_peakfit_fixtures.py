#!/usr/bin/python3
"""Synthetic patterns for the plotter's embedded peak fits, with Poisson
noise of fixed seeds, each fitted by scipy's least_squares with the same
numpy model from the committed starting values; a fixture holds the points,
the truth, the start and scipy's refined values with their standard
deviations (from the inverse of J^T J of the weighted residuals).

plotter/peakfit/tests/data/cw_synthetic.txt: pseudo-Voigt peaks of unit
area with Caglioti widths and a linear mixing in 2theta, each doubled into
a K-alpha pair, over a broken-line background.

plotter/peakfit/tests/data/tof_synthetic.txt: time-of-flight peaks, back-to-
back exponentials convolved with a Gaussian of variance Sig-1 d^2 (d =
TOF / D2tof), over a broken-line background.

    /usr/bin/python3 tools/plotter/make_peakfit_fixtures.py
"""
import os
import sys

import numpy as np
from scipy.optimize import least_squares
from scipy.special import erfc, erfcx

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from fixture_header import header  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
DATA = os.path.join(ROOT, "plotter", "peakfit", "tests", "data")
OUT = os.path.join(DATA, "cw_synthetic.txt")

LAMBDA1, LAMBDA2, RATIO = 1.5406, 1.5444, 0.5
X_INIT, X_FIN, STEP = 20.0, 60.0, 0.02
BACKGROUND_X = [20.0, 40.0, 60.0]
# Free parameters in the fit's order: U, V, W, Eta0, X, the background
# heights, then position and integrated intensity of each peak.
TRUTH = [0.02, -0.01, 0.02, 0.3, 0.002, 200.0, 180.0, 150.0,
         25.3, 300.0, 33.7, 150.0, 41.2, 500.0, 52.9, 200.0]
START = [0.015, -0.005, 0.025, 0.4, 0.0, 190.0, 190.0, 160.0,
         25.32, 250.0, 33.68, 180.0, 41.21, 450.0, 52.88, 230.0]


def pseudo_voigt(x, x0, h, eta):
    u = x - x0
    lor = 0.63661975 * h / (h * h + 4 * u * u)
    gau = np.where(np.abs(u) / h <= 6.0, 0.93943727 / h * np.exp(-(1.6651093 * u / h) ** 2), 0.0)
    return eta * lor + (1 - eta) * gau


def width(theta, u, v, w):
    t = np.tan(theta)
    rad = (u * t + v) * t + w
    return np.sqrt(rad) if rad > 0 else 0.0


def model(p, x, bx=BACKGROUND_X):
    u, v, w, eta0, xs = p[:5]
    nb = len(bx)
    y = np.interp(x, bx, p[5:5 + nb])
    lr = LAMBDA2 / LAMBDA1
    for k in range((len(p) - 5 - nb) // 2):
        pos, inten = p[5 + nb + 2 * k], p[6 + nb + 2 * k]
        theta = 0.5 * pos / 57.29578
        h1 = width(theta, u, v, w)
        eta1 = max(1e-6, xs * pos + eta0)
        a1 = inten / (1 + RATIO)
        near = np.abs(2 * (x - pos) / h1) < 80
        y = y + np.where(near, a1 * pseudo_voigt(x, pos, h1, eta1), 0.0)
        pos2 = 114.59156 * np.arcsin(min(1.0, np.sin(theta) * lr))
        h2 = width(pos2 / 114.59156, u, v, w)
        eta2 = xs * pos2 + eta0
        near2 = np.abs(2 * (x - pos2) / h2) <= 80
        y = y + np.where(near2, a1 * RATIO * pseudo_voigt(x, pos2, h2, eta2), 0.0)
    return y


D2TOF = 6000.0
TOF_INIT, TOF_FIN, TOF_STEP = 6800.0, 12600.0, 4.0
TOF_BACKGROUND_X = [6800.0, 9600.0, 12600.0]
# Free parameters in the fit's order: alpha, beta, Sig-1, the background
# heights, then position and integrated intensity of each peak.
TOF_TRUTH = [0.1, 0.03, 20.0, 500.0, 450.0, 400.0, 7200.0, 200000.0, 9000.0, 150000.0, 12000.0, 300000.0]
TOF_START = [0.08, 0.035, 25.0, 550.0, 400.0, 450.0, 7203.0, 180000.0, 8997.0, 160000.0, 12004.0, 270000.0]


def exp_erfc(u, y, delta, s2):
    """exp(u) erfc(y) without overflow: exp(-delta^2 / (2 s2)) erfcx(y) for
    y >= 0 (u - y^2 is that exponent), exp(u) erfc(y) below, where erfc is
    between 1 and 2."""
    positive = np.exp(-delta * delta / (2 * s2)) * erfcx(np.maximum(y, 0.0))
    negative = np.exp(np.minimum(u, 700.0)) * erfc(np.minimum(y, 0.0))
    return np.where(y >= 0, positive, negative)


def tof_model(p, x, bx=TOF_BACKGROUND_X):
    alpha, beta, sig1 = p[:3]
    nb = len(bx)
    y = np.interp(x, bx, p[3:3 + nb])
    for k in range((len(p) - 3 - nb) // 2):
        pos, inten = p[3 + nb + 2 * k], p[4 + nb + 2 * k]
        d = pos / D2TOF
        h = 2.35482 * np.sqrt(abs(sig1 * d * d))
        s2 = h * h * 0.18033688011112042
        delta = x - pos
        n = alpha * beta / (2 * (alpha + beta))
        yy = (alpha * s2 + delta) / np.sqrt(2 * s2)
        zz = (beta * s2 - delta) / np.sqrt(2 * s2)
        u = alpha * (alpha * s2 + 2 * delta) / 2
        v = beta * (beta * s2 - 2 * delta) / 2
        g = n * (exp_erfc(u, yy, delta, s2) + exp_erfc(v, zz, delta, s2))
        w = np.where(delta <= 0, 1.3862944 / alpha, 1.3862944 / beta)
        y = y + np.where(np.abs(delta) > 15 * (w + h), 0.0, inten * g)
    return y


def fit(seed, x0, x1, step, model_of, truth, start):
    """The noisy points and scipy's fit of those strictly inside the range."""
    rng = np.random.default_rng(seed)
    x = np.round(np.arange(x0, x1 + step / 2, step), 4)
    y = rng.poisson(model_of(np.array(truth), x)).astype(float)
    inside = (x > x0) & (x < x1) & (y > 0)
    xf, yf = x[inside], y[inside]
    sig = np.sqrt(yf)
    res = least_squares(lambda p: (yf - model_of(p, xf)) / sig, np.array(start), method="lm", xtol=1e-12,
                        ftol=1e-12)
    chi2 = float(np.sum(res.fun ** 2) / (len(xf) - len(start)))
    return x, y, res, chi2


def fit_and_write(out, seed, x0, x1, step, model_of, truth, start, lines):
    x, y, res, chi2 = fit(seed, x0, x1, step, model_of, truth, start)
    cov = np.linalg.inv(res.jac.T @ res.jac)
    with open(out, "w") as f:
        f.write(header("tools/plotter/make_peakfit_fixtures.py", ["python3-numpy", "python3-scipy"]) + "\n")
        for line in lines:
            f.write(line + "\n")
        f.write("truth " + " ".join(f"{v:.9g}" for v in truth) + "\n")
        f.write("start " + " ".join(f"{v:.9g}" for v in start) + "\n")
        f.write("fitted " + " ".join(f"{v:.9g}" for v in res.x) + "\n")
        f.write("sigma " + " ".join(f"{v:.9g}" for v in np.sqrt(np.diag(cov))) + "\n")
        f.write(f"chi2 {chi2:.9g}\n")
        f.write(f"points {len(x)}\n")
        for xi, yi in zip(x, y):
            f.write(f"{xi:.4f} {yi:.0f}\n")


# A line of two background points, as a .pik file gives it (Nbac 2), under
# three peaks: the plotter's scripted view fits it from that file.
TWO = os.path.join(ROOT, "programs", "spectrel-2006", "tests", "data")
TWO_CW_X = [20.0, 60.0]
TWO_CW_TRUTH = [0.02, -0.01, 0.02, 0.3, 0.002, 200.0, 150.0, 25.3, 300.0, 41.2, 500.0, 52.9, 200.0]
TWO_CW_START = [0.015, -0.005, 0.025, 0.4, 0.0, 190.0, 160.0, 25.32, 250.0, 41.21, 450.0, 52.88, 230.0]
TWO_TOF_X = [6800.0, 12600.0]
TWO_TOF_TRUTH = [0.1, 0.03, 20.0, 500.0, 400.0, 7200.0, 200000.0, 9000.0, 150000.0, 12000.0, 300000.0]
TWO_TOF_START = [0.08, 0.035, 25.0, 550.0, 450.0, 7203.0, 180000.0, 8997.0, 160000.0, 12004.0, 270000.0]


def cw_pik(start):
    u, v, w, eta0, xs = start[:5]
    lines = ["two-point line", "! Ang_init   Ang_fin  Nbac Npeak  Ncyc   Inte  Inst  Jobt  Cont Weight Corr Constr   Percent",
             f"{X_INIT:10.4f}{X_FIN:10.4f}     2     3   100     0     1     0     0    70     0     0",
             f"{LAMBDA1:12.6f}{LAMBDA2:12.6f}  <=  Lambda1 & Lambda2", "!  Global Profile Parameters:"]
    for value, flag in ((RATIO, 0), (0.0, 0), (0.0, 0), (u, 1), (v, 1), (w, 1), (0.0, 0), (eta0, 1), (xs, 1)):
        lines.append(f"{value:14.6f}{flag:6d}")
    lines += ["!  Background Parameters:", "!     2Theta        Background   Flag"]
    lines += [f"{bx:14.4f}{h:14.4f}     1" for bx, h in zip(TWO_CW_X, start[5:7])]
    lines += ["!  Reflection Parameters:", "!       2Theta     Intensity    Shift-FWHM     Shift-Eta    Flags"]
    lines += [f"{pos:14.6f}{i:14.3f}{0:14.6f}{0:14.6f}  1  1  0  0" for pos, i in zip(start[7::2], start[8::2])]
    return lines


def tof_pik(start):
    alpha, beta, sig1 = start[:3]
    lines = ["two-point line", "!    TOF_init       TOF_fin      Nbac Npeak  Ncyc  Inst  Jobt  Cont Weight Corr Constr Percent ",
             f"{TOF_INIT:15.4f}{TOF_FIN:15.4f}     2     3   100     0     0     0     0    70     0     0",
             f"{D2TOF:14.6f}  <=  d to T.O.F. coefficient", "!  Global Profile Parameters:"]
    for value, flag in ((alpha, 1), (beta, 1), (0.0, 0), (sig1, 1), (0.0, 0), (0.0, 0)):
        lines.append(f"{value:14.4f}{flag:6d}")
    lines += ["!  Background Parameters:", "!       TOF        Background   Flag"]
    lines += [f"{bx:14.4f}{h:14.4f}     1" for bx, h in zip(TWO_TOF_X, start[3:5])]
    lines += ["!  Reflection Parameters:",
              "!    TOF-Bragg     Intensity   Shift-sigma   Shift-alpha    Shift-beta    Shift-eta   Flags"]
    lines += [f"{pos:14.4f}{i:14.4f}{0:14.4f}{0:14.4f}{0:14.4f}{0:14.4f}   1 1 0 0 0 0"
              for pos, i in zip(start[5::2], start[6::2])]
    return lines


def write_two_point(name, x, y, pik_lines):
    with open(os.path.join(TWO, name + ".xye"), "w") as f:
        f.write(header("tools/plotter/make_peakfit_fixtures.py", ["python3-numpy"]) + "\n")
        for xi, yi in zip(x, y):
            f.write(f"{xi:.4f} {yi:.0f} {np.sqrt(yi):.6f}\n")
    with open(os.path.join(TWO, name + ".pik"), "w") as f:
        f.write("\n".join(pik_lines) + "\n")


def two_point_fixtures():
    cw = lambda p, x: model(p, x, TWO_CW_X)  # noqa: E731
    tof = lambda p, x: tof_model(p, x, TWO_TOF_X)  # noqa: E731
    x, y, res, chi2 = fit(20270102, X_INIT, X_FIN, STEP, cw, TWO_CW_TRUTH, TWO_CW_START)
    write_two_point("two_point_cw", x, y, cw_pik(TWO_CW_START))
    cw_row = f"cw {res.x[5]:.9g} {res.x[6]:.9g} {chi2:.9g}"
    x, y, res, chi2 = fit(20270103, TOF_INIT, TOF_FIN, TOF_STEP, tof, TWO_TOF_TRUTH, TWO_TOF_START)
    write_two_point("two_point_tof", x, y, tof_pik(TWO_TOF_START))
    tof_row = f"tof {res.x[3]:.9g} {res.x[4]:.9g} {chi2:.9g}"
    with open(os.path.join(TWO, "two_point_fits.txt"), "w") as f:
        f.write(header("tools/plotter/make_peakfit_fixtures.py", ["python3-numpy", "python3-scipy"]) + "\n")
        f.write("# scipy's least_squares of the .xye points from the .pik start: the heights of the two\n")
        f.write("# background points and chi2 (over the points strictly inside the range)\n")
        f.write(cw_row + "\n" + tof_row + "\n")


def main():
    two_point_fixtures()
    fit_and_write(os.path.join(DATA, "tof_synthetic.txt"), 20261229, TOF_INIT, TOF_FIN, TOF_STEP, tof_model,
                  TOF_TRUTH, TOF_START,
                  ["# d2tof, range, background abscissae; free values: alpha beta Sig-1, background heights, "
                   "position and intensity of each peak",
                   f"d2tof {D2TOF}", f"range {TOF_INIT} {TOF_FIN}",
                   "background " + " ".join(repr(b) for b in TOF_BACKGROUND_X)])
    fit_and_write(OUT, 20261228, X_INIT, X_FIN, STEP, model, TRUTH, START,
                  ["# lambda1 lambda2 ratio, range, background abscissae; free values: U V W Eta0 X, "
                   "background heights, position and intensity of each peak",
                   f"lambda {LAMBDA1} {LAMBDA2} {RATIO}", f"range {X_INIT} {X_FIN}",
                   "background " + " ".join(repr(b) for b in BACKGROUND_X)])


if __name__ == "__main__":
    main()
