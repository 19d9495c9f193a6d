#!/usr/bin/env python3
"""library/magnetic_structure/tests/data/induced_moments.txt: susceptibility
tensors at special sites constrained by site symmetry (python3-cctbx), and
the moments they induce (numpy).

For each site cctbx's adp_constraints give the subspace of symmetric tensors
(order 11, 22, 33, 12, 13, 23, transforming as R T R^T with the rotations R
of the fractional coordinates) left invariant by the site group. Its map
all_params(independent_params(.)) is a projection onto that subspace; the
file holds it as a 6x6 matrix P (applied to a tensor written as a column),
its rank n (the independent components), an invariant tensor chi_sym = P
chi_in and the moment chi_sym h induced by the field h = B d / |O d|, O
being cctbx's orthogonalisation matrix of the cell (so that h has the
crystal components of a field of Cartesian length B along d).

Each line: symbol | x y z | a b c alpha beta gamma | B | d | chi_in (6) |
n | P (36, by rows) | chi_sym (6) | h (3) | moment (3).
"""
import sys
from pathlib import Path

import numpy as np
from cctbx import crystal

sys.path.insert(0, str(Path(__file__).resolve().parents[1]))
from fixture_header import header  # noqa: E402

OUT = Path(__file__).resolve().parents[2] / "library/magnetic_structure/tests/data/induced_moments.txt"

CHI_IN = (1.3, 0.7, 2.1, 0.21, -0.17, 0.11)
CASES = [
    ("P 6/m m m", (1 / 3, 2 / 3, 0.0), (5.2, 5.2, 7.1, 90, 90, 120), 2.5, (1.0, 0.0, 0.0)),
    ("P 4/m m m", (0.0, 0.0, 0.0), (4.1, 4.1, 6.3, 90, 90, 90), 1.0, (1.0, 1.0, 0.0)),
    ("P 1 2/m 1", (0.0, 0.0, 0.0), (5.0, 6.0, 7.0, 90, 104.5, 90), 3.0, (1.0, 1.0, 1.0)),
    ("C 1 2/c 1", (0.0, 0.3, 0.25), (9.1, 8.2, 5.3, 90, 110.0, 90), 2.0, (0.0, 0.0, 1.0)),
    ("F m -3 m", (0.0, 0.0, 0.0), (8.0, 8.0, 8.0, 90, 90, 90), 5.0, (1.0, 2.0, 3.0)),
    ("R -3 m:R", (0.2, 0.2, 0.2), (6.0, 6.0, 6.0, 80, 80, 80), 1.5, (1.0, 0.0, 0.0)),
    ("P 3", (1 / 3, 2 / 3, 0.1), (6.1, 6.1, 4.2, 90, 90, 120), 2.0, (1.0, 1.0, 1.0)),
    ("P m m m", (0.3, 0.0, 0.0), (3.0, 4.0, 5.0, 90, 90, 90), 1.0, (0.0, 1.0, 1.0)),
    ("P -1", (0.1, 0.2, 0.3), (5.0, 6.0, 7.0, 80, 95, 105), 4.0, (1.0, -1.0, 0.5)),
]


def fmt(values):
    return " ".join(f"{v + 0.0:.9g}" for v in values)


def main():
    lines = [header("tools/magnetic_structure/make_induced_moment_fixture.py", ["python3-cctbx", "python3-numpy"])]
    for symbol, site, cell, field, direction in CASES:
        cs = crystal.symmetry(unit_cell=cell, space_group_symbol=symbol)
        ss = cs.special_position_settings().site_symmetry(site)
        c = ss.adp_constraints()
        proj = np.array([c.all_params(c.independent_params(tuple(np.eye(6)[j]))) for j in range(6)]).T
        chi_sym = proj @ np.array(CHI_IN)
        orth = np.array(cs.unit_cell().orthogonalization_matrix()).reshape(3, 3)
        d = np.array(direction)
        h = field * d / np.linalg.norm(orth @ d)
        tensor = np.array([[chi_sym[0], chi_sym[3], chi_sym[4]],
                           [chi_sym[3], chi_sym[1], chi_sym[5]],
                           [chi_sym[4], chi_sym[5], chi_sym[2]]])
        moment = tensor @ h
        lines.append(" | ".join([symbol, fmt(site), fmt(cell), fmt([field]), fmt(direction), fmt(CHI_IN),
                                 str(c.n_independent_params()), fmt(proj.ravel()), fmt(chi_sym), fmt(h),
                                 fmt(moment)]))
    OUT.write_text("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
