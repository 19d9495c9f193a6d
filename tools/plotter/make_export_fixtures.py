#!/usr/bin/python3
"""Writes the fixtures of the plotter's free-format (.dat) export:

  plotter/files/tests/data/uneven.xy        the first 400 points of the
      library's neutron.dat on an uneven grid (x moved by up to 0.3 of a
      step), intensities as counts
  plotter/files/tests/data/uneven.dat.expect
  plotter/files/tests/data/neutron.dat.expect
      the values the export writes: the cubic spline through the points whose
      end slopes are the first and the last chord, evaluated on npts equal
      steps from xmin to xmax (the knots and the grid in single precision,
      as the reader and the export compute them), as numpy solves it
      (float64)

Run from the repository root: /usr/bin/python3 tools/plotter/make_export_fixtures.py
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from fixture_header import header  # noqa: E402

import numpy as np  # noqa: E402

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
OUT = os.path.join(ROOT, "plotter", "files", "tests", "data")
SCRIPT = "tools/plotter/make_export_fixtures.py"


def read_free_format(path):
    """A free-format pattern: xmin, step, xmax and the title, then counts."""
    with open(path) as f:
        lines = [ln for ln in f.read().splitlines() if not ln.startswith("#")]
    xmin, step, xmax = (float(v) for v in lines[0].split()[:3])
    n = int(round((xmax - xmin) / step)) + 1
    values = []
    for ln in lines[1:]:
        values.extend(float(v) for v in ln.split())
        if len(values) >= n:
            break
    # The reader's single-precision grid.
    f32 = np.float32
    x = (f32(xmin) + f32(step) * np.arange(n, dtype=f32)).astype(np.float64)
    return x, np.array(values[:n]), xmin, xmax


def spline_chord_ends(x, y, t):
    """The cubic spline through (x, y) with the first derivative at each end
    equal to that end's chord, evaluated at t."""
    n = len(x)
    h = np.diff(x)
    slope = np.diff(y) / h
    s0, sn = slope[0], slope[-1]
    a = np.zeros((n, n))
    r = np.zeros(n)
    # End conditions on the first derivative.
    a[0, 0], a[0, 1] = h[0] / 3, h[0] / 6
    r[0] = slope[0] - s0
    a[-1, -2], a[-1, -1] = h[-1] / 6, h[-1] / 3
    r[-1] = sn - slope[-1]
    for i in range(1, n - 1):
        a[i, i - 1] = h[i - 1] / 6
        a[i, i] = (h[i - 1] + h[i]) / 3
        a[i, i + 1] = h[i] / 6
        r[i] = slope[i] - slope[i - 1]
    m = np.linalg.solve(a, r)
    k = np.clip(np.searchsorted(x, t, side="right") - 1, 0, n - 2)
    hk = x[k + 1] - x[k]
    p = (x[k + 1] - t) / hk
    q = (t - x[k]) / hk
    return p * y[k] + q * y[k + 1] + hk * hk * ((p**3 - p) * m[k] + (q**3 - q) * m[k + 1]) / 6


def expected(x, y, xmin, xmax):
    # The resampling grid from the pattern's limits (a free-format file's
    # header), in single precision, as the export computes it.
    f32 = np.float32
    n = len(x)
    step = (f32(xmax) - f32(xmin)) / f32(n - 1)
    t = (f32(xmin) + np.arange(n, dtype=f32) * step).astype(np.float64)
    return spline_chord_ends(x, y, t)


def write_expect(name, values, what):
    with open(os.path.join(OUT, name), "w") as f:
        f.write(header(SCRIPT, ["python3-numpy"]) + "\n")
        f.write(f"# {what}; one value a line\n")
        for v in values:
            f.write(f"{v:.6f}\n")


def main():
    x, y, xmin, xmax = read_free_format(os.path.join(ROOT, "library", "patterns", "tests", "data", "neutron.dat"))
    write_expect("neutron.dat.expect", expected(x, y, xmin, xmax), "neutron.dat resampled")

    n = 400
    step = x[1] - x[0]
    xu = np.round(x[:n] + 0.3 * step * np.sin(1.7 * np.arange(n)), 4)
    xu[0], xu[-1] = x[0], x[n - 1]
    yu = y[:n]
    with open(os.path.join(OUT, "uneven.xy"), "w") as f:
        f.write(header(SCRIPT, ["python3-numpy"]) + "\n")
        for a, b in zip(xu, yu):
            f.write(f"{a:.4f} {b:.1f} {np.sqrt(max(b, 1.0)):.4f}\n")
    write_expect("uneven.dat.expect", expected(xu, yu, xu[0], xu[-1]), "uneven.xy resampled")


if __name__ == "__main__":
    main()
