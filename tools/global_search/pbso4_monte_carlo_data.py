"""Neutron PbSO4 intensities for the Monte Carlo search, and the search's
cost computed with numpy.

The structure (the single-crystal example's model of
tools/qd2k/pbso4_sxtal_data.py: Pnma, anisotropic betas, the suite's
neutron lengths) gives cctbx's F^2 of every unique
reflection with d >= 1 A, observed exactly (scale 1, no extinction,
sigma = 0.02 F2 + 0.5).

The control file boxes O1's x and z over [0, 1) and starts them at 0.5;
everything else is fixed at the model. The cost of a configuration is

    RF2 = 100 sum_h |Fobs(h) - s F2(h)| / D,  D = sum Fobs,  s = D / sum F2

(every reflection observed: RMub is 0), F2 from numpy's direct sum over the
space group's operators from cctbx (checked against cctbx's F^2 at the
model). The table lists RF2 at O1's model position, at its equivalent
(x + 1/2, 1/2 - z), near them and at random points.

Writes refinement/global_search/tests/data/:
  pbso4_mc.int      the intensities
  pbso4_mc.pcr      the control file (Cry 2: 3000 configurations, 3 kept)
  pbso4_mc_rf2.txt  "x z rf2" per line

    /usr/bin/python3 tools/global_search/pbso4_monte_carlo_data.py
"""
import math
import os
import sys

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, ".."))
sys.path.insert(0, os.path.join(HERE, "..", "qd2k"))
from fixture_header import header  # noqa: E402
from pcr_text import ATOM_HEADING, cycles_head, limits, pattern_block, phase_head, space_group  # noqa: E402

from cctbx import miller  # noqa: E402
from cctbx.array_family import flex  # noqa: E402
from qd2k.pbso4_sxtal_data import ATOMS, CELL, LAMBDA, LENGTHS, structure  # noqa: E402

SCRIPT = "tools/global_search/pbso4_monte_carlo_data.py"
PACKAGES = ["python3-cctbx", "python3-numpy"]
OUT = os.path.join(HERE, "..", "..", "refinement", "global_search", "tests", "data")

D_MIN = 1.0
# The sum runs over all eight operators: an atom on the mirror (site of
# four) is met twice and counts half.
OCC = {"Pb": 0.5, "S": 0.5, "O1": 0.5, "O2": 0.5, "O3": 1.0}
START = (0.5, 0.5)  # O1's x and z in the control file
CONFIGURATIONS = 3000
SOLUTIONS = 3


def reflections(xs):
    ms = miller.build_set(xs.crystal_symmetry(), anomalous_flag=False, d_min=D_MIN)
    sg = xs.space_group()
    ms = ms.select(flex.bool([not sg.is_sys_absent(h) for h in ms.indices()]))
    f = ms.structure_factors_from_scatterers(xs, algorithm="direct").f_calc()
    return np.array(list(f.indices()), dtype=float), np.abs(np.array(list(f.data()))) ** 2


def operators(xs):
    rots, trans = [], []
    for op in xs.space_group().all_ops():
        rots.append(np.array(op.r().as_double()).reshape(3, 3))
        trans.append(np.array(op.t().as_double()))
    return np.array(rots), np.array(trans)


def f2_numpy(h, rots, trans, atoms):
    """|F(h)|^2 by the direct sum over atoms and operators."""
    f = np.zeros(len(h), dtype=complex)
    for label, t, xyz, beta in atoms:
        b = np.array([[beta[0], beta[3], beta[4]], [beta[3], beta[1], beta[5]], [beta[4], beta[5], beta[2]]])
        for r, tr in zip(rots, trans):
            hr = h @ r  # h R: the indices seen by the rotated atom
            phase = 2.0 * math.pi * (hr @ np.array(xyz) + h @ tr)
            debye = np.exp(-np.einsum("ni,ij,nj->n", hr, b, hr))
            f += OCC[label] * LENGTHS[t] * debye * np.exp(1j * phase)
    return np.abs(f) ** 2


def rf2(fobs, f2):
    d = fobs[fobs > 0].sum()
    s = d / f2.sum()
    return 100.0 * np.abs(fobs - s * f2).sum() / d


