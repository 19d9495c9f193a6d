#!/usr/bin/python3
"""Times the peer of bench/graphics_bench.cpp: contourpy's mpl2014 generator
(matplotlib's) drawing the contour lines of an n x n grid at 20 levels.

The grid: z(i, j) = sin(0.05 i) cos(0.07 j) + 0.3 sin(0.013 (i + j)), the
levels 20 steps from -1.1 to 1.1 (numpy.linspace), as the benchmark makes
them.

With --serve it prints "ready", then answers each line "lines n" with the
best of 3 times in seconds (0 when contourpy is missing).
"""
import sys
import timeit

import numpy as np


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


def best(f):
    return min(timeit.repeat(f, number=1, repeat=3)) if f else 0.0


def main():
    if "--serve" in sys.argv:
        print("ready", flush=True)
        for line in sys.stdin:
            words = line.split()
            if words[:1] == ["lines"] and len(words) == 2:
                print("%.9f" % best(lines_timer(int(words[1]))), flush=True)
            else:
                print("0", flush=True)
    else:
        print("lines 256", best(lines_timer(256)))


if __name__ == "__main__":
    main()
