#!/usr/bin/python3
"""Patterns written with numpy for the plotter's exports and its Sum,
Average and Difference through the main menu:

  plotter/window/tests/data/large_counts.xy
      40 points from 20 to 39.5 degrees in steps of 0.5: a background of
      150044.8 counts under two Gaussian peaks, the taller reaching 3.2e6
      counts, with sigma = sqrt(counts) (x, counts, sigma a line)
  plotter/window/tests/data/large_peaks.xy
      601 points from 20 to 50 degrees in steps of 0.05: the same
      background under two narrow peaks (3.2e6 counts at 30 degrees, 1.65e6
      at 40) for the peak and background searches
  plotter/window/tests/data/pair_a.xy, pair_b.xy
      two patterns on one grid of 12 points whose sigmas are not the
      square roots of their counts (5 % of a plus 3; 1.5 sqrt(b))
  plotter/window/tests/data/pair_expected.txt
      their sum, average and difference a - b, each with its propagated
      sigma: sqrt(sa^2 + sb^2) for the sum and the difference, half of it
      for the average; computed in single precision from the values as
      written (the reader's floats), as the plotter keeps them

Run from the repository root: /usr/bin/python3 tools/plotter/make_menu_export_fixtures.py
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from fixture_header import header  # noqa: E402

import numpy as np  # noqa: E402

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
OUT = os.path.join(ROOT, "plotter", "window", "tests", "data")
SCRIPT = "tools/plotter/make_menu_export_fixtures.py"


def write_xy(name, x, y, s):
    lines = [header(SCRIPT, ["python3-numpy"])]
    lines += ["%8.2f %12.1f %12.4f" % (a, b, c) for a, b, c in zip(x, y, s)]
    with open(os.path.join(OUT, name), "w") as f:
        f.write("\n".join(lines) + "\n")


def as_read(values, form):
    """The single-precision values the reader takes from the written text."""
    return np.array([np.float32(form % v) for v in values], dtype=np.float32)


def large_counts():
    x = 20.0 + 0.5 * np.arange(40)
    y = (150044.8 + 3049955.2 * np.exp(-(((x - 27.0) / 1.2) ** 2)) +
         1500000.0 * np.exp(-(((x - 35.0) / 1.5) ** 2)))
    y = np.round(y, 1)
    y[np.argmax(y)] = 3.2e6
    write_xy("large_counts.xy", x, y, np.sqrt(y))


def large_peaks():
    x = np.round(20.0 + 0.05 * np.arange(601), 2)
    y = (150044.8 + 3049955.2 * np.exp(-0.5 * ((x - 30.0) / 0.15) ** 2) +
         1500000.0 * np.exp(-0.5 * ((x - 40.0) / 0.2) ** 2))
    write_xy("large_peaks.xy", x, np.round(y, 1), np.sqrt(np.round(y, 1)))


def pair():
    x = np.linspace(30.0, 35.5, 12)
    a = np.round(1000.0 + 4000.0 * np.exp(-(((x - 32.0) / 0.6) ** 2)), 1)
    b = np.round(800.0 + 2500.0 * np.exp(-(((x - 33.5) / 0.8) ** 2)), 1)
    sa, sb = 0.05 * a + 3.0, 1.5 * np.sqrt(b)
    write_xy("pair_a.xy", x, a, sa)
    write_xy("pair_b.xy", x, b, sb)
    fa, fb = as_read(a, "%.1f"), as_read(b, "%.1f")
    va, vb = as_read(sa, "%.4f") ** 2, as_read(sb, "%.4f") ** 2
    both = np.sqrt(va + vb, dtype=np.float32)
    rows = {
        "sum_y": fa + fb,
        "sum_sigma": both,
        "average_y": (fa + fb) / np.float32(2),
        "average_sigma": np.sqrt((va + vb) / np.float32(4), dtype=np.float32),
        "difference_y": fa - fb,
        "difference_sigma": both,
        "first_sigma": np.sqrt(va, dtype=np.float32),
    }
    lines = [header(SCRIPT, ["python3-numpy"])]
    lines += [k + " " + " ".join("%.9g" % v for v in vals) for k, vals in rows.items()]
    with open(os.path.join(OUT, "pair_expected.txt"), "w") as f:
        f.write("\n".join(lines) + "\n")


def main():
    large_counts()
    large_peaks()
    pair()


if __name__ == "__main__":
    main()
