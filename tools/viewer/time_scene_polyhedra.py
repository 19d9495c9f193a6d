#!/usr/bin/python3
"""Times, beside bench/viewer_bench.cpp, the coordination polyhedra a user
would make with scipy: a P1 supercell of nx x ny x nz conventional cells of
rock salt (8 nx ny nz atoms, a = 5.6402), a periodic cKDTree of the atoms,
one ball query of 3.5 angstrom per Na and the ConvexHull of the Cl found
(placed beside the Na by the nearest image); the viewer's peer does the same
with CONN Na Cl 0.1 3.5 and POLY Na on reloading its scene.

With --serve it prints "ready", then answers each line "nx ny nz" with
"seconds hulls": the tree and the hulls timed as the best of 3, and the
count of hulls made. Run alone, it prints the time for 5 x 5 x 10 cells
(2000 atoms) and scipy's version.

Run with /usr/bin/python3 (needs python3-scipy; written with scipy 1.10.1).
"""
import sys
import timeit

import numpy as np
import scipy
from scipy.spatial import ConvexHull, cKDTree

A = 5.6402
BASE = (((0, 0, 0), "Na"), ((0, .5, .5), "Na"), ((.5, 0, .5), "Na"), ((.5, .5, 0), "Na"),
        ((.5, .5, .5), "Cl"), ((.5, 0, 0), "Cl"), ((0, .5, 0), "Cl"), ((0, 0, .5), "Cl"))


def rock_salt(nx, ny, nz):
    xyz, na = [], []
    for i in range(nx):
        for j in range(ny):
            for k in range(nz):
                for (x, y, z), el in BASE:
                    xyz.append(((x + i) * A, (y + j) * A, (z + k) * A))
                    na.append(el == "Na")
    return np.array(xyz), np.array(na), np.array([A * nx, A * ny, A * nz])


def timed(nx, ny, nz, repeat):
    xyz, na, box = rock_salt(nx, ny, nz)
    centres = np.flatnonzero(na)
    hulls = [0]

    def run():
        tree = cKDTree(xyz, boxsize=box)
        made = 0
        for c, near in zip(centres, tree.query_ball_point(xyz[centres], 3.5)):
            ends = [j for j in near if not na[j]]
            if len(ends) < 4:
                continue
            d = xyz[ends] - xyz[c]
            d -= box * np.round(d / box)
            ConvexHull(xyz[c] + d)
            made += 1
        hulls[0] = made

    best = min(timeit.repeat(run, number=1, repeat=repeat))
    return best, hulls[0]


def main():
    if "--serve" in sys.argv[1:]:
        print("ready", flush=True)
        for line in sys.stdin:
            try:
                nx, ny, nz = (int(v) for v in line.split())
                best, hulls = timed(nx, ny, nz, 3)
            except Exception:  # a request it cannot read gets no time
                best, hulls = 0.0, 0
            print(f"{best!r} {hulls}", flush=True)
        return
    best, hulls = timed(5, 5, 10, 3)
    print("2000 atoms %9.1f ms  %d hulls (scipy %s)" % (best * 1e3, hulls, scipy.__version__))


if __name__ == "__main__":
    main()