def with_o1(x, z):
    return [(lab, t, (x, xyz[1], z) if lab == "O1" else xyz, beta) for lab, t, xyz, beta in ATOMS]


def control():
    lines = [
        "COMM PbSO4 single crystal: Monte Carlo search of O1's x and z",
        header(SCRIPT, PACKAGES, comment="!"),
        "!Job Npr Nph Nba Nex Nsc Nor Dum Iwg Ilo Ias Res Ste Nre Cry Uni Cor Opt Aut",
        "   1   0   1   0   0   0   0   0   0   0   0   0   0   2   2   0   0   0   0",
        "!",
        "!Ipr Ppl Ioc Mat Pcr Ls1 Ls2 Ls3 NLI Prf Ins Rpa Sym Hkl Fou Sho Ana",
        "   0   0   1   0   1   0   0   0   0   1   0   0   0   0   0   0   0",
        *cycles_head(1, 2),
        *phase_head("PbSO4", 5, rmua=0.0),
        space_group(),
        ATOM_HEADING,
    ]
    for label, t, xyz, beta in ATOMS:
        x = list(xyz)
        codes = ["0.00", "0.00", "0.00"]
        if label == "O1":
            x[0], x[2] = START
            codes = ["11.00", "0.00", "21.00"]
        occ = OCC[label]
        lines.append(f"{label:<6} {t.upper():<6} {x[0]:8.5f} {x[1]:8.5f} {x[2]:8.5f}  0.00000 {occ:9.5f}   0   0   2    0")
        lines.append(f"              {codes[0]:>8} {codes[1]:>8} {codes[2]:>8}     0.00      0.00")
        lines.append("".join(f"{b:10.5f}" for b in beta))
        lines.append("".join(f"{0.0:10.2f}" for _ in beta))
    lines += pattern_block(CELL)
    lines += limits([("X_O1", 0.0, 1.0, 0.0, 0), ("Z_O1", 0.0, 1.0, 0.0, 0)], annealing=False)
    lines += [
        "! Nconfg   Nsolu  Num_Ref  Nscalef",
        f"{CONFIGURATIONS:8d}{SOLUTIONS:8d}       0       1",
    ]
    return "\n".join(lines) + "\n"


def main():
    os.makedirs(OUT, exist_ok=True)
    xs = structure()
    h, f2_cctbx = reflections(xs)
    rots, trans = operators(xs)
    f2_model = f2_numpy(h, rots, trans, ATOMS)
    assert np.allclose(f2_model, f2_cctbx, rtol=1e-6, atol=1e-9), np.abs(f2_model - f2_cctbx).max()
    fobs = f2_cctbx
    with open(os.path.join(OUT, "pbso4_mc.int"), "w") as fh:
        fh.write(header(SCRIPT, PACKAGES, comment="!") + "\n")
        fh.write("(3i4,2f14.4,i4,3f8.4)\n")
        fh.write(f"{LAMBDA:8.4f} 0 0\n")
        for hkl, obs in zip(h.astype(int), fobs):
            fh.write(f"{hkl[0]:4d}{hkl[1]:4d}{hkl[2]:4d}{obs:14.4f}{0.02 * obs + 0.5:14.4f}   1  0.0000  0.0000  0.0000\n")
    # The costs against the observations as written (four decimals).
    written = np.round(fobs, 4)
    with open(os.path.join(OUT, "pbso4_mc.pcr"), "w") as fh:
        fh.write(control())
    x0, z0 = ATOMS[2][2][0], ATOMS[2][2][2]
    rng = np.random.default_rng(56)
    points = [(x0, z0), (x0 + 0.5 - 1.0, 0.5 - z0), (x0 + 0.004, z0 - 0.006), START]
    points += [tuple(p) for p in rng.random((12, 2))]
    with open(os.path.join(OUT, "pbso4_mc_rf2.txt"), "w") as fh:
        fh.write(header(SCRIPT, PACKAGES) + "\n")
        fh.write(f"# {len(h)} reflections; O1 x z, RF2 (%) with the automatic scale\n")
        for x, z in points:
            fh.write(f"{x:.6f} {z:.6f} {rf2(written, f2_numpy(h, rots, trans, with_o1(x, z))):.6f}\n")


if __name__ == "__main__":
    main()
