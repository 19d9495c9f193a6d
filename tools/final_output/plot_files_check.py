#!/usr/bin/python3
"""Loads the plot file pairs of the PbSO4 neutron run with numpy and checks
them against the column profile file of the same run:

    /usr/bin/python3 tools/final_output/plot_files_check.py build/programs/qd2k/qd2k

qd2k runs on a copy of examples/pbso4 with Prf 3 (the tab-separated column
file: x, Yobs, Ycal, Yobs-Ycal, background, then the reflections), then with
Prf 4, 5 and 6. Every .pl1 must hold one row per point with x, Yobs and Ycal
of the column file (layout 5 truncated to integers), every .pl2 one row per
reflection at the column file's positions (layouts 5 and 6; layout 4 adds
the displacement terms, zero here).
"""
import os
import shutil
import subprocess
import sys
import tempfile

import numpy as np

root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
qd2k = os.path.abspath(sys.argv[1])
flags = "   0   0   1   0   0   0   3   0   0   0   0  !-> Patt#: 1"


def run(work, prf):
    with open(os.path.join(root, "examples/pbso4/pbso4.pcr")) as f:
        pcr = f.read()
    assert flags in pcr
    with open(os.path.join(work, "pbso4.pcr"), "w") as f:
        f.write(pcr.replace(flags, flags.replace("   3   0   0   0   0  !", "   %d   0   0   0   0  !" % prf)))
    subprocess.run([qd2k, "pbso4", "neutron.dat"], cwd=work, check=True, stdout=subprocess.DEVNULL,
                   stdin=subprocess.DEVNULL)


def main():
    work = tempfile.mkdtemp()
    try:
        shutil.copy(os.path.join(root, "examples/pbso4/neutron.dat"), work)
        run(work, 3)
        with open(os.path.join(work, "pbso4.prf")) as f:
            lines = f.read().splitlines()
        head = next(i for i, l in enumerate(lines) if l.startswith(" 2Theta\t"))
        rows = [l.split("\t") for l in lines[head + 1:]]
        points = np.array([[float(v) for v in r[:5]] for r in rows if r[1].strip()])
        refl = np.array([float(r[0]) for r in rows if not r[1].strip()])
        for prf in (4, 5, 6):
            run(work, prf)
            pl1 = np.loadtxt(os.path.join(work, "pbso4.pl1"))
            pl2 = np.loadtxt(os.path.join(work, "pbso4.pl2"), usecols=(0, 1))
            assert pl1.shape[0] == points.shape[0], (prf, pl1.shape)
            assert np.allclose(pl1[:, 0], points[:, 0], atol=1e-4), prf
            if prf == 5:
                assert np.array_equal(pl1[:, 1], np.trunc(pl1[:, 1])), prf
                assert np.all(np.abs(pl1[:, 1:3] - points[:, 1:3]) < 1.0 + 1e-3), prf
            else:
                bad = ~np.isclose(pl1[:, 1:3], points[:, 1:3], rtol=1e-5, atol=6e-3)
                assert not bad.any(), (prf, pl1[bad.any(axis=1)][:3], points[bad.any(axis=1)][:3])
            assert pl2.shape[0] == refl.shape[0], (prf, pl2.shape, refl.shape)
            assert np.allclose(pl2[:, 0], refl, atol=1e-3), prf
            print("Prf %d: %d points, %d reflections as in the column file" % (prf, pl1.shape[0], pl2.shape[0]))
        print("plot files check: passed (numpy %s)" % np.__version__)
    finally:
        shutil.rmtree(work)


main()
