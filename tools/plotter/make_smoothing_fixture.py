#!/usr/bin/python3
"""The plotter's smoothing filters modelled with numpy.

Five-point smoothing: numpy.convolve of the profile with the weights
(-3, 12, 17, 12, -3) / 35, the two points at either end kept. The Fourier
window: the profile padded with zeros to m, the smallest power of two not
below trunc(2n + 2p); numpy.fft.rfft of its first L = m/2 values; frequency
j (0 < j < L/2) damped by max(0, 1 - (j p / m)^2), zero from the first j
where that factor over L falls to 1e-8, frequency L/2 by max(0, 1 - p^2/4);
numpy.fft.irfft back; the end values copied from their neighbours.

Writes plotter/operations/tests/data/smoothing.txt: lines "five n", "window
n p", then "in" and "out" lines of the values.

    /usr/bin/python3 tools/plotter/make_smoothing_fixture.py
"""
import os
import sys

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
TOOLS = os.path.dirname(HERE)
ROOT = os.path.dirname(TOOLS)
sys.path.insert(0, TOOLS)
from fixture_header import header  # noqa: E402

OUT = os.path.join(ROOT, "plotter", "operations", "tests", "data", "smoothing.txt")


def five(y):
    out = y.astype(np.float64).copy()
    if len(y) >= 5:
        out[2:-2] = np.convolve(y.astype(np.float64), np.array([-3, 12, 17, 12, -3]) / 35.0, mode="valid")
    return out


def window(y, p):
    n = len(y)
    nmin = int(2 * n + 2 * p)
    m = 2
    while m < nmin:
        m *= 2
    L = m // 2
    w = np.zeros(L)
    w[:n] = y
    F = np.fft.rfft(w)
    factors = np.ones(len(F))
    cut = False
    for j in range(1, L // 2):
        f = max(0.0, (1.0 - (j * p / m) ** 2) / L)
        cut = cut or f <= 1e-8
        factors[j] = 0.0 if cut else f * L
    factors[L // 2] = max(0.0, 1.0 - 0.25 * p * p)
    back = np.fft.irfft(F * factors, L)
    out = np.array(y, dtype=np.float64)
    out[1:n - 1] = back[1:n - 1]
    out[0] = out[1]
    out[n - 1] = out[n - 2]
    return out


def main():
    rng = np.random.default_rng(26112)
    x = np.linspace(10, 30, 200)
    noisy = (100 + 800 * np.exp(-((x - 18) ** 2) / 0.5) + rng.normal(0, 10, x.size)).astype(np.float32)
    lines = [header("tools/plotter/make_smoothing_fixture.py", ["python3-numpy"])]

    def emit(kind, y, out, p=None):
        lines.append("%s %d" % (kind, len(y)) + ("" if p is None else " %g" % p))
        lines.append("in " + " ".join("%.6g" % v for v in y))
        lines.append("out " + " ".join("%.7g" % v for v in out))

    for y in [np.array([1, 2, 3, 4], np.float32), np.array([1, 5, 2, 8, 3], np.float32),
              np.full(9, 7, np.float32), noisy[:40]]:
        emit("five", y, five(y))
    for y, p in [(noisy, 8.0), (noisy, 1.0), (noisy[:10], 5.0), (noisy[:16], 1.0), (np.full(30, 50, np.float32), 3.0),
                 (np.array([3, 9], np.float32), 2.0)]:
        emit("window", y, window(y.astype(np.float64), p), p)
    with open(OUT, "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
