#!/usr/bin/python3
"""Sums, averages, differences and scalings of three small profiles, with
their variances, modelled with numpy for the plotter's profile operations.

Three profiles on one grid (x, y and the variance of y); then the sum of all
three (y added, variances added), their average (y / 3, variances / 9), the
difference 1 - 3 (variances of both added), profile 2 multiplied by 2 and
shifted by 0.5 applied twice (y x 4, variances x 16, x + 1) and the
multipliers that bring each maximum to 100; scalings along x and y about a
reference, the monitor normalisation and the stacking shift. All in single
precision.

Writes plotter/operations/tests/data/combine.txt.

    /usr/bin/python3 tools/plotter/make_combine_fixture.py
"""
import os
import sys

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
TOOLS = os.path.dirname(HERE)
ROOT = os.path.dirname(TOOLS)
sys.path.insert(0, TOOLS)
from fixture_header import header  # noqa: E402

OUT = os.path.join(ROOT, "plotter", "operations", "tests", "data", "combine.txt")


def row(name, values):
    return name + " " + " ".join("%.7g" % v for v in values)


def main():
    rng = np.random.default_rng(26113)
    x = np.linspace(20, 21, 12).astype(np.float32)
    ys = [(50 + 400 * np.exp(-((x - c) ** 2) / 0.02) + rng.normal(0, 3, x.size)).astype(np.float32)
          for c in (20.3, 20.5, 20.7)]
    vs = [np.abs(y).astype(np.float32) for y in ys]
    out = [header("tools/plotter/make_combine_fixture.py", ["python3-numpy"]), row("x", x)]
    for y, v in zip(ys, vs):
        out += [row("y", y), row("var", v)]
    total = np.sum(ys, axis=0, dtype=np.float32)
    total_var = np.sum(vs, axis=0, dtype=np.float32)
    out += [row("sum_y", total), row("sum_var", total_var)]
    out += [row("average_y", total / np.float32(3)), row("average_var", total_var / np.float32(9))]
    out += [row("difference_y", ys[0] - ys[2]), row("difference_var", vs[0] + vs[2])]
    f, s = np.float32(2), np.float32(0.5)
    out += [row("twice_x", x + s + s), row("twice_y", ys[1] * f * f), row("twice_var", vs[1] * f * f * f * f)]
    out.append(row("normalise_100", [np.float32(100) / y.max() for y in ys]))
    # scaling X about 20.5 taking 20.75 to 21; scaling Y of profile 1 about
    # 50 taking 400 to 100 (variances by the factor squared)
    a = (21.0 - 20.5) / (20.75 - 20.5)
    out.append(row("scale_x", (x * a + 20.5 * (20.75 - 21.0) / (20.75 - 20.5)).astype(np.float32)))
    b = (100.0 - 50.0) / (400.0 - 50.0)
    out += [row("scale_y", (ys[0] * b + 50.0 * (400.0 - 100.0) / (400.0 - 50.0)).astype(np.float32)),
            row("scale_var", (vs[0] * b * b).astype(np.float32))]
    # monitors 1000, 2000, 3000 normalised to their mean
    for k, mon in enumerate((1000.0, 2000.0, 3000.0)):
        out += [row("normal_y", (ys[k] * (2000.0 / mon)).astype(np.float32)),
                row("normal_var", (vs[k] * (2000.0 / mon) ** 2).astype(np.float32))]
    # shifts (1, 100) then (2, 100): profile k by (k - 1) (2, 100)
    for k in range(3):
        out += [row("shift_x", x + np.float32(2 * k)), row("shift_y", ys[k] + np.float32(100 * k))]
    with open(OUT, "w") as fh:
        fh.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
