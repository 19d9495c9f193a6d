#!/usr/bin/python3
"""Reference solutions of normal equations for the cycle tests.

Each case is a symmetric positive definite matrix A = J^T J (J random, its
columns scaled over several decades so that the row equilibration matters)
and a vector b = J^T r, both rounded to single precision as written; the
oracle gives numpy.linalg.inv(A), the shifts inv(A) b and the
infinity-norm condition number norm(A, inf) * norm(inv(A), inf), all in
double precision from the rounded inputs.

Run once from the repository root:
    /usr/bin/python3 tools/cycles/normal_equations_reference.py \\
        > refinement/cycles/tests/data/normal_equations.txt
"""
import numpy as np

CASES = [(2, 0.0), (5, 1.0), (12, 3.0), (30, 2.0)]


def print_system(a, b):
    """The rows of a and the vector b, in single-precision digits."""
    for row in a:
        print(" ".join("%.9e" % v for v in row))
    print(" ".join("%.9e" % v for v in b))


def print_solution(a, b, inv):
    """The rows of inv, inv b and the infinity-norm condition number."""
    for row in inv:
        print(" ".join("%.12e" % v for v in row))
    print(" ".join("%.12e" % v for v in inv @ b))
    print("%.9e" % (np.linalg.norm(a, np.inf) * np.linalg.norm(inv, np.inf)))


def main():
    rng = np.random.default_rng(20261219)
    print("# tools/cycles/normal_equations_reference.py, numpy %s: n, A (n rows), b, inv(A) (n rows), "
          "inv(A) b, cond_inf" % np.__version__)
    for n, decades in CASES:
        j = rng.standard_normal((3 * n + 4, n)) * 10.0 ** rng.uniform(-decades, decades, n)
        r = rng.standard_normal(3 * n + 4)
        a = (j.T @ j).astype(np.float32).astype(np.float64)
        a = (a + a.T) / 2.0
        a = a.astype(np.float32).astype(np.float64)
        b = (j.T @ r).astype(np.float32).astype(np.float64)
        inv = np.linalg.inv(a)
        print(n)
        print_system(a, b)
        print_solution(a, b, inv)


if __name__ == "__main__":
    main()
