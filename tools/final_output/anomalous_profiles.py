#!/usr/bin/python3
"""Two synthetic PbSO4 X-ray patterns (Cu K-alpha1) for the non-resonant
profile of the final-output tests.

cctbx gives the squared structure factors of the PbSO4 reflections between
20 and 60 degrees 2theta with Pb's f' and f'' (sasaki table at 1.5406 A)
and without them; every seventh reflection is left out of the reference
list. numpy lays unit-area Gaussians (cut at eight widths) of Caglioti
widths, scale 0.01 and intensity factor m (1 + cos^2 2t)/(sin^2 t cos t) (all rounded as
written) on
a grid of 0.04 degrees: the resonant profile with its own F^2, and the
non-resonant one with the reference's F^2 of the same reflection (nothing
for a reflection the reference lacks).

Run once from the repository root:
    /usr/bin/python3 tools/final_output/anomalous_profiles.py \\
        > refinement/final_output/tests/data/anomalous_profiles.txt
"""
import math
import os
import sys

import numpy as np
from cctbx import crystal, miller, xray
from cctbx.eltbx import sasaki

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from fixture_header import header  # noqa: E402

LAMBDA = 1.5406
U, V, W = 0.02, -0.02, 0.01
SCALE = 0.01
SITES = [("Pb", "Pb", 0.188, 0.25, 0.167, 1.4), ("S", "S", 0.063, 0.25, 0.684, 0.4),
         ("O1", "O", 0.908, 0.25, 0.595, 1.9), ("O2", "O", 0.194, 0.25, 0.543, 1.4),
         ("O3", "O", 0.081, 0.027, 0.809, 1.2)]


def f2(ms, resonant):
    xs = xray.structure(crystal_symmetry=ms.crystal_symmetry())
    for label, element, x, y, z, b in SITES:
        sc = xray.scatterer(label=label, site=(x, y, z), b=b, scattering_type=element)
        if resonant and element == "Pb":
            t = sasaki.table("Pb").at_angstrom(LAMBDA)
            sc.fp, sc.fdp = t.fp(), t.fdp()
        xs.add_scatterer(sc)
    return xs.structure_factors(d_min=ms.d_min(), algorithm="direct").f_calc().data()


def main():
    print(header("tools/final_output/anomalous_profiles.py", ["python3-cctbx", "python3-numpy"]))
    symm = crystal.symmetry(unit_cell=(8.482, 5.398, 6.959, 90, 90, 90), space_group_symbol="P n m a")
    d_min = LAMBDA / (2 * math.sin(math.radians(30.0)))
    ms = miller.build_set(symm, anomalous_flag=False, d_min=d_min)
    res = [abs(f) ** 2 for f in f2(ms, True)]
    non = [abs(f) ** 2 for f in f2(ms, False)]
    rows = []
    for (h, k, l), d, m, a, b in zip(ms.indices(), ms.d_spacings().data(), ms.multiplicities().data(), res, non):
        tt = 2 * math.degrees(math.asin(LAMBDA / (2 * d)))
        if tt < 20.0:
            continue
        t = math.radians(tt / 2)
        width = math.sqrt(U * math.tan(t) ** 2 + V * math.tan(t) + W)
        factor = m * (1 + math.cos(2 * t) ** 2) / (math.sin(t) ** 2 * math.cos(t))
        # the values as the fixture holds them
        rows.append(tuple(float(f"{v:.6f}") for v in (tt,)) + (h, k, l) +
                    tuple(float(f"{v:.6f}") for v in (width, factor, a, b)))
    rows.sort()
    print("# refl h k l 2theta H factor F2_resonant F2_reference(0: not in the reference list)")
    for r, (tt, h, k, l, width, factor, a, b) in enumerate(rows):
        print(f"refl {h} {k} {l} {tt:.6f} {width:.6f} {factor:.6f} {a:.6f} {b if r % 7 != 3 else 0.0:.6f}")
    x = np.arange(1001) * 0.04 + 20.0
    y_res = np.zeros_like(x)
    y_non = np.zeros_like(x)
    for r, (tt, h, k, l, width, factor, a, b) in enumerate(rows):
        d = x - tt
        g = 2 / width * math.sqrt(math.log(2) / math.pi) * np.exp(-4 * math.log(2) * d * d / width ** 2)
        g[np.abs(d) > 8 * width] = 0.0
        y_res += SCALE * factor * a * g
        if r % 7 != 3:
            y_non += SCALE * factor * b * g
    print("# point 2theta resonant non-resonant")
    for xi, a, b in zip(x, y_res, y_non):
        print(f"point {xi:.4f} {a:.6f} {b:.6f}")


if __name__ == "__main__":
    main()
