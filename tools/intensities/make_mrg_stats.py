#!/usr/bin/python3
"""The statistics of the data-reduction listing (.mrg) for the merging
fixtures of refinement/intensities/tests/data, from numpy: counts of
records, groups and merged equivalents, R-internal, R-weighted and the
average merged sigma, written to merge_stats.txt.

Groups are those of cctbx (the records mapped to the asymmetric unit, with
or without Friedel pairs as the fixture says). The average sigma uses the
sum of the sigmas over a group's span in the order by sin(theta)/lambda,
divided by its size less one; that is only independent of the order of
ties when no two groups share a sin(theta)/lambda, so it is written as "-"
for fixtures where they do.

    /usr/bin/python3 tools/intensities/make_mrg_stats.py
"""
import os
import sys

import numpy as np
from cctbx import crystal, miller
from cctbx.array_family import flex

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, ".."))
from fixture_header import header  # noqa: E402

SCRIPT = "tools/intensities/make_mrg_stats.py"
DATA = os.path.join(HERE, "..", "..", "refinement", "intensities", "tests", "data")
NAMES = ["merge_p21c.txt", "merge_p212121_friedel.txt", "merge_p212121_anomalous.txt"]


def load(name):
    symbol = cell = friedel = None
    recs = []
    comments = 0
    for line in open(os.path.join(DATA, name)):
        if line.startswith("#"):
            comments += 1
            if comments == 2:
                parts = [p.strip() for p in line[1:].split("|")]
                symbol, cell, friedel = parts[0], tuple(float(v) for v in parts[1].split()), parts[2].endswith("1")
            continue
        rec = line.split("|")[0]
        h = (int(rec[0:4]), int(rec[4:8]), int(rec[8:12]))
        f, sig, s = float(rec[40:54]), float(rec[54:68]), float(rec[68:82])
        recs.append((h, f, sig, s))
    return symbol, cell, friedel, recs


def stats(name):
    symbol, cell, friedel, recs = load(name)
    cs = crystal.symmetry(unit_cell=cell, space_group_symbol=symbol)
    ms = miller.set(cs, flex.miller_index([r[0] for r in recs]), anomalous_flag=not friedel)
    keys = list(ms.map_to_asu().indices())
    groups = {}
    for k, r in zip(keys, recs):
        groups.setdefault(k, []).append(r)
    f_all = np.array([r[1] for r in recs])
    a = b = c = d = 0.0
    e = 0
    sig_m = []
    for members in groups.values():
        f = np.array([m[1] for m in members])
        sg = np.array([m[2] for m in members])
        w = (1.0 / sg ** 2) / np.sum(1.0 / sg ** 2)
        mean = np.sum(w * f)
        v = np.sum(w * (mean - f) ** 2)
        sig_m.append(max(np.sum(sg) / max(1, len(members) - 1), np.sqrt(v)))
        if len(members) >= 2:
            e += len(members)
            a += np.sum(np.abs(mean - f))
            b += np.sum(f)
            big_w = 1.0 / np.sum(1.0 / sg ** 2)
            c += np.sum(big_w * (mean - f) ** 2 / sg ** 2)
            d += np.sum(big_w * f ** 2 / sg ** 2)
    s_of = sorted({round(m[0][3], 6) for m in groups.values()})
    distinct = len(s_of) == len(groups) and all(y - x > 1e-5 for x, y in zip(s_of, s_of[1:]))
    avg = f"{np.mean(sig_m):.6f}" if distinct else "-"
    assert f_all.size == len(recs)
    return (f"{name} {len(recs)} {len(groups)} {e} {100.0 * a / max(1.0, b):.6f} "
            f"{100.0 * np.sqrt(c / max(1.0, d)):.6f} {avg}")


def main():
    with open(os.path.join(DATA, "merge_stats.txt"), "w") as fh:
        fh.write(header(SCRIPT, ["python3-numpy", "python3-cctbx"]) + "\n")
        fh.write("# fixture records groups equivalents r_internal r_weighted average_sigma\n")
        for name in NAMES:
            fh.write(stats(name) + "\n")


if __name__ == "__main__":
    main()
