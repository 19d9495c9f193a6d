#!/usr/bin/python3
"""Writes library/cell/tests/cell_fixture.hpp: metrics of random cells from
cctbx's uctbx, the reference for the cell builder.

Each cell carries its parameters (rounded to float) and, from
cctbx.uctbx.unit_cell: the direct and reciprocal metric tensors, the
reciprocal parameters, the volume and the orthogonalisation matrix with x
along a and y in the ab-plane (frame A), all rows first.

Run once from the repository root with Debian's python3-cctbx:
    /usr/bin/python3 tools/cell/make_cell_fixture.py
"""
import random
import os
import sys
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from fixture_header import header  # noqa: E402

import numpy as np
from cctbx import uctbx

OUT = "library/cell/tests/cell_fixture.hpp"
COUNT = 16


def f32(x):
    return float(np.float32(x))


def random_cell(rng):
    while True:
        lengths = [f32(rng.uniform(2.0, 40.0)) for _ in range(3)]
        angles = [f32(rng.uniform(55.0, 125.0)) for _ in range(3)]
        al, be, ga = angles
        if al + be + ga < 355.0 and al < be + ga - 5 and be < al + ga - 5 and ga < al + be - 5:
            return lengths, angles


def sym(m6):
    aa, bb, cc, ab, ac, bc = m6
    return [[aa, ab, ac], [ab, bb, bc], [ac, bc, cc]]


def mat(m9):
    return [list(m9[0:3]), list(m9[3:6]), list(m9[6:9])]


def row3(v):
    return "{" + ", ".join(repr(float(x)) for x in v) + "}"


def mat3(m):
    return "{{" + ", ".join(row3(r) for r in m) + "}}"


def main():
    rng = random.Random(20240611)
    # A cubic, a hexagonal and a monoclinic cell first, then triclinic ones.
    cells = [([5.0, 5.0, 5.0], [90.0, 90.0, 90.0]),
             ([f32(3.2094), f32(3.2094), f32(5.2103)], [90.0, 90.0, 120.0]),
             ([f32(8.123), f32(5.432), f32(10.987)], [90.0, f32(103.75), 90.0])]
    while len(cells) < COUNT:
        cells.append(random_cell(rng))
    lines = [
        header("tools/cell/make_cell_fixture.py", ['python3-cctbx'], comment="//"),
        "#pragma once",
        "#include <array>",
        "",
        "namespace cell_fixture {",
        "",
        "struct Reference_Cell {",
        "  std::array<float, 3> lengths, angles;",
        "  std::array<std::array<double, 3>, 3> gd, gr, orth_a;",
        "  std::array<double, 3> rec_lengths, rec_angles;",
        "  double volume;",
        "};",
        "",
        f"inline constexpr std::array<Reference_Cell, {len(cells)}> Cells = {{{{",
    ]
    for lengths, angles in cells:
        u = uctbx.unit_cell(tuple(lengths) + tuple(angles))
        rp = u.reciprocal_parameters()
        lines.append("    {" + row3(lengths) + ", " + row3(angles) + ",")
        lines.append("     " + mat3(sym(u.metrical_matrix())) + ",")
        lines.append("     " + mat3(sym(u.reciprocal_metrical_matrix())) + ",")
        lines.append("     " + mat3(mat(u.orthogonalization_matrix())) + ",")
        lines.append("     " + row3(rp[0:3]) + ", " + row3(rp[3:6]) + ", " + repr(float(u.volume())) + "},")
    lines += ["}};", "", "}  // namespace cell_fixture", ""]
    with open(OUT, "w") as f:
        f.write("\n".join(lines))


if __name__ == "__main__":
    main()
