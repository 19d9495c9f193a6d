"""Wyckoff letters and multiplicities from spglib, for make_wyckoff.py: a
point on each entry's position beside a general point (which fixes the group)
in a cell of the row's lattice, analysed in spglib's Hall setting that has the
row's operators."""
from fractions import Fraction
import math

import numpy as np
import spglib

import wyckoff_forms as wf

_HALL = {}
PARAMS = {"x": 0.0731, "y": 0.1873, "z": 0.2917}
GENERAL = (0.3123, 0.4371, 0.1619)


def _key(rots, trans):
    out = set()
    for r, t in zip(rots, trans):
        out.add((tuple(int(v) for v in np.array(r).flatten()),
                 tuple(Fraction(float(v)).limit_denominator(48) % 1 for v in t)))
    return frozenset(out)


def _hall_numbers():
    if not _HALL:
        for h in range(1, 531):
            d = spglib.get_symmetry_from_database(h)
            _HALL[_key(d["rotations"], d["translations"])] = h
    return _HALL


def _lattice(number, rhombohedral_axes):
    def cell(a, b, c, al, be, ga):
        al, be, ga = (math.radians(v) for v in (al, be, ga))
        va = [a, 0, 0]
        vb = [b * math.cos(ga), b * math.sin(ga), 0]
        cx = c * math.cos(be)
        cy = c * (math.cos(al) - math.cos(be) * math.cos(ga)) / math.sin(ga)
        vc = [cx, cy, math.sqrt(c * c - cx * cx - cy * cy)]
        return np.array([va, vb, vc])
    if number <= 2:
        return cell(5, 6, 7, 80, 85, 95)
    if number <= 15:
        return cell(5, 6, 7, 90, 100, 90)
    if number <= 74:
        return cell(5, 6, 7, 90, 90, 90)
    if number <= 142:
        return cell(5, 5, 7, 90, 90, 90)
    if number <= 194:
        return cell(5, 5, 5, 70, 70, 70) if rhombohedral_axes else cell(5, 5, 7, 90, 90, 120)
    return cell(5, 5, 5, 90, 90, 90)


def _points(ops, form):
    pts = []
    for r, t in ops:
        m, c = wf.apply(r, t, form)
        p = np.array([float(sum(m[i][j] * v for j, v in enumerate(PARAMS.values())) + c[i])
                      for i in range(3)]) % 1.0
        if not any(np.allclose((p - q + 0.5) % 1.0 - 0.5, 0, atol=1e-6) for q in pts):
            pts.append(p)
    return pts


def letters(sym, hall, entries, ops):
    rots = [np.array([[int(v) for v in row] for row in r]) for r, _ in ops]
    trans = [np.array([float(v) for v in t]) for _, t in ops]
    h = _hall_numbers()[_key(rots, trans)]
    number = spglib.get_spacegroup_type(h)["number"]
    lat = _lattice(number, sym.endswith(":R"))
    general = _points(ops, ([[Fraction(1 if i == j else 0) for j in range(3)] for i in range(3)],
                            [Fraction(v).limit_denominator(10000) for v in GENERAL]))
    out_l, out_m = [], []
    for e in entries:
        pts = _points(ops, wf.parse(e))
        pos = general + pts
        types = [1] * len(general) + [2] * len(pts)
        d = spglib.get_symmetry_dataset((lat, pos, types), symprec=1e-4, hall_number=h)
        assert d is not None and d["hall_number"] == h, (sym, e)
        ls = {d["wyckoffs"][i] for i in range(len(general), len(pos))}
        assert len(ls) == 1, (sym, e, ls)
        out_l.append(ls.pop())
        n_std = sum(1 for t in d["std_types"] if t == 2)
        n_gen = sum(1 for t in d["std_types"] if t == 1)
        # The general position has as many points as the group has operators.
        out_m.append(n_std * len(ops) // n_gen)
    return out_l, out_m
