#!/usr/bin/python3
"""Writes refinement/pattern_reflections/tests/data/pbso4_cctbx.txt: the
reflections of PbSO4 (P n m a, a = 8.482, b = 5.398, c = 6.959) down to
d = 0.55 A as python3-cctbx lists them, each with its multiplicity (Friedel
mates counted), its d-spacing and a key: the largest of its equivalent
indices (h, -h and every operator), so that a list with other
representatives can be matched to it.

Line layout: h k l multiplicity d key_h key_k key_l

Run once from the repository root:
    /usr/bin/python3 tools/pattern_reflections/make_pbso4_reflections.py
"""
import subprocess

from cctbx import crystal, miller

OUT = "refinement/pattern_reflections/tests/data/pbso4_cctbx.txt"


def main():
    version = subprocess.run(["dpkg-query", "-W", "-f=${Version}", "python3-cctbx"],
                             capture_output=True, text=True).stdout
    cs = crystal.symmetry(unit_cell=(8.482, 5.398, 6.959, 90, 90, 90), space_group_symbol="P n m a")
    ms = miller.build_set(cs, anomalous_flag=False, d_min=0.55)
    ops = [op.r().as_rational().as_float() for op in cs.space_group()]
    lines = ["# tools/pattern_reflections/make_pbso4_reflections.py, python3-cctbx %s" % version]
    for h, m, d in zip(ms.indices(), ms.multiplicities().data(), ms.d_spacings().data()):
        eq = set()
        for r in ops:
            hr = tuple(int(round(sum(h[i] * r[3 * i + j] for i in range(3)))) for j in range(3))
            eq.add(hr)
            eq.add(tuple(-x for x in hr))
        key = max(eq)
        lines.append("%d %d %d %d %.9f %d %d %d" % (h + (m, d) + key))
    with open(OUT, "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
