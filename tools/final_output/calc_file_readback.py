#!/usr/bin/python3
"""numpy's reading of the committed calculated pattern file of a sequential
qd2k run (programs/qd2k/tests/sequential_test.cpp: the PbSO4 neutron data
as pbT001.dat, the calculated pattern file kept).

The file has two comment lines ("!"), the plot range line (first abscissa,
step, last abscissa, "TSAMP" and the temperature), then the intensities
eight to a line. numpy reads the range line and the intensities
(np.fromstring of the rest, whatever the count on the last line); the
fixture gives the range with the number of values, every hundredth value
with its point number, and their sum.

Run once from the repository root:
    /usr/bin/python3 tools/final_output/calc_file_readback.py \\
        > programs/qd2k/tests/data/pbso4_seq_calc_readback.txt
"""
import os
import sys

import numpy as np

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from fixture_header import header  # noqa: E402

CALC = "programs/qd2k/tests/data/pbso4_seq.calc"


def main():
    print(header("tools/final_output/calc_file_readback.py", ["python3-numpy"]))
    with open(CALC) as f:
        lines = f.read().splitlines()
    assert lines[0].startswith("! Calculated Pattern for ") and lines[1].startswith("! TITLE: ")
    x1, step, x2 = np.array(lines[2].split()[:3], dtype=float)
    assert lines[2].split()[3] == "TSAMP"
    y = np.fromstring(" ".join(lines[3:]), sep=" ")
    assert all(len(ln.split()) == 8 for ln in lines[3:-1]) and 1 <= len(lines[-1].split()) <= 8
    assert len(y) == int(round((x2 - x1) / step)) + 1
    print("# range x1 step x2 count | point number value | sum")
    print("range", f"{x1:.6f}", f"{step:.6f}", f"{x2:.6f}", len(y))
    for i in range(0, len(y), 100):
        print("point", i + 1, f"{y[i]:.4f}")
    print("sum", f"{y.sum():.4f}")


if __name__ == "__main__":
    main()
