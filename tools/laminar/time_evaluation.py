"""The numpy peer of bench/laminar_refine_bench.cpp: one pattern of the
numpy twin of faulted wurtzite ZnS that tools/laminar/make_refine_fixture.py
fits (fault 0.1, 20 to 60 degrees in steps of 0.05, the steps of each row
integrated along l, then the point-by-point pseudo-Voigt), the twin's share
of one trial evaluation of a refinement.

    /usr/bin/python3 tools/laminar/time_evaluation.py --serve

prints "ready", then answers each request line "go" with "<best seconds of
3> <sum of the pattern>"."""
import os
import sys
import time

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_refine_fixture as twin  # noqa: E402


def pattern():
    return twin.model([0.1, 1.0, 0.02, 0.01])


def serve():
    print("ready", flush=True)
    for _ in sys.stdin:
        best, total = None, 0.0
        for _ in range(3):
            start = time.perf_counter()
            total = float(np.sum(pattern()))
            elapsed = time.perf_counter() - start
            best = elapsed if best is None else min(best, elapsed)
        print(f"{best!r} {total!r}", flush=True)


if __name__ == "__main__" and "--serve" in sys.argv:
    serve()
