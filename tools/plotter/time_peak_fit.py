#!/usr/bin/python3
"""Times the peer of bench/peak_fit_bench.cpp: scipy's least_squares
(Levenberg-Marquardt, analytic Jacobian) fitting the pattern the benchmark
writes with the same model as the plotter's constant-wavelength peak fit:
pseudo-Voigt peaks of unit area, FWHM from fixed Caglioti U, V, W, a fixed
mixing, over a straight background between two points; free are the two
background heights and each peak's position and integrated intensity. The
points are weighted by their counts.

The pattern file: "uvw U V W eta", "background x1 x2 h1 h2" (the start),
"peak position intensity" a peak (the start), "points", then "x y" lines.

With --serve it prints "ready", then answers each line "fit <pattern>" with
the best of 3 times in seconds (0 when scipy is missing or the fit fails).
"""
import os
import sys

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
from peer_common import best_of_three, serve  # noqa: E402


def read_pattern(path):
    head, peaks, xy = {}, [], []
    with open(path) as f:
        for line in f:
            w = line.split()
            if not w:
                continue
            if w[0] == "points":
                break
            if w[0] == "peak":
                peaks.append([float(v) for v in w[1:3]])
            else:
                head[w[0]] = [float(v) for v in w[1:]]
        for line in f:
            xy.append([float(v) for v in line.split()[:2]])
    xy = np.array(xy)
    return head, np.array(peaks), xy[:, 0], xy[:, 1]


def fitter(path):
    try:
        from scipy.optimize import least_squares
    except ImportError:
        return None
    head, peaks, x, y = read_pattern(path)
    u, v, w, eta = head["uvw"]
    x1, x2, h1, h2 = head["background"]
    weight = 1.0 / np.sqrt(np.maximum(y, 1.0))
    t = (x - x1) / (x2 - x1)
    start = np.concatenate([[h1, h2], peaks.ravel()])
    n = len(peaks)

    def fwhm(pos):
        tn = np.tan(np.radians(pos / 2))
        return np.sqrt((u * tn + v) * tn + w)

    def parts(p):
        """The model and its Jacobian, both weighted."""
        yc = p[0] * (1 - t) + p[1] * t
        jac = np.zeros((len(x), 2 + 2 * n))
        jac[:, 0], jac[:, 1] = 1 - t, t
        for k in range(n):
            pos, inten = p[2 + 2 * k], p[3 + 2 * k]
            h = fwhm(pos)
            lo, hi = np.searchsorted(x, [pos - 40 * h, pos + 40 * h])
            d = x[lo:hi] - pos
            den = h * h + 4 * d * d
            lor = 0.63661975 * h / den
            g = np.exp(-(1.6651093 * d / h) ** 2)
            inside = np.abs(d) / h <= 6.0
            gau = np.where(inside, 0.93943727 / h * g, 0.0)
            shape = eta * lor + (1 - eta) * gau
            # d(shape)/d(pos) = -d(shape)/dd (the width's slope with the
            # position is left out, as the plotter's fit does)
            dlor = -0.63661975 * h * 8 * d / (den * den)
            dgau = np.where(inside, gau * (-2 * 1.6651093 ** 2 * d / (h * h)), 0.0)
            yc[lo:hi] += inten * shape
            jac[lo:hi, 2 + 2 * k] = -inten * (eta * dlor + (1 - eta) * dgau)
            jac[lo:hi, 3 + 2 * k] = shape
        return yc, jac

    def residuals(p):
        return (parts(p)[0] - y) * weight

    def jacobian(p):
        return parts(p)[1] * weight[:, None]

    def run():
        r = least_squares(residuals, start, jac=jacobian, method="lm", xtol=1e-8, ftol=1e-8)
        if not r.success:
            raise RuntimeError(r.message)

    return run


def answer(words):
    if words[0] == "fit" and len(words) == 2:
        try:
            run = fitter(words[1])
            return "%.9f" % (best_of_three(run) if run else 0.0)
        except Exception:  # the fit failed: no ratio
            return "0"
    return "0"


if __name__ == "__main__":
    serve(__doc__, answer)
