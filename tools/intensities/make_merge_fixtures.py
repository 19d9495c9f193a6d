#!/usr/bin/python3
"""Merging fixtures of refinement/intensities/tests/data: Fourier-file
records (3i4,5f14.6) of all the reflections of two structures' cells with
random observed values and sigmas, and, per record, the size and the
1/sigma^2-weighted mean of its group from cctbx merge_equivalents
(gaussian), with Friedel pairs merged and, for the acentric group, not.

    /usr/bin/python3 tools/intensities/make_merge_fixtures.py
"""
import os
import sys

import numpy as np
from cctbx import crystal, miller
from cctbx.array_family import flex

sys.path.insert(0, os.path.join(os.path.dirname(__file__), ".."))
from fixture_header import header  # noqa: E402

SCRIPT = "tools/intensities/make_merge_fixtures.py"
OUT = os.path.join(os.path.dirname(__file__), "..", "..", "refinement", "intensities", "tests", "data")


def make(name, cell, symbol, anomalous, seed):
    cs = crystal.symmetry(unit_cell=cell, space_group_symbol=symbol)
    unique = miller.build_set(cs, anomalous_flag=anomalous, d_min=2.2)
    rng = np.random.default_rng(seed)
    recs = []
    for h in unique.indices():
        base = rng.uniform(5.0, 200.0)
        eq = miller.sym_equiv_indices(cs.space_group(), h)
        mates = set()
        for e in eq.indices():
            mates.add(e.h())
            if not anomalous:
                mates.add(tuple(-v for v in e.h()))
        mates = sorted(mates)
        take = rng.choice(len(mates), size=min(len(mates), int(rng.integers(1, 4))), replace=False)
        for t in sorted(take):
            f = base * (1 + rng.normal(0, 0.05))
            s = rng.uniform(0.5, 5.0)
            recs.append((mates[t], round(float(f), 6), round(float(s), 6)))
    order = rng.permutation(len(recs))
    recs = [recs[i] for i in order]
    ms = miller.set(cs, flex.miller_index([r[0] for r in recs]), anomalous_flag=anomalous)
    arr = miller.array(ms, data=flex.double([r[1] for r in recs]), sigmas=flex.double([r[2] for r in recs]))
    merged = arr.merge_equivalents(algorithm="gaussian")
    red = merged.redundancies()
    m = merged.array()
    lookup = {}
    for h, v, n in zip(m.indices(), m.data(), red.data()):
        lookup[h] = (v, n)
    asu = ms.map_to_asu()
    uc = cs.unit_cell()
    with open(os.path.join(OUT, name), "w") as fh:
        fh.write(header(SCRIPT, ["python3-cctbx", "python3-numpy"]) + "\n")
        fh.write(f"# {symbol} | {' '.join(str(c) for c in cell)} | friedel {0 if anomalous else 1}\n")
        fh.write("# record (3i4,5f14.6) | group size | group mean\n")
        for (h, f, s), ha in zip(recs, asu.indices()):
            v, n = lookup[ha]
            line = f"{h[0]:4d}{h[1]:4d}{h[2]:4d}{0.0:14.6f}{0.0:14.6f}{f:14.6f}{s:14.6f}{uc.stol(h):14.6f}"
            fh.write(f"{line}|{n}|{v:.6f}\n")


make("merge_p21c.txt", (5.1, 7.3, 9.2, 90, 101.0, 90), "P 1 21/c 1", False, 1)
make("merge_p212121_friedel.txt", (6.2, 7.7, 9.9, 90, 90, 90), "P 21 21 21", False, 2)
make("merge_p212121_anomalous.txt", (6.2, 7.7, 9.9, 90, 90, 90), "P 21 21 21", True, 3)
