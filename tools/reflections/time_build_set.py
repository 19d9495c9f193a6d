#!/usr/bin/python3
"""Times cctbx's miller.build_set for the cases of bench/reflections_bench.cpp:
the unique reflections (Friedel's law) to s = 1 (d_min = 0.5) of F m -3 m
with a = 8.5 and of P 1 21/c 1 with a = 7.3, b = 9.1, c = 11.2, beta = 104.5.
Prints the best of 20 runs per case, in microseconds, and the counts."""
import timeit

from cctbx import crystal, miller

CASES = (("F m -3 m", (8.5, 8.5, 8.5, 90, 90, 90)), ("P 1 21/c 1", (7.3, 9.1, 11.2, 90, 104.5, 90)))

for symbol, cell in CASES:
    cs = crystal.symmetry(unit_cell=cell, space_group_symbol=symbol)
    run = lambda: miller.build_set(cs, anomalous_flag=False, d_min=0.5)
    best = min(timeit.repeat(run, number=1, repeat=20))
    print("%-12s %8.0f us  %d reflections" % (symbol, best * 1e6, run().size()))
