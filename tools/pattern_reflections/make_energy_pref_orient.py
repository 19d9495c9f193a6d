#!/usr/bin/python3
"""Writes refinement/pattern_reflections/tests/data/energy_pref_orient.txt:
the factor K = exp(-2 Bov s^2) f of an energy-dispersive entry, f the
exponential (NORI 0) or March-Dollase (NORI 1) preferred-orientation factor
of h alone with the direction Pr, in double precision with numpy, for a
table of cases in the PbSO4 cell (P n m a, a = 8.482, b = 5.398, c = 6.959).

Line layout: nori G1 G2 Bov h k l Pr1 Pr2 Pr3 | K

    /usr/bin/python3 tools/pattern_reflections/make_energy_pref_orient.py
"""
import itertools
import os
import sys

import numpy as np

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from fixture_header import header  # noqa: E402

OUT = "refinement/pattern_reflections/tests/data/energy_pref_orient.txt"
GR = np.diag([1 / 8.482**2, 1 / 5.398**2, 1 / 6.959**2])


def factor(nori, g1, g2, bov, h, pr):
    h, pr = np.array(h, float), np.array(pr, float)
    q = h @ GR @ h
    cos2 = (h @ GR @ pr) ** 2 / (q * (pr @ GR @ pr))
    if nori == 1:
        pm = (g1**2 * cos2 + abs(1 - cos2) / g1) ** -1.5
    else:
        a2 = np.arctan(np.sqrt(abs((1 - cos2) / cos2))) ** 2 if abs(cos2) >= 1e-7 else (np.pi / 2) ** 2
        pm = np.exp(g1 * a2)
    f = (1 - g2) * pm + g2
    return np.exp(-2 * bov * q / 4) * f


def main():
    lines = [header("tools/pattern_reflections/make_energy_pref_orient.py", ["python3-numpy"])]
    params = [(0.8, 0.2, 0.6), (1.0, 0.0, 0.0), (1.3, 1.0, 0.4), (-0.4, 0.1, 0.2)]
    hs = [(1, 2, 3), (0, 0, 2), (2, 1, 0), (3, 0, 1)]
    prs = [(0, 0, 1), (1, 1, 0)]
    for nori, (g1, g2, bov), h, pr in itertools.product((0, 1), params, hs, prs):
        if nori == 1 and g1 <= 0:
            continue
        k = factor(nori, g1, g2, bov, h, pr)
        lines.append(f"{nori} {g1} {g2} {bov} {h[0]} {h[1]} {h[2]} {pr[0]} {pr[1]} {pr[2]} {k:.10e}")
    with open(OUT, "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
