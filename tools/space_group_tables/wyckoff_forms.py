"""Coordinate-triplet forms of Wyckoff positions, for make_wyckoff.py.

A position's point set is an affine image {M.p + t} of the parameters, taken
modulo unit translations. The helpers here parse triplet texts into (M, t)
with exact fractions, map them by symmetry operators, decide whether two forms
name the same point set, and write a point set in the table's grammar: three
components, each a constant in [0,1), one parameter term (x, y, z, -x, -y, 2x)
or such a term plus a constant; a parameter is named after the component in
which it first occurs, and its first occurrence carries no constant.
"""
from fractions import Fraction
from functools import lru_cache
from itertools import product
import re

NAMES = "xyz"


def parse(text):
    """(M, t) of a triplet text such as "x,x+1/4,-1/8" or "1/2*x+1/2*y,..."."""
    comps = text.replace(" ", "").split(",")
    assert len(comps) == 3, text
    m = [[Fraction(0)] * 3 for _ in range(3)]
    t = [Fraction(0)] * 3
    for i, c in enumerate(comps):
        for sign, coef, var in re.findall(r"([+-]?)([0-9/]*\*?)([xyz]?)", c):
            if not coef and not var:
                continue
            coef = coef.rstrip("*")
            v = Fraction(coef) if coef else Fraction(1)
            if sign == "-":
                v = -v
            if var:
                m[i][NAMES.index(var)] += v
            else:
                t[i] += v
    return m, t


def apply(rot, tr, form):
    """The form mapped by the operator (rot, tr): rot.(M p + t) + tr."""
    m, t = form
    mm = [[sum(rot[i][k] * m[k][j] for k in range(3)) for j in range(3)] for i in range(3)]
    tt = [sum(rot[i][k] * t[k] for k in range(3)) + tr[i] for i in range(3)]
    return mm, tt


def _rank_basis(m):
    """Row-reduced basis (tuple of tuples) of the column space of m."""
    cols = [[m[i][j] for i in range(3)] for j in range(3)]
    basis = []
    for v in cols:
        v = list(v)
        for b, piv in basis:
            if v[piv] != 0:
                f = v[piv] / b[piv]
                v = [a - f * c for a, c in zip(v, b)]
        if any(v):
            piv = next(i for i in range(3) if v[i] != 0)
            v = [a / v[piv] for a in v]
            basis = [([a - bb[piv] * c for a, c in zip(bb, v)], p) for bb, p in basis]
            basis.append((v, piv))
    basis.sort(key=lambda bp: bp[1])
    return tuple(tuple(b) for b, _ in basis)


def span_key(form):
    return _rank_basis(form[0])


def _solve(basis, d):
    """Coefficients c with sum c_k basis_k = d, or None."""
    rest = list(d)
    coeffs = []
    for b in basis:
        piv = next(i for i in range(3) if b[i] != 0)
        f = rest[piv] / b[piv]
        coeffs.append(f)
        rest = [a - f * c for a, c in zip(rest, b)]
    return coeffs if not any(rest) else None


@lru_cache(maxsize=None)
def _dual_lattice(basis):
    """Integer vectors orthogonal to the span: w.d is an integer for every d
    in span + Z^3, and these w detect membership."""
    out = []
    for w in product(range(-4, 5), repeat=3):
        if any(w) and all(sum(a * b for a, b in zip(w, v)) == 0 for v in basis):
            out.append(w)
    return out


def same_set(f, g):
    """True when the two forms give the same point set modulo unit cells."""
    kf, kg = span_key(f), span_key(g)
    if kf != kg:
        return False
    d = [a - b for a, b in zip(f[1], g[1])]
    return all(sum(a * b for a, b in zip(w, d)).denominator == 1 for w in _dual_lattice(kf))


@lru_cache(maxsize=None)
def _structures(basis):
    """Every grammar layout whose parameter span is the given span: per
    component None (constant) or (parameter, coefficient)."""
    k = len(basis)
    opts = [None] + [(p, c) for p in range(k) for c in (1, -1, 2)]
    out = []
    for lay in product(opts, repeat=3):
        order = []
        for e in lay:
            if e and e[0] not in order:
                order.append(e[0])
        if order != list(range(k)):
            continue
        m = [[Fraction(0)] * 3 for _ in range(3)]
        for i, e in enumerate(lay):
            if e:
                m[i][e[0]] = Fraction(e[1])
        if _rank_basis(m) == basis:
            out.append(lay)
    return out


def _frac_text(c):
    return "0" if c == 0 else f"{c.numerator}/{c.denominator}"


def texts(form):
    """Every text in the grammar that names the point set of the form."""
    basis = span_key(form)
    t = form[1]
    if not basis:
        return [",".join(_frac_text(c % 1) for c in t)]
    out = []
    for lay in _structures(basis):
        first = {}
        for i, e in enumerate(lay):
            if e and e[0] not in first:
                first[e[0]] = i
        # A point of the set whose first-occurrence components are 0.
        rows = [first[p] for p in range(len(basis))]
        sub = [[b[r] for b in basis] for r in rows]
        # solve sub.s = -t[rows]
        s = _solve_square(sub, [-t[r] for r in rows])
        if s is None:
            continue
        p0 = [t[i] + sum(s[k] * basis[k][i] for k in range(len(basis))) for i in range(3)]
        halves = [p for p in range(len(basis)) if lay[first[p]][1] == 2]
        for shift in product((0, 1), repeat=len(halves)):
            q = list(p0)
            for p, on in zip(halves, shift):
                if on:
                    for i, e in enumerate(lay):
                        if e and e[0] == p and i != first[p]:
                            q[i] += Fraction(e[1], 2)
            comps = []
            for i, e in enumerate(lay):
                c = q[i] % 1
                if not e:
                    comps.append(_frac_text(c))
                    continue
                p, coef = e
                name = NAMES[first[p]]
                term = {1: "", -1: "-", 2: "2"}[coef] + name
                comps.append(term if c == 0 else f"{term}+{_frac_text(c)}")
            txt = ",".join(comps)
            if txt not in out and same_set(parse(txt), form):
                out.append(txt)
    return out


def _solve_square(a, b):
    n = len(a)
    m = [list(r) + [v] for r, v in zip(a, b)]
    for c in range(n):
        piv = next((r for r in range(c, n) if m[r][c] != 0), None)
        if piv is None:
            return None
        m[c], m[piv] = m[piv], m[c]
        for r in range(n):
            if r != c and m[r][c] != 0:
                f = m[r][c] / m[c][c]
                m[r] = [a - f * b for a, b in zip(m[r], m[c])]
    return [m[i][n] / m[i][i] for i in range(n)]


def in_grammar(text):
    """True when text keeps the table's grammar."""
    const = r"(0|1/8|1/6|1/4|1/3|3/8|1/2|5/8|2/3|3/4|5/6|7/8)"
    plain = r"(x|y|z|-x|-y|2x)"
    shifted = r"(x\+1/2|x\+1/4|-x\+1/2|y\+1/2|y\+1/4|-y\+1/2|-y\+1/4)"
    comp = rf"({const}|{plain}|{shifted})"
    if not re.fullmatch(rf"{comp},{comp},{comp}", text):
        return False
    seen = set()
    for i, c in enumerate(text.split(",")):
        for v in re.findall("[xyz]", c):
            if v not in seen and v != NAMES[i]:
                return False
            seen.add(v)
    return True
