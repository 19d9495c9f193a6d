#!/usr/bin/python3
"""Fixture of site-symmetry constraints on displacement tensors.

Runs over every Wyckoff position of the 230 space groups in their default
settings (python3-cctbx), takes the representative site, its site-symmetry
rotations, the number of independent tensor components and a random tensor
averaged over the site symmetry. Sites with the same set of rotations are
written once, with the number of positions they stand for. Each line:

    positions  free  generator_1;generator_2;...  b11 b22 b33 b12 b13 b23

the generators being rotation texts that generate the site's rotations.

Usage: adp_constraints.py > library/symmetry/tests/data/adp_sites.txt
"""
import random
import os
import sys
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from fixture_header import header  # noqa: E402

from cctbx import sgtbx
from scitbx import matrix


def rot_text(r):
    comps = []
    for i in range(3):
        s = ""
        for j, v in enumerate("xyz"):
            c = r[3 * i + j]
            if c == 0:
                continue
            sign = "-" if c < 0 else ("+" if s else "")
            s += sign + ("" if abs(c) == 1 else str(abs(c))) + v
        comps.append(s or "0")
    return ",".join(comps)


def closure(gens):
    ident = (1, 0, 0, 0, 1, 0, 0, 0, 1)
    group = {ident}
    frontier = [ident]
    while frontier:
        nxt = []
        for a in frontier:
            for g in gens:
                p = tuple((matrix.sqr(a) * matrix.sqr(g)).elems)
                if p not in group:
                    group.add(p)
                    nxt.append(p)
        frontier = nxt
    return group


def main():
    rng = random.Random(20240611)
    seen = {}
    order = []
    generic = (0.1273, 0.2291, 0.3418)
    for number in range(1, 231):
        sgi = sgtbx.space_group_info(number)
        group = sgi.group()
        cell = sgi.any_compatible_unit_cell(volume=1000)
        table = sgi.wyckoff_table()
        for i in range(table.size()):
            pos = table.position(i)
            site = pos.special_op() * generic
            ss = sgtbx.site_symmetry(cell, group, site, min_distance_sym_equiv=0.5)
            rots = sorted({tuple(op.r().num()) for op in ss.matrices()})
            key = tuple(rots)
            nfree = ss.adp_constraints().n_independent_params()
            if key in seen:
                seen[key][0] += 1
                assert seen[key][1] == nfree
                continue
            gens = []
            for r in rots:
                if r == (1, 0, 0, 0, 1, 0, 0, 0, 1):
                    continue
                if len(closure(gens)) == len(rots):
                    break
                if r not in closure(gens):
                    gens.append(r)
            assert closure(gens) == set(rots)
            u = [rng.uniform(0.5, 1.5) for _ in range(3)] + [rng.uniform(-0.3, 0.3) for _ in range(3)]
            avg = ss.average_u_star(tuple(u))
            seen[key] = [1, nfree, gens or [(1, 0, 0, 0, 1, 0, 0, 0, 1)], avg]
            order.append(key)
    print(header("tools/symmetry_settings/adp_constraints.py", ["python3-cctbx"]))
    print("# site-symmetry rotations of every Wyckoff position of the 230 groups (python3-cctbx);")
    print("# positions free generators b11 b22 b33 b12 b13 b23; written by tools/symmetry_settings/adp_constraints.py")
    for key in order:
        count, nfree, gens, avg = seen[key]
        print("%d %d %s %s" % (count, nfree, ";".join(rot_text(g) for g in gens),
                               " ".join("%.7f" % v for v in avg)))


if __name__ == "__main__":
    main()
