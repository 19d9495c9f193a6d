#!/usr/bin/python3
"""Small irreps of little groups and the magnetic or mechanical
representation of a site at k, for stars of 1 to 48 arms, from cctbx's
operators; the character tables by Burnside's method in numpy.

For each case (a space group in the setting of the suite's database, a
propagation vector k and one position) cctbx gives the operators of the
group. From them this script forms, by itself:

- the star of k (its arms modulo the reciprocal lattice, centring
  included), whether k is equivalent to -k and whether -k is in the star;
- the little co-group of k, one operator {R|t} per rotation;
- the finite group G_k / K, K the lattice translations t with k.t an
  integer: each element is a rotation of the little co-group and the phase
  m/n of k.t of its translation, multiplied through the factor system of
  the representatives;
- its conjugacy classes, their class constants and, as the common
  eigenvectors of the class matrices, every irreducible character;
- the small irreps: the characters in which a translation t of the lattice
  acts as exp(2 pi i k.t), their characters at the representatives;
- the orbit of the position under the whole group (one atom per lattice
  class, centring included), the number of orbits of G_k in it, and the
  character of the representation of the moments (axial vectors, det R
  times the trace) or displacements (polar vectors) at k over that whole
  orbit: an atom r sent onto r + L counts exp(2 pi i k.L);
- the multiplicity of every small irrep in it.

The fixture lists, per case, the star, the representatives (rotation,
translation in twenty-fourths), and per small irrep its dimension, its
multiplicity in the site and its characters. A test checks modalis's
full-group irreps against it: each is induced from the small irreps its
block at k holds, and occurs as often as they do summed over the orbits of
G_k in the site.

    /usr/bin/python3 tools/modalis/make_star_fixture.py
writes programs/gmodalis/tests/data/star_irreps.txt.
"""
import cmath
import math
import os
import sys
from fractions import Fraction as F

import numpy as np
from cctbx import sgtbx

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))
from fixture_header import header  # noqa: E402

OUT = os.path.join(HERE, "..", "..", "programs", "gmodalis", "tests", "data", "star_irreps.txt")

h = F(1, 2)
t = F(1, 3)
q = F(1, 4)
e = F(1, 8)
f = F(1, 5)
G = (F(1, 10), F(1, 5), F(3, 10))  # a k of no symmetry
O = (0, 0, 0)

