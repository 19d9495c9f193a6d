#!/usr/bin/python3
"""Times gemmi's NeighborSearch beside bench/viewer_bench.cpp: the pairs
within 3.5 angstrom in a P1 supercell of nx x ny x nz conventional cells of
rock salt (8 nx ny nz atoms, a = 5.6402), the search built (populate) and
asked once per atom; the viewer's peer does the same with a CONN rule on
reloading its scene.

With --serve it prints "ready", then answers each line "nx ny nz" with
"seconds pairs": one search timed as the best of 3, and the pairs found
(each atom's neighbours, itself left out). Run alone, it prints the time for
5 x 5 x 10 cells (2000 atoms).

Run with /usr/bin/python3 (needs python3-gemmi).
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../geometry"))
from time_neighbour_search import timed  # noqa: E402


def main():
    if "--serve" in sys.argv[1:]:
        print("ready", flush=True)
        for line in sys.stdin:
            try:
                nx, ny, nz = (int(v) for v in line.split())
                best, pairs = timed(nx, 3, ny, nz)
            except Exception:  # a request it cannot read gets no time
                best, pairs = 0.0, 0
            print(f"{best!r} {pairs}", flush=True)
        return
    best, pairs = timed(5, 5, 5, 10)
    print("2000 atoms %9.1f ms  %d pairs" % (best * 1e3, pairs))


if __name__ == "__main__":
    main()
