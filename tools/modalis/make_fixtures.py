#!/usr/bin/python3
"""Irreps of little groups for modalis's construction, from GAP.

For each (space group, k) the operators come from gemmi; the finite group
G_k / K (K the lattice translations t with k.t integer) is built here as a
multiplication table, handed to GAP as a permutation group in its regular
action, and GAP's Irr gives the characters. The irreps kept are those in
which a lattice translation t acts as exp(2 pi i k.t). The fixture lists,
per case, the rotations of the little co-group with the translation used
for each (twenty-fourths) and the characters of every kept irrep there.

    /usr/bin/python3 tools/modalis/make_fixtures.py
writes programs/modalis/little_group/tests/data/gap_irreps.txt.
"""
import cmath
import math
import os
import re
import subprocess
import sys
import tempfile
from fractions import Fraction as F

import gemmi

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))
from fixture_header import header  # noqa: E402

OUT = os.path.join(HERE, "..", "..", "programs", "modalis", "little_group", "tests", "data", "gap_irreps.txt")

# (our symbol, gemmi name, k)
h = F(1, 2)
t = F(1, 3)
CASES = [
    ("P 1", "P 1", (F(1, 10), F(1, 5), F(3, 10))),
    ("P -1", "P -1", (h, 0, 0)),
    ("P 2/m", "P 1 2/m 1", (0, h, 0)),
    ("P 21/c", "P 1 21/c 1", (0, 0, 0)),
    ("P 21/c", "P 1 21/c 1", (0, h, 0)),
    ("P 21/c", "P 1 21/c 1", (h, 0, h)),
    ("C 2/c", "C 1 2/c 1", (0, 0, 0)),
    ("C 2/c", "C 1 2/c 1", (1, 0, 0)),
    ("P m m 2", "P m m 2", (0, 0, h)),
    ("P n m a", "P n m a", (0, 0, 0)),
    ("P n m a", "P n m a", (h, 0, 0)),
    ("P n m a", "P n m a", (0, h, 0)),
    ("P n m a", "P n m a", (h, h, h)),
    ("P n m a", "P n m a", (0, F(3, 10), 0)),
    ("C m c m", "C m c m", (0, 0, h)),
    ("F m m m", "F m m m", (0, 0, 0)),
    ("F m m m", "F m m m", (1, 0, 0)),
    ("I m m m", "I m m m", (h, h, h)),
    ("I m m m", "I m m m", (1, 0, 0)),
    ("P 4/m m m", "P 4/m m m", (h, h, 0)),
    ("P 4/m m m", "P 4/m m m", (F(1, 10), F(1, 5), F(3, 10))),
    ("P 42/m n m", "P 42/m n m", (0, 0, h)),
    ("P 42/m n m", "P 42/m n m", (h, 0, 0)),
    ("P 42/m n m", "P 42/m n m", (0, 0, F(3, 10))),
    ("P 4/n b m", "P 4/n b m:2", (h, h, 0)),
    ("I 4/m m m", "I 4/m m m", (0, 0, 1)),
    ("I 4/m m m", "I 4/m m m", (h, h, h)),
    ("I 41/a", "I 41/a:2", (0, 0, 0)),
    ("P -3 m 1", "P -3 m 1", (t, t, 0)),
    ("P -3 m 1", "P -3 m 1", (0, 0, h)),
    ("R -3 m", "R -3 m:H", (0, 0, F(3, 2))),
    ("R -3 m", "R -3 m:H", (0, 0, h)),
    ("R -3 c", "R -3 c:H", (0, 0, 0)),
    ("P 63/m m c", "P 63/m m c", (0, 0, 0)),
    ("P 63/m m c", "P 63/m m c", (0, 0, h)),
    ("P 63/m m c", "P 63/m m c", (t, t, 0)),
    ("P 63/m m c", "P 63/m m c", (h, 0, 0)),
    ("P 6/m m m", "P 6/m m m", (t, t, h)),
    ("P 61 2 2", "P 61 2 2", (0, 0, 0)),
    ("P 3 1 2", "P 3 1 2", (t, t, 0)),
    ("P m -3 m", "P m -3 m", (0, 0, 0)),
    ("P m -3 m", "P m -3 m", (h, h, h)),
    ("P m -3 m", "P m -3 m", (h, h, 0)),
    ("P m -3 m", "P m -3 m", (0, h, 0)),
    ("P m -3 m", "P m -3 m", (F(1, 5), F(1, 5), F(1, 5))),
    ("F m -3 m", "F m -3 m", (1, 0, 0)),
    ("F m -3 m", "F m -3 m", (h, h, h)),
    ("F m -3 m", "F m -3 m", (1, h, 0)),
    ("I m -3 m", "I m -3 m", (0, 0, 1)),
    ("I m -3 m", "I m -3 m", (h, h, h)),
    ("P a -3", "P a -3", (0, 0, 0)),
    ("P 21 3", "P 21 3", (0, 0, 0)),
    ("P 21 3", "P 21 3", (h, h, h)),
    ("I a -3 d", "I a -3 d", (0, 0, 0)),
    ("F d -3 m", "F d -3 m:2", (0, 0, 0)),
    ("F d -3 m", "F d -3 m:2", (1, 0, 0)),
    ("F d -3 m", "F d -3 m:2", (h, h, h)),
    ("P 43 3 2", "P 43 3 2", (0, 0, 0)),
    ("P -4 3 m", "P -4 3 m", (h, h, h)),
    ("F -4 3 m", "F -4 3 m", (1, 0, 0)),
    # Lines along a fourfold screw axis of I and F lattices, where the phase
    # of a centring translation is no whole number of twenty-fourths.
    ("I 41/a m d", "I 41/a m d:2", (0, 0, F(1, 5))),
    ("I 41/a c d", "I 41/a c d:2", (0, 0, F(1, 5))),
    ("I 41 c d", "I 41 c d", (0, 0, F(3, 10))),
    ("F d -3 m", "F d -3 m:2", (0, 0, F(1, 5))),
    ("F d -3 c", "F d -3 c:2", (0, 0, F(3, 10))),
    ("I 41 3 2", "I 41 3 2", (0, 0, F(1, 5))),
    ("I a -3 d", "I a -3 d", (0, 0, F(3, 10))),
]


