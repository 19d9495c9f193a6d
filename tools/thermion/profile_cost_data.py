"""The profile costs C10 (powder_profile) and C11 (powder_wprofile) of
thermion on a small .spr: twelve PbSO4 reflections in an .int file (file
order is list order), twenty profile points over one to three consecutive
reflections each, and |Fc| of cctbx (direct summation, neutrons, the lengths
and B of tools/qd2k/pbso4_anneal_data.py) at the model of
programs/thermion/run/tests/total_cost_test.cpp; the sums by numpy.

Writes under programs/thermion/run/tests/data:
  profile.int, profile.spr      the observations
  profile_costs.txt             "c10 value", then "c11 scheme value" for the
                                weighting schemes 0, 1 and 2 with 13 refined
                                parameters

    /usr/bin/python3 tools/thermion/profile_cost_data.py
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, ".."))
sys.path.insert(0, os.path.join(HERE, "..", "qd2k"))
from fixture_header import header  # noqa: E402
from cost_terms_data import model  # noqa: E402
from pbso4_anneal_data import ATOMS, CELL, LAMBDA  # noqa: E402

import numpy as np  # noqa: E402
from cctbx import crystal, miller  # noqa: E402
from cctbx.array_family import flex  # noqa: E402

SCRIPT = "tools/thermion/profile_cost_data.py"
PACKAGES = ["python3-cctbx", "python3-numpy"]
ROOT = os.path.join(HERE, "..", "..")
OUT = os.path.join(ROOT, "programs", "thermion", "run", "tests", "data")
HKL = os.path.join(ROOT, "examples", "pbso4_thermion", "pbso4.hkl")
# The positions of the job of total_cost_test.cpp.
SITES = {"Pb": (0.19, 0.25, 0.165), "S": (0.064, 0.25, 0.686), "O1": (0.906, 0.25, 0.597),
         "O2": (0.195, 0.25, 0.54), "O3": (0.083, 0.026, 0.81)}
NUM_REFL, NUM_POINTS, NUM_PARAMS = 12, 20, 13


def calculated_f(hkl):
    xs = model([SITES[a[0]] for a in ATOMS])
    ms = miller.set(xs.crystal_symmetry(), flex.miller_index(hkl), anomalous_flag=False)
    return np.abs(np.array(ms.structure_factors_from_scatterers(xs, algorithm="direct").f_calc().data()))


def main():
    rng = np.random.default_rng(36)
    hkl, f2 = [], []
    for line in open(HKL):
        if line.startswith("!"):
            continue
        w = line.split()
        hkl.append(tuple(int(v) for v in w[:3]))
        f2.append(float(w[3]))
        if len(hkl) == NUM_REFL:
            break
    fc = calculated_f(hkl)
    with open(os.path.join(OUT, "profile.int"), "w") as fh:
        fh.write("! " + header(SCRIPT, PACKAGES, comment="").strip() + "\n(3i4,2f14.4)\n%.4f\n" % LAMBDA)
        uc = crystal.symmetry(unit_cell=CELL, space_group_symbol="P n m a").unit_cell()
        for (h, k, l), f in zip(hkl, f2):
            # sin(theta)/lambda comes from the 2theta of the line.
            tt = 2.0 * np.degrees(np.arcsin(LAMBDA / (2.0 * uc.d((h, k, l)))))
            fh.write("%4d%4d%4d%14.4f%14.4f   0 0 0 %.6f\n" % (h, k, l, f, 0.1, tt))
    points = []
    for n in range(NUM_POINTS):
        i1 = int(rng.integers(1, NUM_REFL + 1))
        i2 = min(NUM_REFL, i1 + int(rng.integers(0, 3)))
        shape = np.round(rng.uniform(0.05, 1.0, i2 - i1 + 1), 4)
        yobs = round(float(rng.uniform(0.5, 1.5) * np.sum(shape * fc[i1 - 1:i2] ** 2)) + 1.0, 4)
        var = round(float(rng.uniform(0.5, 4.0)), 4)
        points.append((i1, i2, shape, yobs, var, 10.0 + 0.5 * n))
    with open(os.path.join(OUT, "profile.spr"), "w") as fh:
        fh.write(header(SCRIPT, PACKAGES) + "\n")
        fh.write(f"{NUM_POINTS} {NUM_REFL} PBSO4\n")
        fh.write("! records: k 0 i1 i2 Yobs Var Ycalc Aux 2theta\n! then the shares of i1..i2\n")
        for k, (i1, i2, shape, yobs, var, tt) in enumerate(points, 1):
            fh.write(f"{k} 0 {i1} {i2} {yobs:.4f} {var:.4f} 0.0 0.0 {tt:.4f}\n")
            for first in range(0, len(shape), 8):
                fh.write(" " * 24 + "".join("%12.4f" % v for v in shape[first:first + 8]) + "\n")
    yobs = np.array([p[3] for p in points])
    var = np.array([p[4] for p in points])
    raw = np.array([np.sum(p[2] * fc[p[0] - 1:p[1]] ** 2) for p in points])
    ycalc = raw * np.sum(yobs) / np.sum(raw)
    d = yobs - ycalc
    lines = [header(SCRIPT, PACKAGES), "c10 %.6f" % (100.0 * np.sum(np.abs(d)) / np.sum(yobs))]
    m = (yobs + 2.0 * ycalc) / 3.0
    for scheme, v in ((0, var), (1, np.full(NUM_POINTS, np.mean(var))), (2, 0.04 * m * m + var)):
        lines.append("c11 %d %.6f" % (scheme, np.sum(d * d / v) / (NUM_POINTS - NUM_PARAMS)))
    with open(os.path.join(OUT, "profile_costs.txt"), "w") as fh:
        fh.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
