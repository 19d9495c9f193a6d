#!/usr/bin/env python3
"""Detector calibration files of the four calibrated powder instruments with
hostile variants of them, and small runs of PWK, PWN and PWP whose sums and
merges are computed here: the merges through scipy's CubicSpline with the
end slopes of the end chords (the library's flat-end spline), the sums of
cells through numpy. Writes into library/instrument/tests/data/ the files
cal_*, sum_*.dat and sums.json.

    /usr/bin/python3 tools/instrument/make_calibrations.py
"""
import json
import os
import sys

import numpy as np
from scipy.interpolate import CubicSpline

sys.path.insert(0, os.path.dirname(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(__file__), ".."))
import make_numors as mn  # noqa: E402
from fixture_header import header  # noqa: E402

SCRIPT = "tools/instrument/make_calibrations.py"
OUT = mn.OUT
HEAD = header(SCRIPT, ["python3-numpy", "python3-scipy"])
f32 = np.float32


def write(name, lines):
    with open(os.path.join(OUT, name), "w") as f:
        f.write(HEAD + "\n")
        for ln in lines:
            f.write(ln.rstrip() + "\n")


def write_raw(name, lines):
    """A calibration file without the fixture line (its first lines count)."""
    with open(os.path.join(OUT, name), "w") as f:
        for ln in lines:
            f.write(ln + "\n")


def fmt(values, spec="%10.4f"):
    return "".join(spec % v for v in values)


# ---------------------------------------------------------------------------
# Calibration files.

def pwk_cal():
    pos = [0.1] + [round(-6.0 * k + 0.01 * k, 4) for k in range(1, 25)]
    eff = [1.0 + 0.02 * ((k * 7) % 5) for k in range(25)]
    eff[3] = -1.0   # switched off
    eff[7] = 0.0    # kept in use, never divided by
    return [HEAD, fmt(pos), fmt(eff)], pos, eff


def pwm_cal():
    ang = [10.0 + 1.25 * k for k in range(128)]
    lines = [HEAD, "angles"]
    lines += [fmt(ang[i:i + 6], "%9.3f") for i in range(0, 128, 6)]
    lines.append("zones")
    zones = [(1, 128, 129, 256), (5, 120, 140, 250)] + [(2, 127, 130, 255)] * 62
    lines += ["%5d%5d%5d%5d" % z for z in zones]
    lines.append("efficiencies")
    effic = []
    for t in range(128):
        vals = [1.0 + 0.001 * ((t * 131 + c) % 97) for c in range(128)]
        if t == 1:
            vals[0] = -1.0
        effic.append(vals)
        lines += [fmt(vals[i:i + 6], "%9.4f") for i in range(0, 126, 6)] + [fmt(vals[126:], "%9.4f")]
    return lines, ang, zones, effic


def pwn_cal():
    pos = [0.01 * d - 0.04 for d in range(9)]
    lines = [HEAD, "angles", "  # detector, angle offset"]
    lines += ["%3d %9.4f" % (d + 1, p) for d, p in enumerate(pos)]
    lines += ["", "effic"]
    eff = {}
    for d in range(9):
        for c in range(64):
            if (c + d) % 5 == 0:
                eff[(d, c)] = 1.0 + 0.01 * ((c * 3 + d) % 11)
    eff[(2, 10)] = -1.0
    eff[(4, 33)] = 0.0
    eff[(0, 0)] = -2.0
    for (d, c), e in sorted(eff.items(), key=lambda t: (-t[0][1], t[0][0])):
        lines.append("%3d %3d %9.4f" % (d + 1, c + 1, e))
    lines.insert(len(lines) - 20, "# a comment inside the section")
    return lines, pos, eff


def pwp_cal(n, seed):
    rng = np.random.default_rng(seed)
    pos = [round(x, 4) for x in (np.arange(n) * 0.1 + rng.uniform(-0.04, 0.04, n))]
    # Neighbouring cells swapped: the order is not the cell order.
    for k in range(0, n - 1, 7):
        pos[k], pos[k + 1] = pos[k + 1], pos[k]
    eff = [round(x, 4) for x in rng.uniform(0.5, 2.0, n)]
    eff[2] = 0.0
    eff[5] = -0.5
    lines = ["Number of cells (%d) %s" % (n, HEAD)]
    lines += [", ".join("%.4f" % p for p in pos[i:i + 8]) for i in range(0, n, 8)]
    lines += [" ".join("%.4f" % e for e in eff[i:i + 10]) for i in range(0, n, 10)]
    return lines, pos, eff