def frac_vec(v):
    return [F(x) for x in v]


def lattice_basis(sg):
    """The three unit vectors and the centring vectors (fractions)."""
    vs = [[F(1), F(0), F(0)], [F(0), F(1), F(0)], [F(0), F(0), F(1)]]
    for c in sg.operations().cen_ops:
        if any(c):
            vs.append([F(x, 24) for x in c])
    return vs


def is_lattice(v, sg):
    for c in [[0, 0, 0]] + [list(x) for x in sg.operations().cen_ops]:
        d = [v[i] - F(c[i], 24) for i in range(3)]
        if all(x.denominator == 1 for x in d):
            return True
    return False


def case(symbol, name, k):
    sg = gemmi.find_spacegroup_by_name(name)
    k = frac_vec(k)
    basis = lattice_basis(sg)
    ops = []
    for op in sg.operations().sym_ops:
        R = [[F(op.rot[i][j], 24) for j in range(3)] for i in range(3)]
        tau = [F(op.tran[i] % 24, 24) for i in range(3)]
        kr = [sum(k[i] * R[i][j] for i in range(3)) - k[j] for j in range(3)]
        if all((sum(kr[j] * b[j] for j in range(3))).denominator == 1 for b in basis):
            ops.append((R, tau))
    n = 1
    for b in basis:
        n = n * (sum(k[j] * b[j] for j in range(3))).denominator // math.gcd(n, (sum(k[j] * b[j] for j in range(3))).denominator)
    order = len(ops)

    def find(R):
        for i, (R2, _) in enumerate(ops):
            if R2 == R:
                return i
        raise RuntimeError("not closed")

    def mult(a, b):
        (r1, m1), (r2, m2) = a, b
        R1, t1 = ops[r1]
        R2, t2 = ops[r2]
        R3 = [[sum(R1[i][u] * R2[u][j] for u in range(3)) for j in range(3)] for i in range(3)]
        r3 = find(R3)
        t3 = ops[r3][1]
        L = [sum(R1[i][u] * t2[u] for u in range(3)) + t1[i] - t3[i] for i in range(3)]
        assert is_lattice(L, sg)
        kl = sum(k[i] * L[i] for i in range(3)) * n
        assert kl.denominator == 1
        return (r3, (m1 + m2 + int(kl)) % n)

    elems = [(r, m) for r in range(order) for m in range(n)]
    index = {e: i for i, e in enumerate(elems)}
    perms = []
    for a in elems:
        perms.append([index[mult(a, b)] + 1 for b in elems])
    with tempfile.NamedTemporaryFile("w", suffix=".g", delete=False) as f:
        f.write("gens := [" + ",".join("PermList([" + ",".join(map(str, p)) + "])" for p in perms) + "];;\n")
        f.write("G := Group(gens);;\nirr := Irr(G);;\nM := Exponent(G);;\n")
        f.write("Print(\"M \", M, \"\\n\");\n")
        f.write("for chi in irr do\n  Print(\"I\\n\");\n")
        f.write("  for r in [0.." + str(order - 1) + "] do\n")
        f.write("    Print(\"V \", CoeffsCyc(gens[r*" + str(n) + "+1]^chi, M), \"\\n\");\n  od;\n")
        if n > 1:
            f.write("  Print(\"T \", CoeffsCyc(gens[2]^chi, M), \"\\n\");\n")
        f.write("od;\nQUIT;\n")
        path = f.name
    out = subprocess.run(["gap", "-q", "-o", "2g", path], capture_output=True, text=True, check=True).stdout
    os.unlink(path)
    body = out.replace("\\\n", "")
    M = int(re.search(r"M (\d+)", body).group(1))
    chars = []
    tvals = []
    for tag, inner in re.findall(r"([IVT])(?: \[([^\]]*)\])?", body[body.index("I"):]):
        if tag == "I":
            chars.append([])
        elif tag == "V":
            chars[-1].append([int(x) for x in inner.replace(",", " ").split()])
        else:
            tvals.append([int(x) for x in inner.replace(",", " ").split()])

    def value(c):
        return sum(cj * cmath.exp(2j * math.pi * j / M) for j, cj in enumerate(c))

    kept = []
    for i, ch in enumerate(chars):
        dim = value(ch[0]).real
        if n > 1:
            tv = value(tvals[i])
            if abs(tv - dim * cmath.exp(2j * math.pi / n)) > 1e-6:
                continue
        kept.append((round(dim), [value(c) for c in ch]))
    return order, ops, kept


def main():
    lines = [header("tools/modalis/make_fixtures.py", ["gap-core", "python3-gemmi"])]
    lines.append("# case <symbol>|k1 k2 k3; ops then one line per operator: R (9 integers) t (3, twenty-fourths);")
    lines.append("# irrep <dim> then the characters at the operators as re im pairs")
    for symbol, name, k in CASES:
        order, ops, kept = case(symbol, name, k)
        lines.append("case %s|%s" % (symbol, " ".join("%.7f" % float(x) for x in k)))
        lines.append("ops %d" % order)
        for R, tau in ops:
            lines.append(" ".join(str(int(R[i][j])) for i in range(3) for j in range(3)) + "  " +
                         " ".join(str(int(x * 24)) for x in tau))
        lines.append("irreps %d" % len(kept))
        for dim, vals in kept:
            lines.append("irrep %d " % dim + " ".join("%.6f %.6f" % (v.real, v.imag) for v in vals))
        total = sum(d * d for d, _ in kept)
        assert total == order, (symbol, k, total, order)
    with open(OUT, "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
