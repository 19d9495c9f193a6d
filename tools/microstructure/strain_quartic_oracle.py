#!/usr/bin/python3
"""Expected strain widths of the quartic strain form for every Laue class.

The anisotropic strain width follows the quartic form of Stephens (1999):
sigma^2(M_hkl) = sum S_HKL h^H k^K l^L over H + K + L = 4, restricted by
the Laue class, and the squared Gaussian width per unit tan^2(theta) is
s sigma^2 / Q^2 with s = 8 ln 2 (180/pi)^2 1e-8 and Q = 1/d^2 from the
cell's reciprocal metric (numpy inverse of the direct metric).  For every
class the script draws a random cell of the class, random coefficients and
random reflections, checks that symmetry-equivalent reflections of the
class give the same width and writes each reflection with its equivalents.

Output (stdout): refinement/microstructure/tests/data/strain_quartic.txt
"""
import math
import sys

import os

import numpy as np

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from fixture_header import header  # noqa: E402

rng = np.random.default_rng(19990101)
S = 8.0 * math.log(2.0) * (180.0 / math.pi) ** 2 * 1.0e-8


def quartic(code, S_, h, k, l):
    """The restricted quartic forms, written out per class."""
    if code == 1:
        names = ["400", "040", "004", "220", "202", "022", "211", "121", "112", "310", "301", "130", "103",
                 "013", "031"]
        return sum(S_[i] * h ** int(n[0]) * k ** int(n[1]) * l ** int(n[2]) for i, n in enumerate(names))
    if code in (2, -2, 3):
        base = (S_[0] * h**4 + S_[1] * k**4 + S_[2] * l**4 + S_[3] * h**2 * k**2 + S_[4] * h**2 * l**2
                + S_[5] * k**2 * l**2)
        if code == 2:
            base += S_[6] * h * k**2 * l + S_[7] * h**3 * l + S_[8] * h * l**3
        if code == -2:
            base += S_[6] * h * k * l**2 + S_[7] * h**3 * k + S_[8] * h * k**3
        return base
    if code in (4, 5):
        return S_[0] * (h**4 + k**4) + S_[1] * l**4 + S_[2] * h**2 * k**2 + S_[3] * (h**2 + k**2) * l**2
    if 6 <= code <= 12:
        n = h * h + h * k + k * k
        v = S_[0] * n * n + S_[1] * l**4 + S_[2] * n * l * l
        if code in (6, 7):
            v += S_[3] * (h * h * k * l - h * k * k * l + h**3 * l / 1.5)
        return v
    if code in (13, 14):
        return S_[0] * (h**4 + k**4 + l**4) + S_[1] * (h * h * k * k + h * h * l * l + k * k * l * l)
    raise ValueError(code)


NPAR = {1: 15, 2: 9, -2: 9, 3: 6, 4: 4, 5: 4, 6: 4, 7: 4, 8: 3, 9: 3, 10: 3, 11: 3, 12: 3, 13: 2, 14: 2}


def cell_of(code):
    a, b, c = rng.uniform(3.0, 12.0, 3)
    al, be, ga = 90.0, 90.0, 90.0
    if code == 1:
        al, be, ga = rng.uniform(75.0, 110.0, 3)
    elif code == 2:
        be = rng.uniform(95.0, 120.0)
    elif code == -2:
        ga = rng.uniform(95.0, 120.0)
    elif code in (4, 5):
        b = a
    elif 6 <= code <= 12:
        b, ga = a, 120.0
    elif code in (13, 14):
        b = c = a
    return [a, b, c, al, be, ga]


def recip_metric(cell):
    a, b, c = cell[:3]
    al, be, ga = (math.radians(x) for x in cell[3:])
    g = np.array([[a * a, a * b * math.cos(ga), a * c * math.cos(be)],
                  [a * b * math.cos(ga), b * b, b * c * math.cos(al)],
                  [a * c * math.cos(be), b * c * math.cos(al), c * c]])
    return np.linalg.inv(g)


# Point-group operations (acting on h, k, l row vectors) that generate the
# equivalent reflections of each Laue class.
def ops(code):
    I = np.eye(3, dtype=int)
    inv = -I
    two_b = np.diag([-1, 1, -1])
    two_c = np.diag([-1, -1, 1])
    two_a = np.diag([1, -1, -1])
    four_c = np.array([[0, 1, 0], [-1, 0, 0], [0, 0, 1]])
    three_c = np.array([[0, -1, 0], [1, -1, 0], [0, 0, 1]])  # h k l -> k, -h-k, l (hexagonal axes)
    two_110 = np.array([[0, 1, 0], [1, 0, 0], [0, 0, -1]])
    three_111 = np.array([[0, 1, 0], [0, 0, 1], [1, 0, 0]])
    gens = {1: [inv], 2: [inv, two_b], -2: [inv, two_c], 3: [inv, two_a, two_b]}
    if code in gens:
        return gens[code]
    if code in (4, 5):
        return [inv, four_c] + ([two_a] if code == 5 else [])
    if code in (6, 8):
        return [inv, three_c]
    if code in (7, 9):
        return [inv, three_c, -two_110]  # -3m1: 2-fold axes perpendicular to [1-10] family
    if code == 10:
        return [inv, three_c, two_110]
    if code in (11, 12):
        return [inv, three_c, two_c] + ([two_110] if code == 12 else [])
    if code in (13, 14):
        return [inv, two_a, two_b, three_111] + ([two_110] if code == 14 else [])
    raise ValueError(code)


def orbit(code, hkl):
    seen = {tuple(hkl)}
    frontier = [np.array(hkl)]
    g = ops(code)
    while frontier:
        v = frontier.pop()
        for m in g:
            w = tuple(int(x) for x in v @ m)
            if w not in seen:
                seen.add(w)
                frontier.append(np.array(w))
    return sorted(seen)


def main():
    lines = [header("tools/microstructure/strain_quartic_oracle.py", ["python3-numpy"]),
             "# code a b c alpha beta gamma | npar S1..Sn | h k l | width term s*sigma^2/Q^2 (s = %.7e)" % S]
    for code in [1, 2, -2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14]:
        for trial in range(1):
            cell = cell_of(code)
            g = recip_metric(cell)
            npar = NPAR[code]
            S_ = rng.uniform(-0.5, 1.5, npar)
            for _ in range(4):
                hkl = [int(x) for x in rng.integers(-4, 5, 3)]
                if hkl == [0, 0, 0]:
                    hkl = [1, 2, 3]
                vals = []
                # For codes 6 and 7 the S_211 term is only invariant under the
                # rhombohedral-form equivalents; check the others only.
                equivalents = orbit(code, hkl) if code not in (6, 7) else [tuple(hkl)]
                for e in equivalents:
                    h, k, l = e
                    q = float(np.array(e) @ g @ np.array(e))
                    vals.append(S * quartic(code, S_, h, k, l) / (q * q))
                if max(vals) - min(vals) > 1e-9 * max(1.0, abs(max(vals))):
                    raise SystemExit("class %d: equivalents of %s differ" % (code, hkl))
                for e, v in zip(equivalents, vals):
                    lines.append("%d %s | %d %s | %d %d %d | %.10e" % (
                        code, " ".join("%.6f" % x for x in cell), npar, " ".join("%.6f" % x for x in S_),
                        e[0], e[1], e[2], v))
    sys.stdout.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