def calibrations(expected):
    lines, pos, eff = pwk_cal()
    pwk = (pos, eff)
    write_raw("cal_pwk.txt", lines)
    expected["cal_pwk.txt"] = {"positions": pos, "effic": eff}
    write_raw("cal_pwk_24.txt", [HEAD, fmt(pos[:24]), fmt(eff)])
    write_raw("cal_pwk_26.txt", [HEAD, fmt(pos), fmt(eff + [1.0])])
    write_raw("cal_pwk_short.txt", [HEAD, fmt(pos)])

    lines, ang, zones, effic = pwm_cal()
    write_raw("cal_pwm.txt", lines)
    # The efficiencies of a few tubes, as the file gives them (even tubes
    # reversed in the record).
    expected["cal_pwm.txt"] = {"positions": ang, "zones": zones,
                               "effic": {str(t + 1): effic[t] for t in (0, 1, 2, 127)}}
    k = lines.index("efficiencies")
    # A tube of 129 values: one line of 6 too many before its closing line.
    bad = lines[:k + 1] + [fmt([1.0] * 6, "%9.4f")] + lines[k + 1:]
    write_raw("cal_pwm_129.txt", bad)
    # An angles line carrying the count past 128.
    j = lines.index("angles")
    write_raw("cal_pwm_angles.txt", lines[:j + 1] + [fmt([1.0] * 6, "%9.3f")] + lines[j + 1:])
    # A blank line inside the angles section.
    write_raw("cal_pwm_blank.txt", lines[:j + 3] + [""] + lines[j + 3:])

    lines, pos, eff = pwn_cal()
    write_raw("cal_pwn.txt", lines)
    expected["cal_pwn.txt"] = {"positions": pos,
                               "effic": [[d + 1, c + 1, e] for (d, c), e in sorted(eff.items())]}
    write_raw("cal_pwn_65.txt", lines + ["  2  65    1.0000"])
    write_raw("cal_pwn_det10.txt", lines + [" 10   1    1.0000"])
    write_raw("cal_pwn_order.txt", ["effic"] + lines[lines.index("effic") + 1:] + ["angles"] +
              lines[2:lines.index("effic")])

    lines, pos, eff = pwp_cal(400, 7)
    write_raw("cal_pwp.txt", lines)
    expected["cal_pwp.txt"] = {"positions": pos, "effic": eff,
                               "order": [int(i) + 1 for i in np.argsort(np.array(pos, dtype=f32), kind="stable")]}
    write_raw("cal_pwp_huge.txt", ["Number of cells (2147483647)"] + lines[1:4])
    write_raw("cal_pwp_noclose.txt", ["Number of cells (1600"] + lines[1:])
    write_raw("cal_pwp_short.txt", lines[:len(lines) - 3])
    write_raw("cal_pwp_empty.txt", [])
    return {"pwk": pwk}


# ---------------------------------------------------------------------------
# Runs and their merges.

def pwk_run(numor, start_milli, n_fr, seed, mon0):
    rng = np.random.default_rng(seed)
    n_pix = 25
    i1 = mn.ints_header({4: 1, 5: 2, 7: n_fr, 24: n_pix})
    f1 = mn.reals_header(50, {18: 2.4526})
    i2, frames = [], []
    for j in range(n_fr):
        mon, t, ang = mon0 + 37 * j, 60000 + 10 * j, start_milli + 50 * j
        a = float(f32(ang * 0.001))
        # counts of cell i (counter 25 - i) follow a smooth curve of its angle
        cells = [int(500 + 300 * np.sin(0.3 * (a - 6.0 * (24 - i))) + rng.integers(0, 20)) for i in range(n_pix)]
        i2 += [mon, t, ang, 77] + cells
        frames.append((float(mon), a, cells))
    lines = mn.r_block(numor) + mn.a_block(mn.a1("PWK")) + mn.a_block("Ni merge") + mn.s_block()
    lines += mn.i_block(i1) + mn.f_block(f1) + mn.i_block(i2)
    return lines, frames


def spline_flat(x, y):
    x = np.asarray(x, dtype=float)
    y = np.asarray(y, dtype=float)
    if len(x) < 2:
        return lambda t: float(y[0])
    s0 = (y[1] - y[0]) / (x[1] - x[0])
    s1 = (y[-1] - y[-2]) / (x[-1] - x[-2])
    cs = CubicSpline(x, y, bc_type=((1, s0), (1, s1)))
    return lambda t: float(cs(t))


def bracket(a, x):
    """The library's bisection: 1 at or below a(1), n at or above a(n)."""
    n = len(a)
    if x >= a[-1]:
        return n
    return max(1, int(np.searchsorted(a, x, side="left")))


# A grid point within a tenth of a step of a unit's end stands at that end.
END_TOLERANCE_STEPS = 0.1


