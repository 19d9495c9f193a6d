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

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_refine_fixture as twin  # noqa: E402
from time_powder_pattern import serve  # noqa: E402


def pattern():
    return twin.model([0.1, 1.0, 0.02, 0.01])


if __name__ == "__main__" and "--serve" in sys.argv:
    serve(pattern)
