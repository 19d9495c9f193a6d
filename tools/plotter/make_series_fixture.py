#!/usr/bin/python3
"""A temperature series of powder patterns for the plotter's multi-pattern
views, and what numpy makes of it.

Writes under plotter/window/tests/data:
- series/t010.xys ... t080.xys: eight XYDATA patterns on one grid (2theta
  10 to 22 by 0.1) at 10 ... 80 K, a Gaussian moving from 13 to 19 degrees
  as the temperature rises on a fixed smaller one at 20.5;
- series_shifted/: four patterns, the third on the grid shifted by a step;
- series_three/: three patterns on the common grid;
- series_expected.txt: the grid of the series over 11 < x < 20 (nx, ny, the
  second axis and a few intensities), the message of each variant, the
  levels of a custom filled contour of 8 bands over the grid with the band
  of grid nodes away from any level (positions as fractions of the plot
  area), and the peak top of each pattern for the waterfall.

    /usr/bin/python3 tools/plotter/make_series_fixture.py
"""
import os
import sys

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
TOOLS = os.path.dirname(HERE)
ROOT = os.path.dirname(TOOLS)
sys.path.insert(0, TOOLS)
from fixture_header import header  # noqa: E402

DATA = os.path.join(ROOT, "plotter", "window", "tests", "data")
SCRIPT = "tools/plotter/make_series_fixture.py"
XMIN, XMAX = 11.0, 20.0
LEVELS = 8


def grid(shift=0.0):
    return np.round(10.0 + shift + 0.1 * np.arange(121), 4)


def intensities(x, t):
    centre = 13.0 + 6.0 * (t - 10.0) / 70.0
    return 20.0 + 1000.0 * np.exp(-((x - centre) ** 2) / 2.0) + 300.0 * np.exp(-((x - 20.5) ** 2) / 0.5)


def write_pattern(folder, t, shift=0.0):
    os.makedirs(folder, exist_ok=True)
    x = grid(shift)
    y = intensities(x, t)
    name = "t%03d.xys" % t
    lines = ["XYDATA", header(SCRIPT, ["python3-numpy"]), "TITLE Moving peak at %d K" % t, "Scattering variable: 2theta",
             "FILE: %s   Wavelengths:   1.54056  1.54439  0.50000" % name, "TEMP %10.3f%10.3f" % (t, t),
             "INTER   1.0000  1.0000  0 0.00000 <- internal multipliers for X, Y-Sigma, Interpol, StepIn"]
    lines += ["%10.4f %12.4f %10.4f" % (a, b, np.sqrt(b)) for a, b in zip(x, y)]
    with open(os.path.join(folder, name), "w") as f:
        f.write("\n".join(lines) + "\n")
    # what the reader holds: the file's decimals as single precision
    return np.array(["%10.4f" % a for a in x], dtype=np.float32), np.array(["%12.4f" % b for b in y],
                                                                          dtype=np.float32)


def message(patterns):
    xs = [p[0] for p in patterns]
    for a, b in zip(xs, xs[1:]):
        if len(a) != len(b):
            return "X Size mismatch data"
    for a, b in zip(xs, xs[1:]):
        if np.any(a != b):
            return "X-values of different patterns are not equal "
    inside = (xs[0] > np.float32(XMIN)) & (xs[0] < np.float32(XMAX))
    if len(patterns) < 4:
        return "Data points along Y < 4"
    if inside.sum() < 10:
        return "Data points along X < 10"
    return ""


def main():
    temps = [10 * k for k in range(1, 9)]
    series = [write_pattern(os.path.join(DATA, "series"), t) for t in temps]
    shifted = [write_pattern(os.path.join(DATA, "series_shifted"), t, 0.1 if k == 2 else 0.0)
               for k, t in enumerate(temps[:4])]
    three = [write_pattern(os.path.join(DATA, "series_three"), t) for t in temps[:3]]
    out = [header(SCRIPT, ["python3-numpy"])]
    out.append("message series_shifted %s|" % message(shifted))
    out.append("message series_three %s|" % message(three))
    x = series[0][0]
    inside = (x > np.float32(XMIN)) & (x < np.float32(XMAX))
    gx = x[inside].astype(np.float64)
    z = np.array([p[1][inside] for p in series], dtype=np.float64)  # z[j, i]
    out.append("grid %d %d Temperature %.4f %.4f" % (len(gx), len(temps), gx[0], gx[-1]))
    out.append("y " + " ".join("%g" % t for t in temps))
    for j, i in [(0, 0), (3, 20), (7, len(gx) - 1)]:
        out.append("z %d %d %.4f" % (i, j, z[j, i]))
    zmin, zmax = z.min(), z.max()
    levels = zmin + np.arange(1, LEVELS + 1) * (zmax - zmin) / LEVELS
    out.append("levels " + " ".join("%.6f" % v for v in levels))
    step = (zmax - zmin) / LEVELS
    t = np.array(temps, dtype=np.float64)
    for j in range(1, len(temps) - 1):
        for i in range(2, len(gx) - 2):
            v = z[j, i]
            band = int(np.searchsorted(levels, v, side="right"))
            if band < 1:
                continue
            # away from every level, its neighbours along the row in the same band
            nearby = z[j, i - 1:i + 2]
            if np.searchsorted(levels, nearby.min(), side="right") != band or \
               np.searchsorted(levels, nearby.max(), side="right") != band:
                continue
            if np.min(np.abs(levels - v)) < 0.1 * step:
                continue
            fx = (gx[i] - gx[0]) / (gx[-1] - gx[0])
            fy = (t[j] - t[0]) / (t[-1] - t[0])
            out.append("node %.6f %.6f %d" % (fx, fy, band))
    for j, (px, py) in enumerate(series):
        k = int(np.argmax(py[:100]))  # the moving peak, not the fixed one
        out.append("peak %d %.4f %.4f" % (j + 1, px[k], py[k]))
    with open(os.path.join(DATA, "series_expected.txt"), "w") as f:
        f.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