def merge(units, xmin, xmax, step, n, only=None):
    xs, ys, vs, ms = [], [], [], []
    tol = END_TOLERANCE_STEPS * float(f32(step))
    for i in range(n):
        exact = float(f32(xmin)) + i * float(f32(step))
        x = f32(exact)
        y = v = 0.0
        m = 0
        for u in units:
            if only is not None and u["number"] != only:
                continue
            a = u["x"]
            if not (float(a.min()) - tol <= exact <= float(a.max()) + tol):
                continue
            at = min(max(x, a.min()), a.max())
            val = u["s"](float(at))
            m += 1
            y += val
            v += float(u["w"][bracket(a, at) - 1]) * val
        xs.append(float(x))
        if m == 0:
            ys.append(0.0), vs.append(1.0), ms.append(0)
        else:
            ys.append(y / m), vs.append(abs(v) / m ** 2), ms.append(m)
    return {"x": xs, "y": ys, "sigma": vs, "count": ms}


def grid(units, step, eighth):
    xmin = min(float(u["x"].min()) for u in units)
    xmax = max(float(u["x"].max()) for u in units)
    span = f32((f32(xmax) - f32(xmin)) * f32(8)) if eighth else f32((f32(xmax) - f32(xmin)) / f32(step))
    n = int(np.floor(float(span) + 0.5)) + 1
    return xmin, xmax, n


def pwk_merges(expected, cal):
    runs = [pwk_run(501, 10000, 6, 1, 10000), pwk_run(502, 99000, 4, 2, 20000), pwk_run(503, 10125, 6, 3, 15000)]
    for k, (lines, _) in enumerate(runs):
        write("sum_pwk%d.dat" % (k + 1), lines)
    active = [0, 2]  # run 502 inactive
    pos, eff = (np.array(v, dtype=f32) for v in cal)
    out = {}
    for with_cal in (False, True):
        vn = runs[0][1][0][0]
        units = []
        for r in active:
            frames = runs[r][1]
            for k in range(1, 26):
                cell = 25 - k
                e = eff[cell]
                if with_cal and (e <= 0 and (e < 0 or e == 0)):
                    continue
                xs, ys = [], []
                for mon, a, cells in frames:
                    a = f32(a)
                    if with_cal:
                        ang = f32(a + pos[0])
                        if k > 1:
                            ang = f32(ang + pos[k - 1])
                        val = f32(f32(f32(cells[cell]) * f32(vn)) / f32(e * f32(mon)))
                    else:
                        ang = a
                        for _ in range(2, k + 1):
                            ang = f32(ang - f32(6))
                        val = f32(cells[cell])
                    xs.append(ang)
                    ys.append(val)
                w = float(f32(1) / abs(e)) if with_cal else 1.0
                units.append({"number": k, "x": np.array(xs, dtype=f32), "s": spline_flat(xs, ys),
                              "w": [w] * len(xs)})
        step = abs(f32(runs[0][1][0][1]) - f32(runs[0][1][1][1]))
        xmin, xmax, n = grid(units, step, False)
        res = merge(units, xmin, xmax, step, n)
        res.update(x_min=xmin, x_max=xmax, step=float(step), monitor=vn)
        out["cal" if with_cal else "raw"] = res
    expected["pwk_merge"] = out


def pwn_run(numor, angle, monitor, seed):
    rng = np.random.default_rng(seed)
    f1 = mn.reals_header(39, {1: monitor, 2: 300.0, 5: 4.74, 11: angle, 12: angle})
    lines = mn.r_block(numor) + mn.a_block(mn.a1("PWN")) + mn.a_block("Title: Cu merge Subtitle: x")
    lines += mn.s_block() + mn.f_block(f1) + mn.f_block([290.5, 291.0, 295.0])
    counts = []
    for d in range(9):
        cells = [int(1000 + 800 * np.cos(0.05 * (angle + 15 * d + 0.125 * c)) + rng.integers(0, 30))
                 for c in range(64)]
        lines += mn.i_block(cells)
        counts.append(cells)
    return lines, counts


