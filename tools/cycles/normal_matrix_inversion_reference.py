#!/usr/bin/python3
"""Reference inverses of full square matrices for the normal-matrix inversion.

Cases (single-precision inputs, as written; the oracle works in double
precision on them): a 1 x 1 system, a diagonal matrix, general matrices with
their rows scaled over many decades, permutation-like matrices (zero
diagonal, non-zero elsewhere) and random non-symmetric matrices of sizes up
to 50, and matrices singular to working precision (two equal rows, a
dependent row). For each: numpy.linalg.inv(A), inv(A) b and the
infinity-norm condition number norm(A, inf) * norm(inv(A), inf); a singular
case is marked by the word "singular" in place of the three.

Run once from the repository root:
    /usr/bin/python3 tools/cycles/normal_matrix_inversion_reference.py \\
        > refinement/cycles/tests/data/normal_matrix_inversion.txt
"""
import os
import sys

import numpy as np

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from fixture_header import header  # noqa: E402

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from normal_equations_reference import print_solution, print_system  # noqa: E402


def f32(m):
    return np.asarray(m, dtype=np.float64).astype(np.float32).astype(np.float64)


def cases(rng):
    yield "one", f32([[-3.5e-5]]), f32([2.0])
    yield "diagonal", f32(np.diag([4.0, -0.25, 1.0e3, 2.0e-4])), f32([1.0, 2.0, -3.0, 4.0])
    for n in (3, 8, 20):
        a = rng.standard_normal((n, n)) + n * np.eye(n)
        a *= (10.0 ** rng.uniform(-8, 8, n))[:, None]
        yield "row-scaled", f32(a), f32(rng.standard_normal(n))
    for n in (2, 3, 6, 15):
        p = np.roll(np.eye(n), 1, axis=1) * (2.0 + rng.uniform(0, 1, n))[:, None]
        p += 0.01 * rng.standard_normal((n, n)) * (1 - np.eye(n))
        yield "permutation-like", f32(p), f32(rng.standard_normal(n))
    for n in (2, 5, 12, 31, 50):
        yield "general", f32(rng.standard_normal((n, n)) + 0.5 * np.eye(n)), f32(rng.standard_normal(n))
    a = f32(rng.standard_normal((4, 4)))
    a[2] = a[0]
    yield "singular", a, f32(rng.standard_normal(4))
    a = f32(np.zeros((3, 3)))
    a[0] = [1.0, 2.0, 3.0]
    a[1] = [0.0, 1.0, 0.0]
    a[2] = [0.0, 0.0, 0.0]
    yield "singular", a, f32([1.0, 1.0, 1.0])
    yield "singular", f32([[0.0]]), f32([1.0])


def main():
    rng = np.random.default_rng(44242)
    print(header("tools/cycles/normal_matrix_inversion_reference.py", ["python3-numpy"]))
    print("# kind, n, A (n rows), b; then inv(A) (n rows), inv(A) b, cond_inf, or the word singular")
    for kind, a, b in cases(rng):
        n = a.shape[0]
        print(kind, n)
        print_system(a, b)
        if kind == "singular":
            assert np.linalg.matrix_rank(a) < n
            print("singular")
            continue
        print_solution(a, b, np.linalg.inv(a))


if __name__ == "__main__":
    main()
