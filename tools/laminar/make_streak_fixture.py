"""Three rods of faulted wurtzite ZnS (fault 0.1) from the numpy twin of
tools/laminar/make_refine_fixture.py, unbroadened, for the stacking-fault
program's streak-refinement test.

    /usr/bin/python3 tools/laminar/make_streak_fixture.py \
        > programs/laminar/tests/data/zns_streaks.txt

For the rods (1, 0), (1, 1) and (-1, 2), each step of l from 0.05 + 0.05 m
to 0.1 + 0.05 m (m = 0..59) holds the integral of the twin's intensity over
the step (the midpoint rule, steps of 2e-6 in l, exact to a few 1e-6 for the
sharp peaks of the in-phase rod at whole l, which fall on step ends) times
0.5 (1 + cos^2 2theta) at the step's middle.

Lines: "rod h k", then per step "l log10(intensity) + 20" at the step's
start."""
import math
import os
import sys

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from fixture_header import header  # noqa: E402
from make_refine_fixture import CELL, LAM, gstar, unpolarised  # noqa: E402

RODS = [(1, 0), (1, 1), (-1, 2)]
L0, DL, STEPS = 0.05, 0.05, 60
FINE = 25000  # midpoints per step
FAULT = 0.1


def main():
    print(header("tools/laminar/make_streak_fixture.py", ["python3-numpy"]))
    Gs = gstar(*CELL)
    for h, k in RODS:
        print(f"rod {h} {k}")
        for m in range(STEPS):
            la = L0 + DL * m
            l = la + DL * (np.arange(FINE) + 0.5) / FINE
            integral = float(np.sum(unpolarised(FAULT, Gs, h, k, l)) * DL / FINE)
            lm = la + DL / 2.0
            q2 = Gs[0, 0] * h * h + 2 * Gs[0, 1] * h * k + Gs[1, 1] * k * k + Gs[2, 2] * lm * lm
            theta = math.asin(LAM / 2.0 * math.sqrt(q2))
            integral *= 0.5 * (1.0 + math.cos(2.0 * theta) ** 2)
            print(f"{la!r} {math.log10(integral) + 20.0!r}")


if __name__ == "__main__":
    main()