# (the suite's symbol, cctbx's symbol of the same setting, k, position, axial)
CASES = [
    # triclinic
    ("P 1", "P 1", G, O, True),
    ("P -1", "P -1", (h, 0, 0), (F(1, 10), F(1, 5), F(3, 10)), True),
    ("P -1", "P -1", G, O, False),
    # monoclinic
    ("P 21/c", "P 1 21/c 1", (0, h, 0), O, True),
    ("P 21/c", "P 1 21/c 1", (h, h, h), (F(1, 10), F(1, 5), F(3, 10)), False),
    ("P 21/c", "P 1 21/c 1", (0, F(3, 10), 0), O, True),
    ("C 2/c", "C 1 2/c 1", (0, 1, 0), O, True),
    ("C 2/c", "C 1 2/c 1", (h, h, 0), (q, q, 0), False),
    ("C 2/m", "C 1 2/m 1", (f, 0, F(3, 10)), O, True),
    # orthorhombic
    ("P m m m", "P m m m", (h, 0, 0), O, True),
    ("P n m a", "P n m a", (h, 0, 0), O, True),
    ("P n m a", "P n m a", (h, h, h), (F(1, 10), q, F(3, 10)), False),
    ("P n m a", "P n m a", (f, 0, 0), O, True),
    ("P n m a", "P n m a", (0, 0, F(3, 10)), (F(1, 10), q, F(3, 10)), False),
    ("F d d d", "F d d d :2", (1, 0, 0), (e, e, e), True),
    ("F d d d", "F d d d :2", (h, h, h), (e, e, e), True),
    # the other origin of the group: the database's irreps over shifted operators
    ("F d d d :1", "F d d d :1", (1, 0, 0), O, True),
    # tetragonal
    ("P 4/m m m", "P 4/m m m", (0, h, 0), O, True),
    ("P 4/m m m", "P 4/m m m", (h, h, 0), (0, h, 0), True),
    ("P 4/m m m", "P 4/m m m", (0, h, h), O, False),
    ("P 4/m m m", "P 4/m m m", (f, f, 0), O, True),
    ("P 4/m m m", "P 4/m m m", (f, 0, 0), (0, h, h), True),
    ("P 4/m m m", "P 4/m m m", G, O, True),
    ("I 4/m m m", "I 4/m m m", (h, h, 0), O, True),
    ("I 4/m m m", "I 4/m m m", (h, 0, h), O, True),
    ("I 4/m m m", "I 4/m m m", (h, h, h), O, True),
    ("P 42/m n m", "P 42/m n m", (0, h, 0), O, True),
    ("P 42/m n m", "P 42/m n m", (0, h, h), O, False),
    ("I 41/a m d", "I 41/a m d :2", (h, 0, h), O, True),
    # trigonal
    ("R -3 m", "R -3 m :H", (h, 0, h), O, True),
    ("R -3 m", "R -3 m :H", (-h, 1, 0), (0, 0, h), False),
    ("R -3 m", "R -3 m :H", (0, 1, h), O, True),
    ("P -3 m 1", "P -3 m 1", (h, 0, 0), (t, 2 * t, q), True),
    ("P -3 m 1", "P -3 m 1", (t, t, 0), O, True),
    ("P -3 m 1", "P -3 m 1", (t, t, h), O, False),
    ("P -3 m 1", "P -3 m 1", (f, f, 0), O, True),
    ("P 3 1 2", "P 3 1 2", (t, t, 0), O, True),
    # hexagonal
    ("P 63/m m c", "P 63/m m c", (h, 0, 0), (t, 2 * t, q), True),
    ("P 63/m m c", "P 63/m m c", (h, 0, 0), O, True),
    ("P 63/m m c", "P 63/m m c", (h, 0, h), (t, 2 * t, q), False),
    ("P 63/m m c", "P 63/m m c", (t, t, 0), O, True),
    ("P 63/m m c", "P 63/m m c", (t, t, h), (t, 2 * t, q), True),
    ("P 63/m m c", "P 63/m m c", (0, 0, F(3, 10)), (t, 2 * t, q), False),
    ("P 6/m m m", "P 6/m m m", (h, 0, 0), O, True),
    ("P 6/m m m", "P 6/m m m", (f, 0, 0), O, True),
    ("P 6/m m m", "P 6/m m m", G, O, True),
    # cubic
    ("F m -3 m", "F m -3 m", (h, h, h), O, True),
    ("F m -3 m", "F m -3 m", (1, 0, 0), (q, q, q), True),
    ("F m -3 m", "F m -3 m", (1, 0, 0), (0, q, q), False),
    ("F m -3 m", "F m -3 m", (h, 0, 1), O, True),
    ("F m -3 m", "F m -3 m", (f, 0, 0), O, True),
    ("F m -3 m", "F m -3 m", (f, f, f), O, False),
    ("F d -3 m", "F d -3 m :2", (1, 0, 0), (e, e, e), True),
    ("F d -3 m", "F d -3 m :2", (h, h, h), O, True),
    ("I a -3 d", "I a -3 d", (0, h, h), O, True),
    ("P a -3", "P a -3", (0, h, h), O, True),
    ("P a -3", "P a -3", (h, h, h), O, True),
    ("I m -3 m", "I m -3 m", (0, h, h), O, True),
    ("I m -3 m", "I m -3 m", (0, 0, 1), O, False),
    ("P -4 3 n", "P -4 3 n", (0, h, h), O, True),
    ("P -4 3 n", "P -4 3 n", (h, 0, 0), (q, 0, h), False),
    ("F 41 3 2", "F 41 3 2", (1, 0, 0), (e, e, e), True),
    ("F 41 3 2", "F 41 3 2", (h, 0, 1), (e, e, e), False),
    ("P m -3 m", "P m -3 m", (f, f, f), O, True),
    ("P m -3 m", "P m -3 m", (0, h, h), O, True),
    ("P m -3 m", "P m -3 m", (h, h, h), (0, h, h), True),
    ("P m -3 m", "P m -3 m", G, O, True),
]


