#!/usr/bin/python3
"""Writes plotter/xspace/tests/data/tof_to_d.txt: times of flight and the d
they convert to by the plotter's inversion of t = dtt1 d + dtt2 d^2 (the
smaller root taken from the product of the roots; the quadratic term left
out only where S t = dtt2 t / dtt1^2 is below 1e-7), computed by numpy in
single precision as the conversion computes it and checked against the
double-precision root.

Cases: the points of c60_tof's profile (plotter/files/tests/data/c60.expected,
dtt1 1600, dtt2 -0.5 as its .prf holds them) and a script-made time grid
with large dtt2 of either sign.

Run from the repository root: /usr/bin/python3 tools/plotter/make_tof_fixture.py
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from fixture_header import header  # noqa: E402

import numpy as np  # noqa: E402

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
f32 = np.float32


def tof_to_d(t, dtt1, dtt2):
    t, dtt1, dtt2 = f32(t), f32(dtt1), f32(dtt2)
    if abs(dtt2) <= f32(1e-6):
        return t / dtt1
    s = dtt2 / dtt1 / dtt1
    # The quadratic term counts unless it is below single precision.
    if abs(s) * abs(t) <= f32(1e-7):
        return t / dtt1
    disc = f32(1) + f32(4) * s * t
    if disc < 0:
        return t / dtt1
    r = np.sqrt(disc, dtype=f32)
    u1 = (r - f32(1)) / (f32(2) * s)
    u2 = (f32(-1) - r) / (f32(2) * s)
    if abs(u1) > abs(u2):
        u2 = (-t / s) / u1
    else:
        u1 = (-t / s) / u2
    return (u1 if u1 > 0 else u2) / dtt1


def exact(t, dtt1, dtt2):
    if dtt2 == 0:
        return t / dtt1
    roots = np.roots([dtt2, dtt1, -t])
    real = [r.real for r in roots if abs(r.imag) < 1e-9 and r.real > 0]
    return min(real)


def c60_times():
    path = os.path.join(ROOT, "plotter", "files", "tests", "data", "c60.expected")
    with open(path) as f:
        lines = [ln for ln in f.read().splitlines() if not ln.startswith("#")]
    n = int(lines[1].split()[1])
    return [float(ln.split()[0]) for ln in lines[2:2 + n]]


def main():
    cases = [(1600.0, -0.5, c60_times())]
    grid = list(np.linspace(1000.0, 20000.0, 40))
    for dtt2 in (-400.0, 250.0, 4000.0):
        cases.append((7000.0, dtt2, grid))
    out = os.path.join(ROOT, "plotter", "xspace", "tests", "data", "tof_to_d.txt")
    with open(out, "w") as f:
        f.write(header("tools/plotter/make_tof_fixture.py", ["python3-numpy"]) + "\n")
        f.write("# case lines: dtt1 dtt2 count; then t d (single precision) a line\n")
        for dtt1, dtt2, times in cases:
            f.write(f"case {dtt1:.1f} {dtt2:.1f} {len(times)}\n")
            for t in times:
                d = tof_to_d(t, dtt1, dtt2)
                ref = exact(float(f32(t)), dtt1, dtt2)
                assert abs(d - ref) <= 2e-6 * ref, (dtt1, dtt2, t, d, ref)
                f.write(f"{float(f32(t)):.9g} {float(d):.9g}\n")


if __name__ == "__main__":
    main()
