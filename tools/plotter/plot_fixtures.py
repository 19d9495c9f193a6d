#!/usr/bin/python3
"""Where the plotter's picture of pbso4.prf puts its curves and ticks.

Reads programs/spectrel-2006/tests/data/pbso4.prf with the numpy reader of
prf_fixtures.py and lays the picture out as the plot engine does on
loading one refinement profile: the window from the first to the last x and
from the PRF floor (the lowest value less a fifth of the range) to the
highest plus a twentieth, the difference curve on its base level a seventh
of the range below the lowest value, the tick row of phase 1 in the tick
zone. Writes programs/spectrel-2006/tests/data/pbso4_layout.txt: the window,
then points of each curve in data units (every 40th point) and the ticks
(position, top, bottom).

    /usr/bin/python3 tools/plotter/plot_fixtures.py
"""
import os
import sys

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
TOOLS = os.path.dirname(HERE)
ROOT = os.path.dirname(TOOLS)
sys.path.insert(0, TOOLS)
sys.path.insert(0, HERE)
from fixture_header import header  # noqa: E402
from prf_fixtures import read_prf  # noqa: E402

DATA = os.path.join(ROOT, "programs", "spectrel-2006", "tests", "data")


def main():
    d = read_prf(os.path.join(DATA, "pbso4.prf"))
    x = np.array(d["x"], dtype=np.float32)
    yobs = np.array(d["yobs"], dtype=np.float32)
    ycalc = np.array(d["ycalc"], dtype=np.float32)
    ymin = float(min(yobs.min(), ycalc.min()))
    ymax = float(max(yobs.max(), ycalc.max(), 0.0))
    r = ymax - ymin
    window = (float(x[0]), float(x[-1]), ymin - 0.2 * r, ymax + 0.05 * r)
    diff_offset = ymin - 0.14 * r
    zone = 0.14 * r
    step = zone / (8 * d["nphases"] + 20)
    top, bottom = zone - 10 * step, zone - 17 * step
    out = [header("tools/plotter/plot_fixtures.py", ["python3-numpy"]),
           "window %.6f %.6f %.6f %.6f" % window]
    for i in range(0, len(x), 40):
        out.append("obs %.6f %.6f" % (x[i], yobs[i]))
        out.append("calc %.6f %.6f" % (x[i], ycalc[i]))
        out.append("diff %.6f %.6f" % (x[i], yobs[i] - ycalc[i] + diff_offset))
    for p, *_ in d["refl"]:
        if window[0] <= p <= window[1]:
            out.append("tick %.6f %.6f %.6f" % (p, diff_offset + top, diff_offset + bottom))
    with open(os.path.join(DATA, "pbso4_layout.txt"), "w") as f:
        f.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
