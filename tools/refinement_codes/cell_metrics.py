#!/usr/bin/python3
"""Writes two fixtures from cctbx's uctbx and adptbx:

refinement/codes/tests/data/cell_metrics.txt: random cells of each Laue class
(1-14) and, for monoclinic ones, each unique axis. A line holds the Laue
class, the setting choice ("-" for none), the cell as drawn (six values),
the cell forced into its crystal system (six values) and the reciprocal
metric of that cell from unit_cell.reciprocal_metrical_matrix(), written as
GR11 GR22 GR33 2GR23 2GR13 2GR12.

refinement/phase_symmetry/tests/data/biso_betas.txt: a cell (six values), an
isotropic B and the betas beta11 beta22 beta33 beta12 beta13 beta23 of
adptbx.u_iso_as_beta(cell, B / (8 pi^2)).

Values are rounded to float before they are used. Run once from the
repository root with Debian's python3-cctbx:
    /usr/bin/python3 tools/refinement_codes/cell_metrics.py
"""
import math
import random
import subprocess

import numpy as np
from cctbx import adptbx, uctbx

CELLS_OUT = "refinement/codes/tests/data/cell_metrics.txt"
BETAS_OUT = "refinement/phase_symmetry/tests/data/biso_betas.txt"
PER_CLASS = 3


def f32(x):
    return float(np.float32(x))


def version():
    out = subprocess.run(["dpkg-query", "-W", "-f=${Version}", "python3-cctbx"],
                         capture_output=True, text=True)
    return out.stdout.strip() or "unknown"


def constrain(laue, setting, cell):
    a, b, c, al, be, ga = cell
    if laue == 2:
        t = setting[1] if setting[0] == "-" else setting[0]
        if t == "b":
            al = ga = 90.0
        elif t == "c":
            al = be = 90.0
        elif t == "a":
            be = ga = 90.0
    elif laue == 3:
        al = be = ga = 90.0
    elif laue in (4, 5):
        b = a
        al = be = ga = 90.0
    elif laue in (6, 7):
        b = c = a
        be = ga = al
    elif 8 <= laue <= 12:
        b = a
        al = be = 90.0
        ga = 120.0
    elif laue in (13, 14):
        b = c = a
        al = be = ga = 90.0
    return [a, b, c, al, be, ga]


def valid(cell):
    """A cell well away from flat angles, where float rounding is mild."""
    try:
        uc = uctbx.unit_cell(cell)
        return uc.volume() > 0.6 * cell[0] * cell[1] * cell[2]
    except RuntimeError:
        return False


def draw(rng):
    return [f32(rng.uniform(3.0, 25.0)) for _ in range(3)] + \
           [f32(rng.uniform(60.0, 120.0)) for _ in range(3)]


def main():
    rng = random.Random(1107)
    head = "# tools/refinement_codes/cell_metrics.py; oracle python3-cctbx %s" % version()
    cells = [head + " (uctbx.unit_cell.reciprocal_metrical_matrix)"]
    betas = [head + " (adptbx.u_iso_as_beta)"]
    jobs = []
    for laue in range(1, 15):
        settings = ["b1", "c1", "a1", "-b1", "-c2", "1"] if laue == 2 else ["-"]
        for setting in settings:
            jobs += [(laue, setting)] * (PER_CLASS if laue != 2 else 1)
    for laue, setting in jobs:
        while True:
            raw = draw(rng)
            fixed = constrain(laue, setting, raw)
            if valid(fixed):
                break
        g = uctbx.unit_cell(fixed).reciprocal_metrical_matrix()
        metric = [g[0], g[1], g[2], 2.0 * g[5], 2.0 * g[4], 2.0 * g[3]]
        cells.append(" ".join([str(laue), setting] + ["%.7g" % v for v in raw + fixed] +
                              ["%.9g" % v for v in metric]))
        b_iso = f32(rng.uniform(0.1, 5.0))
        beta = adptbx.u_iso_as_beta(uctbx.unit_cell(fixed), b_iso / (8.0 * math.pi ** 2))
        betas.append(" ".join(["%.7g" % v for v in fixed] + ["%.7g" % b_iso] +
                              ["%.9g" % v for v in beta]))
    with open(CELLS_OUT, "w") as out:
        out.write("\n".join(cells) + "\n")
    with open(BETAS_OUT, "w") as out:
        out.write("\n".join(betas) + "\n")


if __name__ == "__main__":
    main()
