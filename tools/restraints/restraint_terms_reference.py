#!/usr/bin/python3
"""Reference values and gradients of soft distance and angle restraints.

The 36 rotations of the restraint codes (the proper rotations of m-3m, then
those of 6/mmm) are parsed from their x,y,z texts by python3-cctbx; each
restraint in an oblique cell with codes +-m and translations gets its
distance or angle from cctbx (unit_cell.distance, unit_cell.angle on the
transformed sites) and its gradients by the fractional coordinates of each
atom from numpy central differences in double precision (angles in
degrees).

Run once from the repository root:
    /usr/bin/python3 tools/restraints/restraint_terms_reference.py \\
        > refinement/cycles/tests/data/restraint_terms.txt
"""
import os
import sys

import numpy as np
from cctbx import sgtbx, uctbx

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from fixture_header import header  # noqa: E402

ROTATIONS = (
    "x,y,z -x,-y,z -x,y,-z x,-y,-z z,x,y z,-x,-y -z,-x,y -z,x,-y y,z,x -y,z,-x y,-z,-x -y,-z,x "
    "y,x,-z -y,-x,-z y,-x,z -y,x,z x,z,-y -x,z,y -x,-z,-y x,-z,y z,y,-x z,-y,x -z,y,x -z,-y,-x "
    "x,y,z -y,x-y,z -x+y,-x,z -x,-y,z y,-x+y,z x-y,x,z y,x,-z x-y,-y,-z -x,-x+y,-z -y,-x,-z -x+y,y,-z x,x-y,-z"
).split()
R = [np.array(sgtbx.rt_mx(t).r().as_double(), dtype=float).reshape(3, 3) for t in ROTATIONS]


def image(code, x, t):
    return np.sign(code) * R[abs(code) - 1] @ x + t


def distance(cell, code, t, x1, x2):
    return cell.distance(tuple(x1), tuple(image(code, x2, t)))


def angle(cell, codes, ts, xa, xb, xc):
    return cell.angle(tuple(xa), tuple(image(codes[0], xb, ts[0])), tuple(image(codes[1], xc, ts[1])))


def gradient(f, xs, h=1e-6):
    g = []
    for i in range(len(xs)):
        for j in range(3):
            up = [x.copy() for x in xs]
            dn = [x.copy() for x in xs]
            up[i][j] += h
            dn[i][j] -= h
            g.append((f(*up) - f(*dn)) / (2 * h))
    return g


def fmt(v):
    return " ".join("%.10e" % x for x in v)


def main():
    rng = np.random.default_rng(44241)
    print(header("tools/restraints/restraint_terms_reference.py", ["python3-cctbx", "python3-numpy"]))
    print("# rotations: 36 rows of 9 integers; then cases:")
    print("# dist a b c alpha beta gamma code t(3) x1(3) x2(3) d grad(6)")
    print("# ang a b c alpha beta gamma codeB codeC tB(3) tC(3) xA(3) xB(3) xC(3) phi grad(9)")
    for r in R:
        print(" ".join("%d" % v for v in r.flatten()))
    cells = [(8.48, 5.40, 6.96, 90.0, 90.0, 90.0), (5.1, 6.3, 7.2, 81.0, 97.5, 104.0),
             (4.9, 4.9, 12.1, 90.0, 90.0, 120.0), (6.0, 7.5, 5.5, 90.0, 112.0, 90.0)]
    for n in range(24):
        cell_p = cells[n % 4]
        cell = uctbx.unit_cell(cell_p)
        code = int(rng.integers(1, 37)) * (1 if n % 3 else -1)
        t = rng.integers(-1, 2, 3).astype(float)
        x1 = rng.uniform(-0.2, 1.2, 3)
        x2 = rng.uniform(-0.2, 1.2, 3)
        d = distance(cell, code, t, x1, x2)
        g = gradient(lambda a, b: distance(cell, code, t, a, b), [x1, x2])
        print("dist", fmt(cell_p), code, fmt(t), fmt(x1), fmt(x2), "%.10e" % d, fmt(g))
    for n in range(24):
        cell_p = cells[n % 4]
        cell = uctbx.unit_cell(cell_p)
        codes = [int(rng.integers(1, 37)) * (1 if n % 2 else -1), int(rng.integers(1, 37)) * (-1 if n % 3 else 1)]
        ts = [rng.integers(-1, 2, 3).astype(float), rng.integers(-1, 2, 3).astype(float)]
        xs = [rng.uniform(0, 1, 3) for _ in range(3)]
        phi = angle(cell, codes, ts, *xs)
        g = gradient(lambda a, b, c: angle(cell, codes, ts, a, b, c), xs)
        print("ang", fmt(cell_p), codes[0], codes[1], fmt(ts[0]), fmt(ts[1]), fmt(xs[0]), fmt(xs[1]), fmt(xs[2]),
              "%.10e" % phi, fmt(g))


if __name__ == "__main__":
    main()