def pwn_merges(expected, cal_pos, cal_eff):
    runs = [pwn_run(601, 2.0, 1.0e5, 4), pwn_run(602, 2.0625, 1.2e5, 5)]
    for k, (lines, _) in enumerate(runs):
        write("sum_pwn%d.dat" % (k + 1), lines)
    monitors = [f32(1.0e5), f32(1.2e5)]
    angles = [f32(2.0), f32(2.0625)]
    eff = np.ones((9, 64), dtype=f32)
    for (d, c), e in cal_eff.items():
        eff[d, c] = f32(e)
    pos = np.array(cal_pos, dtype=f32)
    out = {}
    for name, with_cal, only, vn in (("raw", False, None, None), ("cal", True, None, f32(50000)),
                                     ("det3", False, 3, None)):
        vn = monitors[0] if vn is None else vn
        units = []
        for r in range(2):
            counts = runs[r][1]
            for d in range(9):
                xs, ys, ws = [], [], []
                for c in range(64):
                    e = abs(eff[d, c]) if with_cal else f32(1)
                    if with_cal and (eff[d, c] < 0 or e == 0):
                        continue
                    ang = f32(f32(angles[r] + f32(15.0) * f32(d)) + f32(0.125) * f32(c))
                    if with_cal:
                        ang = f32(ang + pos[d])
                    v = f32(f32(f32(counts[d][c]) * vn) / monitors[r])
                    w = f32(vn / monitors[r])
                    if with_cal:
                        v, w = f32(v / e), f32(w / e)
                    xs.append(ang), ys.append(v), ws.append(float(w))
                units.append({"number": d + 1, "x": np.array(xs, dtype=f32), "s": spline_flat(xs, ys), "w": ws})
        xmin, xmax, n = grid(units, 0.125, True)
        res = merge(units, xmin, xmax, 0.125, n, only)
        res.update(x_min=xmin, x_max=xmax, step=0.125, monitor=float(vn))
        out[name] = res
    expected["pwn_merge"] = out


def pwp_run(numor, wave, monitor, time, start, cells):
    a2 = ("Title : Ni sum".ljust(40) + " Local contact: ab".ljust(40) +
          "SAMPLE             : Ni".ljust(60) + " Experimentalist: cd").ljust(240)
    lines = mn.r_block(numor) + mn.a_block(mn.a1("PWP")) + mn.a_block(a2) + mn.s_block()
    lines += mn.f_block(mn.reals_header(6, {4: wave}))
    lines += mn.f_block([1.0, 2.0]) + mn.f_block([3.0]) + mn.f_block([4.0])
    lines += mn.f_block(mn.reals_header(52, {51: monitor, 52: time}))
    lines += mn.f_block(mn.reals_header(6, {2: 10.0, 3: 10.5, 4: 11.0, 5: start}))
    lines += mn.j_block(cells)
    return lines


def pwp_sums(expected, cal_pos, cal_eff):
    n = 400
    rng = np.random.default_rng(9)
    cells = [rng.integers(0, 5000, n) for _ in range(3)]
    runs = [(701, 1.886, 4.0e6, 1800.0, 2.35), (702, 1.95, 5.0e6, 1200.0, 2.40), (703, 1.886, 3.0e6, 600.0, 2.38)]
    for k, (numor, wave, mon, t, start) in enumerate(runs):
        write("sum_pwp%d.dat" % (k + 1), pwp_run(numor, wave, mon, t, start, [int(c) for c in cells[k]]))
    # Runs 701 and 703 summed (702 inactive) with the calibration.
    pos = np.array(cal_pos, dtype=f32)
    raw = np.array(cal_eff, dtype=f32)
    on = raw > 0
    inv = np.where(on, f32(1) / np.where(on, raw, f32(1)), raw).astype(f32)
    total = np.zeros(n, dtype=f32)
    for k in (0, 2):
        c = cells[k].astype(f32)
        total = (total + np.where(on, c / np.where(on, inv, f32(1)), f32(0))).astype(f32)
    monitor = f32(f32(4.0e6) + f32(3.0e6))
    time = f32(f32(1800.0) + f32(600.0))
    order = np.argsort(pos, kind="stable")
    start = f32(2.35)
    step = f32(f32(160.0) / f32(n))
    out = {}
    vnorm = f32(1.0e6)
    f = f32(vnorm / monitor)
    out["angles"] = {"x": [float(f32(pos[o] + start)) for o in order], "y": [float(f32(total[o] * f)) for o in order],
                     "sigma": [float(f32(total[o] * f32(f * f))) for o in order],
                     "norm_monitor": float(vnorm), "monitor": float(monitor)}
    # Without a calibration, scaled to a counting time of 600 s.
    plain = (cells[0].astype(f32) + cells[2].astype(f32)).astype(f32)
    ft = f32(f32(600.0) / time)
    out["plain"] = {"x": [float(f32(start + f32(i) * step)) for i in range(n)],
                    "y": [float(f32(v * ft)) for v in plain],
                    "sigma": [float(f32(v * f32(ft * ft))) for v in plain],
                    "norm_monitor": float(f32(monitor * ft)), "monitor": float(monitor)}
    expected["pwp_sum"] = out


def main():
    expected = {}
    cals = calibrations(expected)
    pwk_merges(expected, cals["pwk"])
    lines, pos, eff = pwn_cal()
    pwn_merges(expected, pos, eff)
    lines, pos, eff = pwp_cal(400, 7)
    pwp_sums(expected, pos, eff)
    with open(os.path.join(OUT, "sums.json"), "w") as f:
        f.write(HEAD + "\n")
        json.dump(expected, f, indent=None, sort_keys=True)
        f.write("\n")


if __name__ == "__main__":
    main()