def frac(n, d):
    return F(int(n), int(d))


def operators(symbol):
    """The group's operators (rotation, translation in [0, 1)) and its
    centring translations, from cctbx."""
    group = sgtbx.space_group_info(symbol).group()
    ops = []
    for op in group.all_ops():
        rd, td = op.r().den(), op.t().den()
        rot = tuple(tuple(frac(op.r().num()[3 * i + j], rd) for j in range(3)) for i in range(3))
        assert all(x.denominator == 1 for row in rot for x in row)
        rot = tuple(tuple(int(x) for x in row) for row in rot)
        tr = tuple(frac(op.t().num()[i], td) % 1 for i in range(3))
        ops.append((rot, tr))
    centring = []
    for v in group.ltr():
        centring.append(tuple(frac(v.num()[j], v.den()) % 1 for j in range(3)))
    return ops, centring


def is_lattice(d, centring):
    return any(all((d[i] - c[i]).denominator == 1 for i in range(3)) for c in centring)


def is_reciprocal(g, centring):
    """g is a vector of the reciprocal lattice: integral and whole on every
    centring translation."""
    return all(x.denominator == 1 for x in g) and all(
        sum(g[i] * c[i] for i in range(3)).denominator == 1 for c in centring)


def k_times(k, rot):
    return tuple(sum(k[i] * rot[i][j] for i in range(3)) for j in range(3))


def same_k(a, b, centring):
    return is_reciprocal(tuple(a[i] - b[i] for i in range(3)), centring)


def apply(op, x):
    rot, tr = op
    return tuple(sum(rot[i][j] * x[j] for j in range(3)) + tr[i] for i in range(3))


def matmul(a, b):
    return tuple(tuple(sum(a[i][m] * b[m][j] for m in range(3)) for j in range(3)) for i in range(3))


def det(r):
    return (r[0][0] * (r[1][1] * r[2][2] - r[1][2] * r[2][1]) - r[0][1] * (r[1][0] * r[2][2] - r[1][2] * r[2][0])
            + r[0][2] * (r[1][0] * r[2][1] - r[1][1] * r[2][0]))


def little_group(ops, k, centring):
    """One representative per rotation of the little co-group: the one of
    least translation."""
    reps = {}
    for rot, tr in ops:
        if same_k(k_times(k, rot), k, centring):
            if rot not in reps or tr < reps[rot]:
                reps[rot] = tr
    # The identity first, then in cctbx's order of the rotations.
    order = []
    for rot, _ in ops:
        if rot in reps and rot not in order:
            order.append(rot)
    order.sort(key=lambda r: r != ((1, 0, 0), (0, 1, 0), (0, 0, 1)))
    return [(r, reps[r]) for r in order]


def star(ops, k, centring):
    arms = []
    for rot, _ in ops:
        kr = k_times(k, rot)
        if not any(same_k(kr, a, centring) for a in arms):
            arms.append(kr)
    return arms


def phase_denominator(k, centring):
    """n with exp(2 pi i k.t) an n-th root of unity for every lattice
    translation t."""
    n = 1
    for v in [(1, 0, 0), (0, 1, 0), (0, 0, 1)] + centring:
        x = sum(F(k[i]) * v[i] for i in range(3))
        n = n * x.denominator // math.gcd(n, x.denominator)
    return n


