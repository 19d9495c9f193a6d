"""Least-squares solutions of [A; D] x = [b; 0] by numpy.linalg.lstsq for the
QR tests of the least-squares module: random full-rank matrices and a
rank-deficient one (a repeated column), with D diagonal (zero or positive).

Blocks: "case m n", then m rows of A, one line of b, one of D, one of x."""
import os
import sys

import numpy as np

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from fixture_header import header  # noqa: E402


def main():
    print(header("tools/least_squares/qr_reference.py", ["python3-numpy"]))
    rng = np.random.default_rng(20261219)
    cases = []
    for m, n in ((6, 4), (5, 5), (8, 3)):
        a = rng.uniform(-2, 2, (m, n)).round(3)
        cases.append((a, rng.uniform(-1, 1, m).round(3), rng.uniform(0.1, 1, n).round(3)))
    a = rng.uniform(-2, 2, (7, 4)).round(3)
    a[:, 2] = a[:, 0]  # rank 3
    cases.append((a, rng.uniform(-1, 1, 7).round(3), np.array([0.5, 0.0, 0.25, 1.0])))
    cases.append((a, rng.uniform(-1, 1, 7).round(3), np.array([0.3, 0.2, 0.1, 0.4])))
    for a, b, d in cases:
        m, n = a.shape
        big = np.vstack([a, np.diag(d)])
        rhs = np.concatenate([b, np.zeros(n)])
        x = np.linalg.lstsq(big, rhs, rcond=None)[0]
        print(f"case {m} {n}")
        for row in a:
            print(" ".join(repr(float(v)) for v in row))
        for v in (b, d, x):
            print(" ".join(repr(float(t)) for t in v))


main()
