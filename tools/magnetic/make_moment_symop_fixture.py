#!/usr/bin/env python3
"""Fixture of the moment texts of magnetic operators:
library/magnetic/tests/data/moment_symops.txt.

For every operator of the 1651 magnetic space groups of python3-spglib's
get_magnetic_symmetry_from_database, the pair (rotation R, time inversion
theta), kept once per distinct pair, with the action on an axial vector
det(R) theta R computed by numpy. One line per pair: the nine elements of R
row by row, theta, the nine elements of det(R) theta R.
"""
import sys
from pathlib import Path

import numpy as np
import spglib

sys.path.insert(0, str(Path(__file__).resolve().parents[1]))
from fixture_header import header  # noqa: E402

ROOT = Path(__file__).resolve().parents[2]
OUT = ROOT / "library/magnetic/tests/data/moment_symops.txt"


def main():
    pairs = {}
    groups = 0
    for uni in range(1, 1652):
        sym = spglib.get_magnetic_symmetry_from_database(uni)
        if sym is None:
            continue
        groups += 1
        for r, t in zip(sym["rotations"], sym["time_reversals"]):
            theta = -1 if t else 1
            key = (tuple(int(x) for x in np.asarray(r).ravel()), theta)
            pairs.setdefault(key, None)
    lines = [header("tools/magnetic/make_moment_symop_fixture.py", ["python3-spglib", "python3-numpy"]),
             f"# {groups} groups, {len(pairs)} distinct (R, theta) pairs"]
    for (r, theta) in sorted(pairs):
        m = np.array(r).reshape(3, 3)
        d = int(round(np.linalg.det(m)))
        a = d * theta * m
        lines.append(" ".join(str(x) for x in r) + f" {theta:2d} " + " ".join(str(int(x)) for x in a.ravel()))
    OUT.write_text("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
