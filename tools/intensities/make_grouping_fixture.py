#!/usr/bin/python3
"""The grouping of overlapped powder reflections for
refinement/intensities/tests/data/grouping_walk.txt, from numpy: a list of
reflections in order of position with random gaps, widths, intensities and
sigmas, and for each the values after the walk (a member holds -1, the last
of a group the group's sum and the root of its summed variances), the size
of the group it closes and its marks (1 on a group end; with Jvi = 12 the
number of groups closed so far).

Reflection j joins j + 1 when their distance is below cw/2 times the sum of
their widths, or below half that sum while the intensity of j + 1 is below
ci times the running sum of the group. Values near either boundary are
drawn again, so that single precision decides as double precision does.

    /usr/bin/python3 tools/intensities/make_grouping_fixture.py
"""
import os
import sys

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, ".."))
from fixture_header import header  # noqa: E402

SCRIPT = "tools/intensities/make_grouping_fixture.py"
OUT = os.path.join(HERE, "..", "..", "refinement", "intensities", "tests", "data", "grouping_walk.txt")
CW, CI, N = 0.6, 0.8, 120


def main():
    rng = np.random.default_rng(1438)
    pos = [20.0]
    fwhm = [float(np.round(rng.uniform(0.08, 0.15), 4))]
    fobs = [float(np.round(rng.uniform(1.0, 100.0), 3))]
    sigm = [float(np.round(rng.uniform(0.5, 5.0), 3))]
    running = fobs[0]
    while len(pos) < N:
        w = float(np.round(rng.uniform(0.08, 0.15), 4))
        gap = float(np.round(rng.choice([rng.uniform(0.002, 0.2), rng.uniform(0.2, 1.0)]), 4))
        f = float(np.round(rng.uniform(1.0, 100.0), 3))
        width = fwhm[-1] + w
        if min(abs(gap - CW / 2 * width), abs(gap - width / 2), abs(f - CI * running)) < 2e-3:
            continue
        joined = gap < CW / 2 * width or (gap < width / 2 and f < CI * running)
        pos.append(round(pos[-1] + gap, 4))
        fwhm.append(w)
        fobs.append(f)
        sigm.append(float(np.round(rng.uniform(0.5, 5.0), 3)))
        running = running + f if joined else f
    pos, fwhm, fobs, sigm = (np.array(v) for v in (pos, fwhm, fobs, sigm))
    # The walk.
    out_f, out_s = fobs.copy(), sigm.copy()
    size = np.zeros(N, dtype=int)
    mark11 = np.zeros(N, dtype=int)
    mark12 = np.zeros(N, dtype=int)
    s = q = 0.0
    c = closed = 0
    for j in range(N - 1):
        s += fobs[j]
        q += sigm[j] ** 2
        delta, width = pos[j + 1] - pos[j], fwhm[j] + fwhm[j + 1]
        if delta < CW / 2 * width or (delta < width / 2 and fobs[j + 1] < CI * s):
            c += 1
            out_f[j] = -1.0
        else:
            closed += 1
            out_f[j], out_s[j], size[j], mark11[j], mark12[j] = s, np.sqrt(q), c + 1, 1, closed
            s = q = 0.0
            c = 0
    out_f[N - 1] += s
    out_s[N - 1] = np.sqrt(q + sigm[N - 1] ** 2)
    with open(OUT, "w") as fh:
        fh.write(header(SCRIPT, ["python3-numpy"]) + "\n")
        fh.write(f"# cw {CW} ci {CI} | position fwhm fobs sigma | fobs sigma size mark(11) mark(12)\n")
        for j in range(N):
            fh.write(f"{pos[j]:.4f} {fwhm[j]:.4f} {fobs[j]:.3f} {sigm[j]:.3f} {out_f[j]:.6f} {out_s[j]:.6f} "
                     f"{size[j]} {mark11[j]} {mark12[j]}\n")


if __name__ == "__main__":
    main()
