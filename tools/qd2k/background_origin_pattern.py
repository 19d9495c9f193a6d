"""A PbSO4 neutron pattern on a flat background, for qd2k's test that the
origin of the background polynomial (Bkpos) does not move the minimum:
the pattern of the examples/pbso4 model and instrument (lambda 1.909 A,
pseudo-Voigt of FWHM H, H^2 = U tan^2 + V tan + W, mixing Shape1, over the
points within Wdt = 8 widths), scale 1.5 on a flat background of 200, each
reflection adding Scale m F^2 / (2 sin^2 theta cos theta) with F^2 from
cctbx and the refinement's neutron scattering lengths; made over 10-155
degrees in steps of 0.1, Poisson counts (seeded), sigma the square root of
the exact count.

Writes programs/qd2k/tests/data/pbso4_flat_background.dat and .pcr (that of
examples/pbso4/pbso4_single.pcr at the model, on this file's points).

    /usr/bin/python3 tools/qd2k/background_origin_pattern.py
"""
import math
import os
import sys

import numpy as np

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, ".."))
sys.path.insert(0, here)
from cw_data import structure_pattern, write_counts  # noqa: E402
from fixture_header import header  # noqa: E402
from pbso4_model import ROOT, single_pattern_control, structure_factors  # noqa: E402


OUT = os.path.join(ROOT, "programs", "qd2k", "tests", "data")
SCRIPT = "tools/qd2k/background_origin_pattern.py"
LINE = header(SCRIPT, ["python3-cctbx", "python3-numpy"], comment="!")
LAMBDA, SCALE, BACKGROUND, WDT = 1.909, 1.5, 200.0, 8.0
U, V, W, SHAPE1 = 0.15, -0.4, 0.35, 0.5
TH_MIN, TH_STEP, TH_MAX = 10.0, 0.1, 155.0


def main():
    rng = np.random.default_rng(29)
    t = TH_MIN + TH_STEP * np.arange(int(round((TH_MAX - TH_MIN) / TH_STEP)) + 1)
    # Every reflection up to 10 degrees past the end, whose tails reach it.
    ms, f = structure_factors("examples/pbso4/pbso4_single.pcr",
                              LAMBDA / (2.0 * math.sin(math.radians(0.5 * min(TH_MAX + 10.0, 178.0)))))
    y = structure_pattern(t, ms, f, LAMBDA, SCALE, BACKGROUND, U, V, W, SHAPE1, WDT)
    write_counts(os.path.join(OUT, "pbso4_flat_background.dat"), LINE,
                 ["PbSO4 neutron pattern of the round-robin model, lambda 1.909 A, 10-155 degrees",
                  f"U {U} V {V} W {W}; Shape1 {SHAPE1}; scale {SCALE}; Wdt {WDT}; flat background {BACKGROUND}",
                  "Poisson counts of the exact pattern; sigma the square root of the exact count",
                  "2theta (deg)  counts  sigma"],
                 t, rng.poisson(y).astype(float), y, "9.3f")

    pcr = single_pattern_control("PbSO4 neutron pattern of the model on a flat background", LINE,
                                 "pbso4_flat_background", (TH_MIN, TH_STEP, TH_MAX))
    with open(os.path.join(OUT, "pbso4_flat_background.pcr"), "w") as out:
        out.write(pcr)


if __name__ == "__main__":
    main()
