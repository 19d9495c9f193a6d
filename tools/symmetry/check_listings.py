#!/usr/bin/python3
"""Checks the facts of the golden listings against cctbx.

The listings (library/symmetry/tests/data/listing_*.txt) are snapshots of
what the library writes; this script checks what they state: the operators
(the whole group, or the reduced operators with the centring vectors and the
inversion centre of a short listing), the general multiplicity, and for every
special position its letter, its multiplicity and its representatives (the
orbit of a point of the position, letter and multiplicity as cctbx finds them).

Run with /usr/bin/python3 (needs python3-cctbx); exits 1 on a difference.
"""
import re
from fractions import Fraction
import sys
from pathlib import Path

from cctbx import sgtbx

DATA = Path(__file__).resolve().parent.parent.parent / "library" / "symmetry" / "tests" / "data"
LISTINGS = {"listing_c2c.txt": "C 2/c", "listing_p63mmc.txt": "P 63/m m c",
            "listing_pm-3m.txt": "P m -3 m", "listing_fd-3m_1.txt": "F d -3 m :1"}
GENERIC = (0.1234, 0.2345, 0.3456)


def ops_set(group):
    return {op.mod_positive().as_xyz() for op in group.all_ops()}


def point(triplet):
    """A representative such as "x,2x,1/4" at the generic point, in the cell."""
    return tuple(c % 1 for c in sgtbx.rt_mx(triplet, r_den=1, t_den=24) * GENERIC)


def key(p):
    return tuple(c % 1 for c in p)


def close(a, b):
    return all(min(abs(x - y), 1 - abs(x - y)) < 1e-9 for x, y in zip(a, b))


def check(name, symbol):
    text = (DATA / name).read_text()
    sgi = sgtbx.space_group_info(symbol)
    group = sgi.group()
    problems = []
    mult = int(re.search(r"General multiplicity:\s+(\d+)", text).group(1))
    if mult != group.order_z():
        problems.append(f"general multiplicity {mult}, cctbx {group.order_z()}")
    listed = re.findall(r"SYMM\(\s*\d+\): (\S+)", text)
    if "List of all Symmetry Operators" in text:
        if {sgtbx.rt_mx(t).mod_positive().as_xyz() for t in listed} != ops_set(group):
            problems.append("the operators are not cctbx's")
    else:
        g = sgtbx.space_group()
        for t in listed:
            g.expand_smx(sgtbx.rt_mx(t))
        for v in re.findall(r"Latt\(\s*\d+\): \(([^)]*)\)", text):
            g.expand_ltr(sgtbx.rt_mx("x+%s,y+%s,z+%s" % tuple(v.split(","))).t())
        centre = re.search(r"Centre at: \(([^)]*)\)", text)
        if centre:
            c = [Fraction(s) for s in centre.group(1).split(",")]
            g.expand_smx(sgtbx.rt_mx("-x+%s,-y+%s,-z+%s" % tuple(str(2 * v) for v in c)))
        if ops_set(g) != ops_set(group):
            problems.append("the reduced operators, centring and centre do not make cctbx's group")
    ltr = [t.as_double() for t in group.ltr()]
    table = sgi.wyckoff_table()
    # Special positions: "  mult  letter  triplet triplet ..." and continuation lines.
    block = text.split("Special Wyckoff Positions", 1)
    positions = []
    if len(block) == 2:
        for line in block[1].splitlines()[3:]:
            m = re.match(r"^\s+(\d+)\s+([a-z])\s+(.*)$", line)
            if m:
                positions.append([int(m.group(1)), m.group(2), m.group(3).split()])
            elif line.strip() and positions:
                positions[-1][2] += line.split()
    for m_listed, letter, triplets in positions:
        pts = [point(t) for t in triplets]
        site = sgtbx.site_symmetry(sgi.any_compatible_unit_cell(volume=1000), group, pts[0], 0.01)
        wp = table.mapping(site).position()
        orbit = [key(op * pts[0]) for op in group.all_ops()]
        listed_orbit = [key(tuple(p[i] + t[i] for i in range(3))) for p in pts for t in ltr]
        same = (all(any(close(a, b) for b in orbit) for a in listed_orbit)
                and all(any(close(a, b) for b in listed_orbit) for a in orbit))
        if (wp.letter(), wp.multiplicity()) != (letter, m_listed) or len(listed_orbit) != m_listed or not same:
            problems.append(f"position {m_listed}{letter}: cctbx {wp.multiplicity()}{wp.letter()}, "
                            f"{len(listed_orbit)} points listed, orbit {'equal' if same else 'differs'}")
    expected = [table.position(i).letter() for i in range(1, table.size())]  # after the general one
    if positions and [p[1] for p in positions] != expected:
        problems.append(f"letters {[p[1] for p in positions]}, cctbx {expected}")
    return problems


def main():
    bad = 0
    for name, symbol in LISTINGS.items():
        problems = check(name, symbol)
        print(f"{name}: {'; '.join(problems) if problems else 'as cctbx'}")
        bad += bool(problems)
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
