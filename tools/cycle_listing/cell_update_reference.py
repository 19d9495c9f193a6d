#!/usr/bin/python3
"""Direct cells and their standard deviations from reciprocal-metric
coefficients, for the cell-update tests.

For a random cell of every crystal system cctbx gives the reciprocal metric
(uctbx.unit_cell.reciprocal_metrical_matrix), turned into the refined
coefficients A..F of 1/d^2 = A h^2 + B k^2 + C l^2 + D kl + E hl + F hk and
rounded to single precision; the coefficients are tied to refined
parameters as the cell codes of the system tie them (one number and
multiplier per slot), with a random covariance of the parameters. cctbx
gives the cell of the rounded coefficients (unit_cell from the inverse
metric), and its standard deviations are propagated to first order through
a central-difference Jacobian of that cctbx cell.

Run once from the repository root:
    /usr/bin/python3 tools/cycle_listing/cell_update_reference.py \\
        > refinement/cycle_listing/tests/data/cell_update.txt
"""
import os
import sys

import numpy as np
from cctbx import uctbx

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from fixture_header import header  # noqa: E402

# name, Laue code, parameter numbers of slots 6-11 (0 fixed), multipliers.
SYSTEMS = [
    ("triclinic", 1, [1, 2, 3, 4, 5, 6], [1, 1, 1, 1, 1, 1]),
    ("monoclinic", 2, [1, 2, 3, 0, 4, 0], [1, 1, 1, 0, 1, 0]),
    ("orthorhombic", 3, [1, 2, 3, 0, 0, 0], [1, 1, 1, 0, 0, 0]),
    ("tetragonal", 4, [1, 1, 2, 0, 0, 0], [1, 1, 1, 0, 0, 0]),
    ("trigonal-rhombohedral", 6, [1, 1, 1, 2, 2, 2], [1, 1, 1, 1, 1, 1]),
    ("hexagonal", 10, [1, 1, 2, 0, 0, 1], [1, 1, 1, 0, 0, 1]),
    ("cubic", 13, [1, 1, 1, 0, 0, 0], [1, 1, 1, 0, 0, 0]),
]


def random_cell(rng, name):
    a, b, c = rng.uniform(3.0, 15.0, 3)
    al, be, ga = rng.uniform(65.0, 115.0, 3)
    if name == "triclinic":
        return (a, b, c, al, be, ga)
    if name == "monoclinic":
        return (a, b, c, 90.0, be, 90.0)
    if name == "orthorhombic":
        return (a, b, c, 90.0, 90.0, 90.0)
    if name == "tetragonal":
        return (a, a, c, 90.0, 90.0, 90.0)
    if name == "trigonal-rhombohedral":
        return (a, a, a, al, al, al)
    if name == "hexagonal":
        return (a, a, c, 90.0, 90.0, 120.0)
    return (a, a, a, 90.0, 90.0, 90.0)


def coefficients(cell):
    g11, g22, g33, g12, g13, g23 = uctbx.unit_cell(cell).reciprocal_metrical_matrix()
    return np.array([g11, g22, g33, 2 * g23, 2 * g13, 2 * g12])


def cell_of(m):
    a, b, c, d, e, f = m
    gr = np.array([[a, f / 2, e / 2], [f / 2, b, d / 2], [e / 2, d / 2, c]])
    g = np.linalg.inv(gr)
    return np.array(uctbx.unit_cell(metrical_matrix=(g[0, 0], g[1, 1], g[2, 2], g[0, 1], g[0, 2], g[1, 2])).parameters())


def main():
    rng = np.random.default_rng(20261219)
    print(header("tools/cycle_listing/cell_update_reference.py", ["python3-cctbx", "python3-numpy"]))
    print("# name laue; numbers; multipliers; coefficients; np, then np rows of the parameter covariance;"
          " cell; sigmas")
    for name, laue, numbers, mults in SYSTEMS:
        for _ in range(3):
            cell = random_cell(rng, name)
            m = coefficients(cell).astype(np.float32).astype(np.float64)
            npar = max(numbers)
            j = rng.standard_normal((npar + 2, npar)) * 1e-5 * m[0]
            rjac = (j.T @ j).astype(np.float32).astype(np.float64)
            # Covariance of the coefficients through their codes.
            cov = np.zeros((6, 6))
            for i in range(6):
                for k in range(6):
                    if numbers[i] and numbers[k]:
                        cov[i, k] = mults[i] * mults[k] * rjac[numbers[i] - 1, numbers[k] - 1]
            ref = cell_of(m)
            jac = np.zeros((6, 6))
            for i in range(6):
                h = 1e-6 * max(abs(m[i]), m[0])
                up, dn = m.copy(), m.copy()
                up[i] += h
                dn[i] -= h
                jac[:, i] = (cell_of(up) - cell_of(dn)) / (2 * h)
            sig = np.sqrt(np.maximum(np.einsum("ij,jk,ik->i", jac, cov, jac), 0.0))
            print(name, laue)
            print(" ".join(str(n) for n in numbers))
            print(" ".join(str(x) for x in mults))
            print(" ".join("%.9e" % x for x in m))
            print(npar)
            for row in rjac:
                print(" ".join("%.9e" % x for x in row))
            print(" ".join("%.9f" % x for x in ref))
            print(" ".join("%.6e" % x for x in sig))


if __name__ == "__main__":
    main()
