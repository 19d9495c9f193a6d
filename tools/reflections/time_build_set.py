#!/usr/bin/python3
"""Times cctbx's miller.build_set beside bench/reflections_bench.cpp: the
unique reflections (Friedel's law, anomalous_flag False) of a group and a
cell to sin(theta)/lambda = s_max (d_min = 1 / (2 s_max)).

Run alone, it prints the best of 20 runs of the cases below, in
microseconds, with the counts. With --serve it is the benchmark's peer: it
prints "ready", then answers each line "symbol|a b c alpha beta gamma|s_max"
with "seconds count": one run timed as the best of 3.

Run with /usr/bin/python3 (needs python3-cctbx).
"""
import sys
import timeit

from cctbx import crystal, miller

CASES = (("F m -3 m", (8.5, 8.5, 8.5, 90, 90, 90), 1.0),
         ("F m -3 m", (8.5, 8.5, 8.5, 90, 90, 90), 1.5),
         ("P m -3 m", (20, 20, 20, 90, 90, 90), 1.0),
         ("P 1 21/c 1", (7.3, 9.1, 11.2, 90, 104.5, 90), 1.0))


def timed(symbol, cell, s_max, repeat):
    cs = crystal.symmetry(unit_cell=cell, space_group_symbol=symbol)
    run = lambda: miller.build_set(cs, anomalous_flag=False, d_min=0.5 / s_max)
    best = min(timeit.repeat(run, number=1, repeat=repeat))
    return best, run().size()


def main():
    if "--serve" in sys.argv[1:]:
        print("ready", flush=True)
        for line in sys.stdin:
            try:
                symbol, cell, s_max = line.strip().split("|")
                best, count = timed(symbol, tuple(float(x) for x in cell.split()), float(s_max), 3)
            except Exception:  # a request it cannot read gets no time
                best, count = 0.0, 0
            print(f"{best!r} {count}", flush=True)
        return
    for symbol, cell, s_max in CASES:
        best, count = timed(symbol, cell, s_max, 20)
        print("%-12s a=%-5g s<=%-4g %9.0f us  %d reflections" % (symbol, cell[0], s_max, best * 1e6, count))


if __name__ == "__main__":
    main()