def finite_group(reps, k, centring):
    """The elements (a, m) of G_k / K: representative a times a lattice
    translation of phase k.t = m/n, and their multiplication table."""
    n = phase_denominator(k, centring)
    na = len(reps)
    index = {r: i for i, (r, _) in enumerate(reps)}
    # The representative c of the product of a and b and the phase of its
    # lattice translation L = R_a t_b + t_a - t_c.
    prod = [[None] * na for _ in range(na)]
    for a, (ra, ta) in enumerate(reps):
        for b, (rb, tb) in enumerate(reps):
            rc = matmul(ra, rb)
            c = index[rc]
            tc = reps[c][1]
            lv = tuple(sum(ra[i][j] * tb[j] for j in range(3)) + ta[i] - tc[i] for i in range(3))
            assert is_lattice(lv, centring)
            m = sum(F(k[i]) * lv[i] for i in range(3)) * n
            assert m.denominator == 1
            prod[a][b] = (c, int(m) % n)
    size = na * n
    table = np.zeros((size, size), dtype=np.int64)
    for a in range(na):
        for ma in range(n):
            for b in range(na):
                c, m = prod[a][b]
                for mb in range(n):
                    table[a * n + ma, b * n + mb] = c * n + (ma + mb + m) % n
    return n, table


def characters(table):
    """Every irreducible character of the group of the multiplication
    table, as rows over its classes, with the class of every element."""
    size = table.shape[0]
    identity = int(np.where((table == np.arange(size)[None, :]).all(axis=1))[0][0])
    inverse = np.array([int(np.where(table[g] == identity)[0][0]) for g in range(size)])
    cls = -np.ones(size, dtype=np.int64)
    classes = []
    for g in range(size):
        if cls[g] >= 0:
            continue
        members = sorted({int(table[table[x, g], inverse[x]]) for x in range(size)})
        for y in members:
            cls[y] = len(classes)
        classes.append(members)
    nc = len(classes)
    # c[j][i][l] = #{x in C_j : x^-1 z in C_i} for z in C_l.
    consts = np.zeros((nc, nc, nc))
    for l_, members in enumerate(classes):
        z = members[0]
        for j, cj in enumerate(classes):
            for x in cj:
                consts[j, cls[table[inverse[x], z]], l_] += 1
    rng = np.random.default_rng(20240607)
    weights = rng.normal(size=nc) + 1j * rng.normal(size=nc)
    m = np.tensordot(weights, consts, axes=(0, 0))
    _, vectors = np.linalg.eig(m)
    e_cls = int(cls[identity])
    sizes = np.array([len(c) for c in classes], dtype=float)
    chars = []
    for v in vectors.T:
        omega = v / v[e_cls]
        d = math.sqrt(size / float(np.sum(np.abs(omega) ** 2 / sizes)))
        chars.append(d * omega / sizes)
    chars = np.array(chars)
    # A class table: orthonormal rows, squared dimensions adding up to the order.
    gram = (chars * sizes) @ np.conj(chars).T / size
    assert np.allclose(gram, np.eye(nc), atol=1e-8), "classes did not separate"
    assert abs(sum(round(c[e_cls].real) ** 2 for c in chars) - size) < 1e-6
    return chars, cls


def site_orbit(ops, centring, x):
    orbit = []
    for op in ops:
        y = apply(op, x)
        if not any(is_lattice(tuple(y[i] - o[i] for i in range(3)), centring) for o in orbit):
            orbit.append(y)
    return orbit


def orbits_of_gk(orbit, reps, centring):
    left = list(range(len(orbit)))
    count = 0
    while left:
        first = orbit[left[0]]
        count += 1
        images = [apply(op, first) for op in reps]
        left = [j for j in left
                if not any(is_lattice(tuple(orbit[j][i] - y[i] for i in range(3)), centring) for y in images)]
    return count


