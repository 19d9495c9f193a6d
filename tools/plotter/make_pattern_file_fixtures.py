#!/usr/bin/python3
"""Writes pattern files qd2k makes from examples/pbso4 and what a numpy
parse of them gives, for the plotter's pattern loader:

  plotter/files/tests/data/pbso4.sim   the simulated pattern (Dum 1, Job 3)
  plotter/files/tests/data/pbso4.bac   the background file (Ppl 2)
  plotter/files/tests/data/pbso4_xy.bac the difference-plus-background file
                                        (Ppl 4, an XYDATA file)
  plotter/files/tests/data/pbso41.sub  the contribution of phase 1 (Ipr 2)
  plotter/files/tests/data/neu2.calc   the calculated pattern of the second
                                        file of a sequential run (qd2k seq)
  plotter/files/tests/data/<name>.expect  x and y of each, one point a line

qd2k is this suite's own program (the files are its output); numpy is the
oracle of the parse: a free-format file (xmin, step, xmax, then counts) or
an XYDATA file (header lines, then x y sigma).

Run from the repository root after a build:
  /usr/bin/python3 tools/plotter/make_pattern_file_fixtures.py build-release/programs/qd2k/qd2k
"""
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from fixture_header import header  # noqa: E402

import numpy as np  # noqa: E402

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
OUT = os.path.join(ROOT, "plotter", "files", "tests", "data")
SCRIPT = "tools/plotter/make_pattern_file_fixtures.py"


def run_qd2k(qd2k, pcr, out_name, target, args=("pbso4", "neutron.dat"), data_names=("neutron.dat",)):
    with tempfile.TemporaryDirectory() as d:
        for name in data_names:
            shutil.copy(os.path.join(ROOT, "examples", "pbso4", "neutron.dat"), os.path.join(d, name))
        with open(os.path.join(d, "pbso4.pcr"), "w") as f:
            f.write(pcr)
        with open(os.path.join(d, "in.txt"), "w") as f:
            f.write("")
        with open(os.path.join(d, "in.txt")) as keyboard:
            subprocess.run([qd2k, *args], cwd=d, stdin=keyboard, capture_output=True, check=True)
        shutil.copy(os.path.join(d, out_name), os.path.join(OUT, target))


def parse_free(path):
    with open(path) as f:
        lines = [ln for ln in f.read().splitlines() if not ln.startswith("!")]
    xmin, step, xmax = (float(v) for v in lines[0].split()[:3])
    n = int(round((xmax - xmin) / step)) + 1
    values = []
    for ln in lines[1:]:
        values.extend(float(v) for v in ln.split())
    x = (np.float32(xmin) + np.float32(step) * np.arange(n, dtype=np.float32)).astype(np.float64)
    return x, np.array(values[:n])


def parse_xydata(path):
    rows = []
    with open(path) as f:
        for ln in f.read().splitlines():
            parts = ln.split()
            try:
                rows.append([float(v) for v in parts[:2]])
            except (ValueError, IndexError):
                continue
            if len(parts) < 2:
                rows.pop()
    a = np.array(rows)
    return a[:, 0], a[:, 1]


def write_expect(name, x, y):
    with open(os.path.join(OUT, name + ".expect"), "w") as f:
        f.write(header(SCRIPT, ["python3-numpy"]) + "\n")
        f.write(f"# {name} as numpy parses it: x y a line\n")
        for a, b in zip(x, y):
            f.write(f"{a:.6f} {b:.6f}\n")


def main():
    qd2k = os.path.abspath(sys.argv[1])
    with open(os.path.join(ROOT, "examples", "pbso4", "pbso4.pcr")) as f:
        pcr = f.read()
    sim = pcr.replace("\n   1   0   0   0   0   0   0\n", "\n   1   1   0   0   0   0   0\n", 1)
    sim = sim.replace("\n   1   5   0   0", "\n   3   5   0   0", 1)
    run_qd2k(qd2k, sim, "pbso4.sim", "pbso4.sim")
    bac = pcr.replace("\n   0   0   1   0   0   0   3", "\n   0   2   1   0   0   0   3", 1)
    run_qd2k(qd2k, bac, "pbso4.bac", "pbso4.bac")
    xy = pcr.replace("\n   0   0   1   0   0   0   3", "\n   0   4   1   0   0   0   3", 1)
    run_qd2k(qd2k, xy, "pbso4.bac", "pbso4_xy.bac")
    sub = pcr.replace("\n   0   0   1   0   0   0   3", "\n   2   0   1   0   0   0   3", 1)
    run_qd2k(qd2k, sub, "pbso41.sub", "pbso41.sub")
    run_qd2k(qd2k, pcr, "neu2.calc", "neu2.calc", args=("seq", "pbso4", "neu", "1", "2", "n", "n", "n", "n", "y"),
             data_names=("neu1.dat", "neu2.dat"))
    write_expect("pbso4.sim", *parse_free(os.path.join(OUT, "pbso4.sim")))
    write_expect("pbso41.sub", *parse_free(os.path.join(OUT, "pbso41.sub")))
    write_expect("neu2.calc", *parse_free(os.path.join(OUT, "neu2.calc")))
    write_expect("pbso4.bac", *parse_free(os.path.join(OUT, "pbso4.bac")))
    write_expect("pbso4_xy.bac", *parse_xydata(os.path.join(OUT, "pbso4_xy.bac")))


if __name__ == "__main__":
    main()
