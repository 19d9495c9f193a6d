#!/usr/bin/python3
"""Times the peer of bench/graphics_bench.cpp: contourpy's mpl2014 generator
(matplotlib's) drawing the contour lines of an n x n grid at 20 levels.

The grid: z(i, j) = sin(0.05 i) cos(0.07 j) + 0.3 sin(0.013 (i + j)), the
levels 20 steps from -1.1 to 1.1 (numpy.linspace), as the benchmark makes
them.

With --serve it prints "ready", then answers each line "lines n" with the
best of 3 times in seconds (0 when contourpy is missing).
"""
import os
import sys

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
from peer_common import best_of_three, serve  # noqa: E402


def lines_timer(n):
    try:
        import contourpy
    except ImportError:
        return None
    i = np.arange(n)[None, :]
    j = np.arange(n)[:, None]
    z = np.sin(0.05 * i) * np.cos(0.07 * j) + 0.3 * np.sin(0.013 * (i + j))
    levels = np.linspace(-1.1, 1.1, 20)
    gen = contourpy.contour_generator(z=z, name="mpl2014")
    return lambda: [gen.lines(v) for v in levels]


def answer(words):
    if words[0] == "lines" and len(words) == 2:
        run = lines_timer(int(words[1]))
        return "%.9f" % (best_of_three(run) if run else 0.0)
    return "0"


if __name__ == "__main__":
    serve(__doc__, answer)