def case(symbol, k, x, axial):
    ops, centring = operators(symbol)
    k = tuple(F(v) for v in k)
    x = tuple(F(v) for v in x)
    minus_k = tuple(-v for v in k)
    arms = star(ops, k, centring)
    k_minus_k = same_k(k, minus_k, centring)
    minus_k_in_star = any(same_k(minus_k, a, centring) for a in arms)
    reps = little_group(ops, k, centring)
    n, table = finite_group(reps, k, centring)
    chars, cls = characters(table)
    zeta = cmath.exp(2j * math.pi / n)
    small = []
    for row in chars:
        dim = row[cls[0]].real
        # Element 1 is the identity times the translation of phase 1/n.
        if n > 1 and abs(row[cls[1]] - dim * zeta) > 1e-6:
            continue
        small.append((int(round(dim)), [complex(row[cls[a * n]]) for a in range(len(reps))]))
    assert sum(d * d for d, _ in small) == len(reps), (symbol, k)
    orbit = site_orbit(ops, centring, x)
    chi = []
    for rot, tr in reps:
        perm = 0
        for r in orbit:
            y = apply((rot, tr), r)
            lv = tuple(y[i] - r[i] for i in range(3))
            if is_lattice(lv, centring):
                perm += cmath.exp(2j * math.pi * float(sum(k[i] * lv[i] for i in range(3))))
        trace = rot[0][0] + rot[1][1] + rot[2][2]
        chi.append(trace * (det(rot) if axial else 1) * perm)
    counts = []
    for dim, vals in small:
        s = sum(c * v.conjugate() for c, v in zip(chi, vals)) / len(reps)
        assert abs(s.imag) < 1e-6 and abs(s.real - round(s.real)) < 1e-6, (symbol, k, x, s)
        counts.append(int(round(s.real)))
    assert sum(c * d for c, (d, _) in zip(counts, small)) == 3 * len(orbit)
    return {
        "arms": len(arms), "k_minus_k": k_minus_k, "minus_k_in_star": minus_k_in_star,
        "atoms": len(orbit), "orbits": orbits_of_gk(orbit, reps, centring), "reps": reps,
        "small": small, "counts": counts,
    }


def fraction(v):
    v = F(v)
    return str(v.numerator) if v.denominator == 1 else "%d/%d" % (v.numerator, v.denominator)


def main():
    lines = [header("tools/modalis/make_star_fixture.py", ["python3-cctbx", "python3-numpy"])]
    lines.append("# case <symbol>|<k>|<x y z>|<axial 1, polar 0>; star <arms> <k equivalent to -k> <-k in the star>"
                 " <atoms of the site's orbit> <orbits of G_k in it>;")
    lines.append("# op <R, 9 integers> <t, 3 twenty-fourths> (the little co-group); irrep <dim> <multiplicity"
                 " in the site> <characters at the operators, re im> (a translation t acting as exp(2 pi i k.t))")
    for symbol, name, k, x, axial in CASES:
        c = case(name, k, x, axial)
        lines.append("case %s|%s|%s|%d" % (symbol, " ".join(fraction(v) for v in k),
                                           " ".join(fraction(v) for v in x), 1 if axial else 0))
        lines.append("star %d %d %d %d %d" % (c["arms"], c["k_minus_k"], c["minus_k_in_star"], c["atoms"],
                                              c["orbits"]))
        for rot, tr in c["reps"]:
            lines.append("op " + " ".join(str(rot[i][j]) for i in range(3) for j in range(3)) + "  " +
                         " ".join(str(int(v * 24)) for v in tr))
        for (dim, vals), count in zip(c["small"], c["counts"]):
            lines.append("irrep %d %d %s" % (dim, count, " ".join("%.6f %.6f" % (round(v.real, 6) + 0.0, round(v.imag, 6) + 0.0)
                                                                  for v in vals)))
    os.makedirs(os.path.dirname(OUT), exist_ok=True)
    with open(OUT, "w") as out:
        out.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
