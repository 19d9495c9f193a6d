#!/usr/bin/python3
"""Times cctbx's merge_equivalents beside bench/redux_bench.cpp: the
measured intensities of a file ("h k l I sigma" lines) in a cubic group
merged into their unique reflections.

With --serve it is the benchmark's peer: it prints "ready", then answers
each line "symbol|a b c alpha beta gamma|file" with "seconds groups": the
merge (the file read and the array built beforehand, untimed) as the best
of 3 runs.

Run with /usr/bin/python3 (needs python3-cctbx and python3-numpy).
"""
import sys
import timeit

import numpy as np
from cctbx import crystal, miller
from cctbx.array_family import flex


def timed(symbol, cell, path, repeat):
    data = np.loadtxt(path)
    cs = crystal.symmetry(unit_cell=cell, space_group_symbol=symbol)
    idx = flex.miller_index([tuple(int(x) for x in row[:3]) for row in data])
    ms = miller.set(cs, idx, anomalous_flag=False)
    arr = miller.array(ms, data=flex.double(data[:, 3].copy()), sigmas=flex.double(data[:, 4].copy()))
    arr.set_observation_type_xray_intensity()
    run = lambda: arr.merge_equivalents()
    best = min(timeit.repeat(run, number=1, repeat=repeat))
    return best, run().array().size()


def main():
    if "--serve" not in sys.argv[1:]:
        print(__doc__)
        return
    print("ready", flush=True)
    for line in sys.stdin:
        try:
            symbol, cell, path = line.strip().split("|")
            best, count = timed(symbol, tuple(float(x) for x in cell.split()), path, 3)
        except Exception:  # a request it cannot read gets no time
            best, count = 0.0, 0
        print(f"{best!r} {count}", flush=True)


if __name__ == "__main__":
    main()
