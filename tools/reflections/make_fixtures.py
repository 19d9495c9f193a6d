#!/usr/bin/python3
"""Test fixtures of the reflections module, computed once with cctbx.

Writes into library/reflections/tests/data:

hall_reflections.txt
    For every Hall symbol of cctbx's settings table: a line
    "S <number>|<hall symbol>|<op>;<op>;..." with every operator of the group
    (centring and inversion included) as x,y,z texts, then one line of
    codes, one character per reflection of the half box |h|,|k|,|l| <= 8
    (h outermost, l innermost, only l > 0, or l = 0 and k > 0, or l = k = 0
    and h > 0; the Friedel mate of each behaves the same).  The character is
    chr(48 + 20*absent + 2*i + d), i the position of the multiplicity with
    Friedel's law in MULTS and d = 1 when the multiplicity without it is half
    of that, 0 when equal.

generated_lists.txt
    For the 230 standard settings: "G <number> <friedel> <a> <b> <c> <alpha>
    <beta> <gamma> <count>|<op>;<op>;..." and then count lines "h k l m s":
    the reflections of miller.build_set with d_min = 1 (s <= 0.5), each
    replaced by the largest member (in lexicographic order) of its orbit
    under the rotations of the group and their negatives (friedel 1), or
    under the rotations alone (friedel 0, given for P1 only), sorted.  The
    cells are random and compatible with the group; no reflection has s
    within 1e-5 of 0.5.
"""
import os
import random
import sys
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from fixture_header import header  # noqa: E402

from cctbx import crystal, miller, sgtbx, uctbx

MULTS = [1, 2, 3, 4, 6, 8, 12, 16, 24, 48]
HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "..", "library", "reflections", "tests", "data")


def ops_of(group):
    return [group(i) for i in range(group.order_z())]


def op_texts(group):
    return ";".join(op.as_xyz() for op in ops_of(group))


def half_box(n=8):
    for h in range(-n, n + 1):
        for k in range(-n, n + 1):
            for l in range(-n, n + 1):
                if l > 0 or (l == 0 and k > 0) or (l == 0 and k == 0 and h > 0):
                    yield (h, k, l)


def hall_fixture():
    lines = []
    for sym in sgtbx.space_group_symbol_iterator():
        hall = sym.hall().strip()
        group = sgtbx.space_group(hall)
        lines.append("S %d|%s|%s" % (sym.number(), hall, op_texts(group)))
        codes = []
        for h in half_box():
            absent = 1 if group.is_sys_absent(h) else 0
            mf = group.multiplicity(h, False)
            ma = group.multiplicity(h, True)
            assert ma == mf or 2 * ma == mf, (hall, h, mf, ma)
            codes.append(chr(48 + 20 * absent + 2 * MULTS.index(mf) + (0 if ma == mf else 1)))
        lines.append("".join(codes))
    return lines


def image(h, r):
    return tuple(h[0] * r[j] + h[1] * r[3 + j] + h[2] * r[6 + j] for j in range(3))


def orbit_key(h, rots, friedel):
    best = None
    for r in rots:
        for sign in ((1, -1) if friedel else (1,)):
            g = tuple(sign * c for c in image(h, r))
            if best is None or g > best:
                best = g
    return best


def random_cell(system, rng):
    a, b, c = (round(rng.uniform(4.0, 9.0), 4) for _ in range(3))
    if system == "Triclinic":
        while True:
            al, be, ga = (round(rng.uniform(70.0, 110.0), 3) for _ in range(3))
            try:
                uc = uctbx.unit_cell((a, b, c, al, be, ga))
                if uc.volume() > 0.5 * a * b * c:
                    return (a, b, c, al, be, ga)
            except Exception:
                pass
    if system == "Monoclinic":
        return (a, b, c, 90.0, round(rng.uniform(95.0, 120.0), 3), 90.0)
    if system == "Orthorhombic":
        return (a, b, c, 90.0, 90.0, 90.0)
    if system == "Tetragonal":
        return (a, a, c, 90.0, 90.0, 90.0)
    if system in ("Trigonal", "Hexagonal"):
        return (a, a, c, 90.0, 90.0, 120.0)
    return (a, a, a, 90.0, 90.0, 90.0)


def generated_fixture():
    rng = random.Random(20240611)
    lines = []
    cases = [(n, 1) for n in range(1, 231)] + [(1, 0)]
    for n, friedel in cases:
        info = sgtbx.space_group_info(n)
        group = info.group()
        system = group.crystal_system()
        rots = [op.r().num() for op in ops_of(group)]
        while True:
            cell = random_cell(system, rng)
            cs = crystal.symmetry(unit_cell=cell, space_group_info=info)
            wide = miller.build_set(cs, anomalous_flag=(friedel == 0), d_min=0.98)
            near = [d for d in wide.d_spacings().data() if abs(1.0 / (2.0 * d) - 0.5) < 1e-5]
            if not near:
                break
        ms = miller.build_set(cs, anomalous_flag=(friedel == 0), d_min=1.0)
        rows = []
        for h, d, m in zip(ms.indices(), ms.d_spacings().data(), ms.multiplicities().data()):
            rows.append((orbit_key(h, rots, friedel == 1), m, 1.0 / (2.0 * d)))
        rows.sort()
        lines.append("G %d %d %s %d|%s" % (n, friedel, " ".join("%.4f" % v for v in cell), len(rows),
                                           op_texts(group)))
        for key, m, s in rows:
            lines.append("%d %d %d %d %.7f" % (key[0], key[1], key[2], m, s))
    return lines


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, make in (("hall_reflections.txt", hall_fixture), ("generated_lists.txt", generated_fixture)):
        with open(os.path.join(OUT, name), "w") as f:
            f.write("\n".join([header("tools/reflections/make_fixtures.py", ["python3-cctbx"])] + make()) + "\n")
        print("wrote", name, file=sys.stderr)


if __name__ == "__main__":
    main()
