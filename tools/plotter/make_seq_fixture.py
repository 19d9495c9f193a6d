#!/usr/bin/python3
"""The values a chart of plotter/graphs/tests/data/pbso4.seq (three runs of
qd2k seq on copies of examples/pbso4/neutron.dat) must hold: numpy parses
each NEW_REFINEMENT block into its quantities (temperature, global chi2,
the first phase's three lines, the refined parameters) and writes, per
block, the value and standard deviation of the quantities the test charts.

    /usr/bin/python3 tools/plotter/make_seq_fixture.py
"""
import os
import sys

import numpy as np

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from fixture_header import header  # noqa: E402

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
DATA = os.path.join(ROOT, "plotter", "graphs", "tests", "data")
QUANTITIES = ["Global Chi**2", "R_Bragg(%)", "Cell_A_ph1_pat1", "Biso_O3_ph1"]


def blocks(lines):
    starts = [i for i, ln in enumerate(lines) if ln[:7].lower() == "new_ref"]
    return [lines[s:e] for s, e in zip(starts, starts[1:] + [len(lines)])]


def quantities(block):
    """Name -> (value, sigma) of one block."""
    nphase = int(block[3].split()[1])
    q = {"Temperature": (float(block[4].split()[2]), 0.0), "Global Chi**2": (float(block[5].split()[1]), 0.0)}
    for line in block[6:6 + 3 * nphase][:3]:
        w = line.split()
        q[w[1].split(":")[0]] = (float(w[2]), float(w[3]))
    for line in block[6 + 3 * nphase:]:
        w = line.split()
        if len(w) == 4:
            q[w[1]] = (float(w[2]), float(w[3]))
    return q


def main():
    with open(os.path.join(DATA, "pbso4.seq")) as f:
        lines = f.read().splitlines()
    table = [quantities(b) for b in blocks(lines)]
    values = np.array([[t[name] for name in QUANTITIES] for t in table])  # block, quantity, (value, sigma)
    with open(os.path.join(DATA, "pbso4_seq_expected.txt"), "w") as out:
        out.write(header("tools/plotter/make_seq_fixture.py", ["python3-numpy"]) + "\n")
        out.write("# block quantity value sigma\n")
        for b in range(values.shape[0]):
            for k, name in enumerate(QUANTITIES):
                out.write(f"{b + 1} {name} {values[b, k, 0]!r} {values[b, k, 1]!r}\n")


if __name__ == "__main__":
    main()
