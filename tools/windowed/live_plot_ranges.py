#!/usr/bin/python3
"""Writes the expected ranges, margins and reflection ticks of the windowed
program's live plot for patterns in 2theta, time of flight and energy, with
excluded regions that touch points at both ends, computed with numpy in
single precision:

    /usr/bin/python3 tools/windowed/live_plot_ranges.py > programs/wqd2k/gui/tests/data/live_plot_ranges.txt

Each case gives its inputs (the plotting limits, the pattern's zero,
displacement terms, geometry flag and d-squared coefficient, the phases'
zero, displacement terms and profile numbers, the points, the excluded
regions and the reflections with position, d and phase), then what the
plot must make of them: xmin, xmax, ymin, ymax and margin, and the ticks
(drawn x and phase) of the reflections strictly inside xmin ... xmax.
"""
import os
import sys

import numpy as np

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from fixture_header import header  # noqa: E402

f4 = np.float32
BIG = f4(1.0e10)


def bisect(x, v):
    """The index j (from 1) with x(j) < v <= x(j+1); 1 at or below x(1), n at or above x(n)."""
    n = len(x)
    if v <= x[0]:
        return 1
    if v >= x[-1]:
        return n
    return int(np.searchsorted(x, v, side="left"))


def ranges(c):
    x, y = c["x"], c["y"]
    i1, i2 = bisect(x, c["lim1"]), bisect(x, c["lim2"])
    xs, ys = x[i1 - 1:i2], y[i1 - 1:i2]
    vx, ux, cy = xs.min(), xs.max(), ys.min()
    ymin = max(f4(0.0), min(BIG, cy))
    lo, hi = min(BIG, vx), max(-BIG, ux)
    for s, e in c["excl"]:
        if lo >= s and e > lo:
            lo = e
        if s <= hi <= e:
            hi = s
    xmax, xmin = min(hi, c["lim2"]), max(lo, c["lim1"])
    kept = [yi for xi, yi in zip(xs, ys) if not any(s <= xi <= e for s, e in c["excl"])]
    ymax = max([-BIG] + kept)
    margin = f4((ymax - ymin) * f4(0.08))
    return f4(xmin), f4(xmax), f4(ymin), f4(ymax), margin


def ticks(c, xmin, xmax):
    out = []
    for t, d, n in c["refl"]:
        if not (xmin < t < xmax):
            continue
        zero_ph, sycos_ph, sysin_ph, npr = c["phases"][n - 1]
        if c["unit"] == 0:
            r = f4(t / f4(57.29578))
            cc = np.cos(r) if c["perp"] else np.cos(f4(r / f4(2.0)))
            s = zero_ph + (c["sycos"] + sycos_ph) * cc + (c["sysin"] + sysin_ph) * np.sin(r)
        elif c["unit"] == 1:
            s = -c["zero"] if npr == 10 else c["q"] * d * d
        elif c["unit"] == 2:
            s = c["q"] / (d * d)
        else:
            s = f4(0.0)
        out.append((f4(t + c["zero"] + f4(s)), n))
    return out


def case(name, unit, x, y, excl, refl, phases, lim1, lim2, zero=0.0, sycos=0.0, sysin=0.0, perp=0, q=0.0):
    return dict(name=name, unit=unit, x=np.array(x, dtype=f4), y=np.array(y, dtype=f4),
                excl=[(f4(s), f4(e)) for s, e in excl], refl=[(f4(t), f4(d), n) for t, d, n in refl],
                phases=[(f4(a), f4(b), f4(c_), npr) for a, b, c_, npr in phases], lim1=f4(lim1), lim2=f4(lim2),
                zero=f4(zero), sycos=f4(sycos), sysin=f4(sysin), perp=perp, q=f4(q))


def cases():
    x0 = [10.0 + 0.5 * i for i in range(21)]  # 10 ... 20
    y0 = [100.0 + 7.0 * ((i * 5) % 11) for i in range(21)]
    y0[2] = 5000.0   # at 11.0, the end of the first region: left out of ymax
    y0[18] = 4000.0  # at 19.0, the start of the second region: left out too
    y0[9] = 60.0     # the lowest point, inside the range
    yield case("two_theta", 0, x0, y0, [(5.0, 11.0), (19.0, 25.0)],
               [(11.0, 2.0, 1), (12.3, 1.9, 1), (15.0, 1.5, 2), (18.7, 1.2, 2), (19.0, 1.1, 1)],
               [(0.01, 0.002, -0.003, 5), (-0.02, 0.0, 0.004, 7)], 9.0, 30.0, zero=0.05, sycos=0.01,
               sysin=-0.02)
    yield case("two_theta_flat", 0, x0, y0, [(9.0, 10.0), (20.0, 21.0), (14.0, 15.0)],
               [(10.2, 2.0, 1), (14.5, 1.5, 1), (17.0, 1.3, 2)],
               [(0.0, 0.01, 0.0, 5), (0.03, 0.0, 0.0, 5)], 10.2, 19.6, zero=-0.01, sycos=0.02, sysin=0.01,
               perp=1)
    x1 = [5000.0 + 250.0 * i for i in range(41)]  # 5000 ... 15000
    y1 = [30.0 + ((i * 13) % 17) * 2.5 for i in range(41)]
    y1[0], y1[40] = 900.0, 800.0
    yield case("time_of_flight", 1, x1, y1, [(4000.0, 5000.0), (15000.0, 16000.0)],
               [(5000.0, 1.0, 1), (6000.0, 1.1, 9), (9000.0, 1.5, 10), (12000.0, 2.0, 1), (14999.0, 2.4, 9)],
               [(0.0, 0.0, 0.0, 9)] + [(0.0, 0.0, 0.0, 9)] * 7 + [(0.0, 0.0, 0.0, 9), (0.0, 0.0, 0.0, 10)],
               0.0, 20000.0, zero=-3.5, q=-1.25)
    x2 = [10.0 + 0.25 * i for i in range(81)]  # 10 ... 30 keV
    y2 = [50.0 + ((i * 7) % 13) * 3.0 for i in range(81)]
    yield case("energy", 2, x2, y2, [(0.0, 10.25), (29.5, 40.0)],
               [(10.25, 3.0, 1), (15.0, 2.5, 1), (22.0, 1.7, 1), (29.5, 1.2, 1)], [(0.0, 0.0, 0.0, 5)],
               12.0, 28.0, zero=0.2, q=0.35)


def main():
    print(header("tools/windowed/live_plot_ranges.py", ["python3-numpy"]))
    for c in cases():
        xmin, xmax, ymin, ymax, margin = ranges(c)
        print(f"case {c['name']} {c['unit']} {c['lim1']!r} {c['lim2']!r} {c['zero']!r} {c['sycos']!r} "
              f"{c['sysin']!r} {c['perp']} {c['q']!r} {len(c['phases'])}")
        for p in c["phases"]:
            print("phase", " ".join(repr(v) for v in p[:3]), p[3])
        print("points", len(c["x"]))
        for xi, yi in zip(c["x"], c["y"]):
            print(repr(xi), repr(yi))
        print("excluded", len(c["excl"]))
        for s, e in c["excl"]:
            print(repr(s), repr(e))
        print("reflections", len(c["refl"]))
        for t, d, n in c["refl"]:
            print(repr(t), repr(d), n)
        print("expect", repr(xmin), repr(xmax), repr(ymin), repr(ymax), repr(margin))
        tk = ticks(c, xmin, xmax)
        print("ticks", len(tk))
        for t, n in tk:
            print(f"{float(t):.9g}", n)


if __name__ == "__main__":
    main()
