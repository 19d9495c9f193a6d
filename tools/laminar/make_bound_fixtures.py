"""Counts of ZnS stacked without faults, drawn from the numpy twin of the
faulted wurtzite model with a fixed seed, for the stacking-fault program's
test of a fault probability refined to its bound.

    /usr/bin/python3 tools/laminar/make_bound_fixtures.py programs/laminar/tests/data

The twin is the layer recursion of tools/laminar/make_refine_fixture.py (a
layer follows its own type with the fault probability p; B = 0.5, damping
0.999, its widths, background 20), on the points x_i = 20 + 0.05 i degrees
(i = 0..400). Two patterns: p = 0 (perfect wurtzite, the layers alternate)
in zns_bound_p0.xys and p = 1 (every layer repeats its type: the cubic
stacking) in zns_bound_p1.xys, each scaled to 3000 counts at its highest
point over the background and drawn by numpy's default_rng(91) as Poisson
counts. Files: x, y, sigma = sqrt(max(y, 1)) (XYSIGMA), after "!" lines
that name the truth: "! truth alpha0101 p" and "! truth Scale_Factor s"."""
import os
import sys

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from fixture_header import header  # noqa: E402
import make_refine_fixture as twin  # noqa: E402

twin.N = 401


def main():
    folder = sys.argv[1]
    twin.check_twin()
    x = twin.X0 + twin.STEP * np.arange(twin.N)
    for p in (0.0, 1.0):
        shape = twin.broaden(twin.unbroadened(p, *twin.CELL), twin.TRUE[2], twin.TRUE[3])
        scale = 3000.0 / shape.max()
        rng = np.random.default_rng(91)
        y = rng.poisson(twin.BACKGROUND + scale * shape).astype(float)
        sigma = np.sqrt(np.maximum(y, 1.0))
        with open(os.path.join(folder, f"zns_bound_p{int(p)}.xys"), "w") as f:
            f.write(header("tools/laminar/make_bound_fixtures.py", ["python3-numpy"],
                           comment="!") + "\n")
            f.write(f"! ZnS stacked with p = {p:g}: 2theta, counts, sigma\n")
            f.write(f"! truth alpha0101 {p!r}\n! truth Scale_Factor {scale!r}\n")
            for xi, yi, si in zip(x, y, sigma):
                f.write(f"{xi:10.4f} {yi:12.1f} {si:12.6f}\n")


if __name__ == "__main__":
    main()
