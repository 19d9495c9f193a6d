#!/usr/bin/python3
"""Times gemmi's CIF reader beside bench/structure_io_bench.cpp: the file
read and parsed (gemmi.cif.read) and its first block made a small structure
(make_small_structure_from_block), as the benchmark reads the same file into
a cell, a group and an atom list.

Run alone with a CIF path, it prints the best of 10 reads in milliseconds and
the atom count. With --serve it is the benchmark's peer: it prints "ready",
then answers each line holding a path with "seconds atoms", one read timed
as the best of 3.

Run with /usr/bin/python3 (needs python3-gemmi).
"""
import sys
import timeit

import gemmi


def timed(path, repeat):
    def run():
        return gemmi.make_small_structure_from_block(gemmi.cif.read(path)[0])
    best = min(timeit.repeat(run, number=1, repeat=repeat))
    return best, len(run().sites)


def main():
    if "--serve" in sys.argv[1:]:
        print("ready", flush=True)
        for line in sys.stdin:
            try:
                best, count = timed(line.strip(), 3)
            except Exception:  # a request it cannot read gets no time
                best, count = 0.0, 0
            print(f"{best!r} {count}", flush=True)
        return
    for path in sys.argv[1:]:
        best, count = timed(path, 10)
        print("%s %9.2f ms  %d atoms" % (path, best * 1e3, count))


if __name__ == "__main__":
    main()
