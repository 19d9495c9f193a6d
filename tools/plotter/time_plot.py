#!/usr/bin/python3
"""Times the peer of bench/plotter_bench.cpp: matplotlib's Agg drawing the
curves of a profile file of the standard layout ("3111") or of the column
layout (all points, then all reflections) to a PNG of
800 x 500 pixels: the observed points as red markers and a red line, the
calculated curve black, the difference blue below the pattern and the
reflection ticks green, after reading the file with numpy.

With --serve it prints "ready", then answers each line "plot <prf> <png>"
with the best of 3 times in seconds (0 when matplotlib is missing), and
each line "many <count> <n>" with the same for drawing count curves of n
points on the canvas.

With --whole <prf> <png> it draws the file to the PNG once and ends: the
whole process a user runs, timed from outside.
"""
import os
import sys

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
from peer_common import best_of_three, serve  # noqa: E402


def read_standard(path):
    with open(path) as f:
        lines = f.read().splitlines()
    thmin, step = float(lines[2][8:16]), float(lines[2][16:24])
    npts = int(lines[3][3:10])
    nrefl = int(lines[4][0:5])
    rows = (npts + 7) // 8
    at = 5
    obs = np.array(" ".join(lines[at:at + rows]).split(), dtype=np.float32)
    at += rows
    calc = np.array(" ".join(lines[at:at + rows]).split(), dtype=np.float32)
    at += rows + (nrefl + 7) // 8
    pos = np.array(" ".join(lines[at:at + (nrefl + 9) // 10]).split(), dtype=np.float32)
    x = thmin + step * np.arange(npts, dtype=np.float32)
    return x, obs, calc, pos


def read_columns(path):
    """The column layout: the point count in columns 4 to 10 of the second
    line, the reflection count first on the third, a line of headings, a
    point a line (position, observed, calculated, difference, background,
    separated by tabs), then a reflection a line, its position first."""
    with open(path) as f:
        lines = f.read().splitlines()
    npts = int(lines[1][3:10])
    nrefl = int(lines[2].split()[0])
    at = 4
    points = np.array(" ".join(lines[at:at + npts]).split(), dtype=np.float32).reshape(npts, 5)
    at += npts
    pos = np.array([float(ln[:12]) for ln in lines[at:at + nrefl]], dtype=np.float32)
    return points[:, 0], points[:, 1], points[:, 2], pos


def read_profile(path):
    with open(path) as f:
        f.readline()
        standard = f.readline().startswith("3111")
    return read_standard(path) if standard else read_columns(path)


def plot_timer(prf, png):
    try:
        import matplotlib
        matplotlib.use("Agg")
        import matplotlib.pyplot as plt
    except ImportError:
        return None

    def run():
        x, obs, calc, pos = read_profile(prf)
        lo, hi = float(min(obs.min(), calc.min())), float(max(obs.max(), calc.max()))
        r = hi - lo
        base = lo - 0.14 * r
        fig = plt.figure(figsize=(8, 5), dpi=100)
        ax = fig.add_axes([0.15, 0.15, 0.7, 0.7])
        ax.plot(x, obs, "r-", marker="o", markersize=2, linewidth=1)
        ax.plot(x, calc, "k-", linewidth=1)
        ax.plot(x, obs - calc + base, "b-", linewidth=1)
        ax.vlines(pos, base + 0.1 * r, base + 0.12 * r, colors=(0, 0.5, 0))
        ax.set_xlim(x[0], x[-1])
        ax.set_ylim(lo - 0.2 * r, hi + 0.05 * r)
        fig.savefig(png)
        plt.close(fig)

    return run


def many_value(profile, x):
    """The curve of a profile of the many-profiles benchmark."""
    y = 100.0 + 20.0 * profile + 0 * x
    for k in range(40):
        c = 10 + 3.5 * k
        y = y + 1000.0 / (1 + (k + profile) % 5) * np.exp(-(x - c) * (x - c) / 0.02)
    return y.astype(np.float32)


def many_timer(count, n):
    """Drawing count curves of n points, each with markers and a line, on
    an 800 x 500 Agg canvas (the curves made beforehand, no file written)."""
    try:
        import matplotlib
        matplotlib.use("Agg")
        import matplotlib.pyplot as plt
    except ImportError:
        return None
    x = (5 + (150.0 / (n - 1)) * np.arange(n)).astype(np.float32)
    curves = [many_value(i, x.astype(np.float64)) for i in range(1, count + 1)]

    def run():
        fig = plt.figure(figsize=(8, 5), dpi=100)
        ax = fig.add_axes([0.15, 0.15, 0.7, 0.7])
        for y in curves:
            ax.plot(x, y, "-", marker="o", markersize=2, linewidth=1)
        ax.set_xlim(x[0], x[-1])
        fig.canvas.draw()
        plt.close(fig)

    return run


def answer(words):
    if words[0] == "plot" and len(words) == 3:
        run = plot_timer(words[1], words[2])
        return "%.9f" % (best_of_three(run) if run else 0.0)
    if words[0] == "many" and len(words) == 3:
        run = many_timer(int(words[1]), int(words[2]))
        return "%.9f" % (best_of_three(run) if run else 0.0)
    return "0"


if __name__ == "__main__":
    if len(sys.argv) == 4 and sys.argv[1] == "--whole":
        plot_timer(sys.argv[2], sys.argv[3])()
    else:
        serve(__doc__, answer)
