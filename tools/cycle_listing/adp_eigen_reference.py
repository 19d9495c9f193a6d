#!/usr/bin/python3
"""Principal axes of anisotropic displacement tensors, for the tests of the
eigen-analysis block of the cycle listing.

For random cells of several systems and random betas (positive definite
ones, and ones with one or two negative principal values), cctbx turns the
betas (beta = 2 pi^2 U*) into the Cartesian tensor (adptbx.u_star_as_u_cart)
and numpy's eigh gives its eigenvalues and eigenvectors. Each line holds the
cell, the betas times 10^4, the eigenvalues in ascending order, and for each
of them the angles of its eigenvector with a, b and c folded into 0..90
degrees (the sign of an eigenvector is free).

Run once from the repository root:
    /usr/bin/python3 tools/cycle_listing/adp_eigen_reference.py \\
        > refinement/cycle_listing/tests/data/adp_eigen.txt
"""
import math
import os
import sys

import numpy as np
from cctbx import adptbx, uctbx

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from fixture_header import header  # noqa: E402

CELLS = [
    (5.0, 5.0, 5.0, 90, 90, 90),
    (8.48, 5.40, 6.96, 90, 90, 90),
    (7.1, 7.1, 9.3, 90, 90, 120),
    (6.2, 7.7, 5.3, 90, 104.5, 90),
    (5.9, 6.8, 7.4, 81.0, 97.5, 110.2),
]


def main():
    rng = np.random.default_rng(1717)
    print(header("tools/cycle_listing/adp_eigen_reference.py", ["python3-cctbx", "python3-numpy"]))
    print("# a b c alpha beta gamma | 1e4 b11 b22 b33 b12 b13 b23 | eigenvalues (A^2, ascending)"
          " | folded angles with a, b, c of each")
    for cell in CELLS:
        uc = uctbx.unit_cell(cell)
        orth = np.array(uc.orthogonalization_matrix()).reshape(3, 3)
        axes = [orth[:, j] / np.linalg.norm(orth[:, j]) for j in range(3)]
        for negatives in (0, 1, 2):
            while True:
                q, _ = np.linalg.qr(rng.normal(size=(3, 3)))
                lam = rng.uniform(0.004, 0.03, size=3)
                lam.sort()
                if np.min(np.diff(lam)) < 0.003:
                    continue
                for k in range(negatives):
                    lam[k] = -lam[k]
                break
            u_cart = q @ np.diag(lam) @ q.T
            u_cart_t = (u_cart[0, 0], u_cart[1, 1], u_cart[2, 2], u_cart[0, 1], u_cart[0, 2], u_cart[1, 2])
            u_star = adptbx.u_cart_as_u_star(uc, u_cart_t)
            betas = [float(np.float32(2 * math.pi**2 * u * 1.0e4)) for u in u_star]
            # The tensor of the rounded betas, as the listing receives them.
            u_back = adptbx.u_star_as_u_cart(uc, [b / 1.0e4 / (2 * math.pi**2) for b in betas])
            m = np.array([[u_back[0], u_back[3], u_back[4]],
                          [u_back[3], u_back[1], u_back[5]],
                          [u_back[4], u_back[5], u_back[2]]])
            w, v = np.linalg.eigh(m)
            angles = []
            for k in range(3):
                for j in range(3):
                    c = min(1.0, abs(float(np.dot(v[:, k], axes[j]))))
                    angles.append(math.degrees(math.acos(c)))
            print(" ".join(f"{x:.6g}" for x in cell), "|", " ".join(f"{b:.9g}" for b in betas), "|",
                  " ".join(f"{x:.8f}" for x in w), "|", " ".join(f"{x:.4f}" for x in angles))


if __name__ == "__main__":
    main()
