#!/usr/bin/python3
"""Agreement factors of a small profile pattern for the agreement tests.

A pattern of 40 points on an equal step with one excluded region, a
background, a few points without Bragg contributions (their packed range 0
or the marker MaxREFLX = 20) and Poisson-like variances; numpy gives Rp,
Rwp, Rexp, Chi2, the deviance, the Durbin-Watson statistic and its expected
value over all counted points and over the Bragg points, the net factors
and the serial-correlation factor Scor of the same residuals.

Run once from the repository root:
    /usr/bin/python3 tools/agreement/pattern_stats_reference.py \\
        > refinement/agreement/tests/data/pattern_stats.txt
"""
import os
import sys

import numpy as np

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from fixture_header import header  # noqa: E402

MAXREFLX = 20
NREFPAR = 7
NPATT = 1
THMIN, STEP, N = 10.0, 0.05, 40
EXCLUDED = [(10.48, 10.62)]  # points 11..13 (nearest points to the limits)


def f32(a):
    return np.asarray(a, dtype=np.float32).astype(np.float64)


def main():
    rng = np.random.default_rng(20261219)
    x = f32(THMIN + STEP * np.arange(N))
    bk = f32(50.0 + 0.5 * np.arange(N))
    peak = 400.0 * np.exp(-((x - 10.9) / 0.12) ** 2) + 250.0 * np.exp(-((x - 11.55) / 0.1) ** 2)
    yc = f32(peak)
    y = f32(np.round(yc + bk + rng.normal(0.0, 1.0, N) * np.sqrt(yc + bk)))
    y[5] = 0.0  # an empty count: no deviance term
    var = f32(np.maximum(y, 1.0) + 4.0)  # counting and detector noise
    kr = np.full(N, 3 + MAXREFLX * 5, dtype=np.int64)
    kr[0:4] = 0
    kr[20] = MAXREFLX
    kr[33:36] = 0

    idx = np.arange(1, N + 1)
    lo = [int((a - THMIN) / STEP + 1.5) for a, _ in EXCLUDED]
    hi = [int((b - THMIN) / STEP + 1.5) for _, b in EXCLUDED]
    counted = np.ones(N, dtype=bool)
    for a, b in zip(lo, hi):
        counted &= ~((idx >= a) & (idx <= b))
    bragg = counted & (kr != 0) & (kr != MAXREFLX)

    ycalc = yc + bk
    d = y - ycalc
    r = d / np.sqrt(var)
    # Durbin-Watson terms pair each counted point with the previous counted one.
    ci = np.nonzero(counted)[0]
    dwterm = np.zeros(N)
    dwterm[ci[1:]] = (r[ci[1:]] - r[ci[:-1]]) ** 2
    tiny = (np.abs(ycalc) <= 1e-10) | (np.abs(y) <= 1e-10)
    with np.errstate(divide="ignore", invalid="ignore"):
        t = np.where(tiny, 0.0, y * np.log(np.abs(y / ycalc)) - d)
    ynet = y - bk
    pp = NREFPAR // NPATT

    def figures(m, n_used):
        s = {}
        s["Sum_Abs_Diff"] = np.abs(d[m]).sum()
        s["Sum_W_Diff2"] = (d[m] ** 2 / var[m]).sum()
        s["Sum_Ycalc"] = ycalc[m].sum()
        s["Sum_Yobs"] = y[m].sum()
        s["Sum_W_Yobs2"] = (y[m] ** 2 / var[m]).sum()
        s["Sum_Ynet"] = ynet[m].sum()
        s["Sum_W_Ynet2"] = (ynet[m] ** 2 / var[m]).sum()
        s["Rp"] = 100 * s["Sum_Abs_Diff"] / s["Sum_Yobs"]
        s["Rp_Net"] = 100 * s["Sum_Abs_Diff"] / s["Sum_Ynet"]
        s["Rwp"] = 100 * np.sqrt(s["Sum_W_Diff2"] / s["Sum_W_Yobs2"])
        s["Rwp_Net"] = 100 * np.sqrt(s["Sum_W_Diff2"] / s["Sum_W_Ynet2"])
        s["Deviance"] = 2 * t[m].sum()
        s["Dev_Correction"] = (1.0 / ycalc[m]).sum() / 6
        s["DW_Stat"] = dwterm[m].sum() / s["Sum_W_Diff2"]
        dof = float(n_used - pp)
        s["Dof"] = dof
        s["Rexp"] = 100 * np.sqrt(dof / s["Sum_W_Yobs2"])
        s["Chi2"] = (s["Rwp"] / s["Rexp"]) ** 2
        s["Chi2_Dev"] = s["Deviance"] / (s["Dev_Correction"] + dof)
        s["Nsigma_GoF"] = (s["Chi2"] - 1) * np.sqrt(dof / 2)
        s["DW_Expected"] = 2 * ((n_used - 1) / dof - 3.0902 / np.sqrt(n_used + 2))
        return s

    # The driver's counts: points with a range (KR not MaxREFLX) and those
    # with a first and a last reflection, outside the excluded regions.
    n_used = int((counted & (kr != MAXREFLX)).sum())
    n_bragg = int(bragg.sum())
    alls = figures(counted, n_used)
    brs = figures(bragg, n_bragg)

    # Serial correlation over the Bragg points from the second point on.
    in_run, s_sum, a_run, dprev, vprev = False, 0.0, 0.0, 0.0, 1.0
    for i in range(1, N):
        if not bragg[i]:
            continue
        di = y[i] - bk[i] - yc[i]
        if dprev * di > 0:
            if not in_run:
                s_sum += a_run ** 2
                a_run = 0.0
                in_run = True
            g = dprev ** 2 / vprev
            a = np.sqrt(6.2831855 * (di ** 2 / var[i] + g))
            a = a / (2 + a)
            a_run += np.sqrt(g) * a
            s_sum += g * (1 - a * a)
        else:
            s_sum += a_run ** 2
            a_run = abs(dprev) / np.sqrt(vprev)
            in_run = False
        dprev, vprev = di, var[i]
    scor = np.sqrt((s_sum + a_run ** 2) / brs["Sum_W_Diff2"])

    print(header("tools/agreement/pattern_stats_reference.py", ["python3-numpy"]))
    print(N, "%.6f %.6f" % (THMIN, STEP), len(EXCLUDED), MAXREFLX, NREFPAR, NPATT, n_used, n_bragg)
    for a, b in EXCLUDED:
        print("%.6f %.6f" % (a, b))
    for i in range(N):
        print("%.9g %.9g %.9g %.9g %.9g %d" % (x[i], y[i], var[i], yc[i], bk[i], kr[i]))
    for name, v in alls.items():
        print(name, "%.10e" % v)
    for name, v in brs.items():
        print(name + "_B", "%.10e" % v)
    print("Scor", "%.10e" % scor)


if __name__ == "__main__":
    main()
