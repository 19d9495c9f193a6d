"""Reflections of a few space groups, for the tests of the calculator's
reflections menu.

Writes programs/orbicon/tests/data/reflections.txt with three kinds of
blocks:
    ABSENT <Hall symbol>
        h k l absent mult        every h k l with |h|,|k|,|l| <= 2 but 0 0 0:
                                 cctbx's is_sys_absent (1 absent) and the
                                 multiplicity with Friedel's law
                                 (miller.set(anomalous_flag=False))
    EQUIV <Hall symbol>|h k l phase
        h k l phase              the distinct equivalents of sym_equiv_indices
                                 with their phases (phase_eq, degrees, 0..360)
    UNIQUE <Hall symbol>|a b c alpha beta gamma|s1 s2
        mult 1/d                 miller.build_set (Friedel's law) within
                                 s1 <= sin(theta)/lambda <= s2, sorted by 1/d

Run with /usr/bin/python3 from the source root.
"""
import os
import sys

from cctbx import crystal, miller, sgtbx
from cctbx.array_family import flex

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from fixture_header import header  # noqa: E402

OUT = "programs/orbicon/tests/data/reflections.txt"
ABSENT = ["-P 2ybc", "-C 2yc", "-I 4bd 2", "-F 4vw 2vw 3", "-R 3 2\"c", "-P 6c 2c", "-P 2ac 2n", "P 1"]
EQUIV = [("-P 1", (1, 2, 3), 30.0), ("-P 2ybc", (1, 2, 3), 40.0), ("P 4w", (1, 2, 3), 10.0),
         ("-F 4 2 3", (1, 1, 1), 0.0), ("P 6c -2c", (2, 1, 3), 75.0), ("-I 4bd 2", (3, 2, 1), 120.0)]
UNIQUE = [("-F 4 2 3", (4.1, 4.1, 4.1, 90, 90, 90), (0.0, 0.5)),
          ("-P 2ybc", (5.3, 7.1, 9.2, 90, 101.5, 90), (0.2, 0.45)),
          ("-P 6c 2c", (3.2, 3.2, 5.2, 90, 90, 120), (0.0, 0.6)),
          ("-R 3 2\"c", (4.9, 4.9, 13.1, 90, 90, 120), (0.1, 0.5))]


def main():
    lines = [header("tools/orbicon/make_reflection_fixture.py", ["python3-cctbx"])]
    for hall in ABSENT:
        sg = sgtbx.space_group(hall)
        sym = crystal.symmetry(unit_cell=sgtbx.space_group_info(group=sg).any_compatible_unit_cell(volume=500),
                               space_group=sg)
        hkl = [(h, k, l) for h in range(-2, 3) for k in range(-2, 3) for l in range(-2, 3) if (h, k, l) != (0, 0, 0)]
        mult = miller.set(sym, flex.miller_index(hkl), anomalous_flag=False).multiplicities().data()
        lines.append(f"ABSENT {hall}")
        for i, h in enumerate(hkl):
            lines.append(f"{h[0]} {h[1]} {h[2]} {int(sg.is_sys_absent(h))} {mult[i]}")
    for hall, h, phase in EQUIV:
        sg = sgtbx.space_group(hall)
        lines.append(f"EQUIV {hall}|{h[0]} {h[1]} {h[2]} {phase}")
        for e in miller.sym_equiv_indices(sg, h).indices():
            p = e.phase_eq(phase, True) % 360.0
            lines.append(f"{e.h()[0]} {e.h()[1]} {e.h()[2]} {p:.3f}")
    for hall, cell, (s1, s2) in UNIQUE:
        sym = crystal.symmetry(unit_cell=cell, space_group=sgtbx.space_group(hall))
        ms = miller.build_set(sym, anomalous_flag=False, d_min=1.0 / (2.0 * s2))
        dstar = ms.d_star_sq().data()
        mult = ms.multiplicities().data()
        rows = sorted((dstar[i] ** 0.5, mult[i]) for i in range(ms.size()) if dstar[i] ** 0.5 >= 2.0 * s1)
        lines.append(f"UNIQUE {hall}|{' '.join(str(v) for v in cell)}|{s1} {s2}")
        lines.extend(f"{m} {d:.5f}" for d, m in rows)
    with open(OUT, "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
