"""The PbSO4 example of thermion: the single-crystal neutron F^2 of
tools/qd2k/pbso4_anneal_data.py (cctbx, direct summation, d >= 1 A) as a
plain "h k l F2 sigma" file, and the VDF job that anneals the eleven free
coordinates, periodic over [0, 1), against them with the term C0 and the
schedule of qd2k's annealing example (T_ini 20, anneal 0.9, 120
temperatures, 40 cycles, 3 of them thermalisation, acceptance 0.001).

Writes examples/pbso4_thermion/:
  pbso4.hkl   the observations (sigma = 0.02 F2 + 0.5)
  pbso4.vdf   the job (the random start replaces the atoms' positions)
and programs/thermion/tests/data/pbso4_expected.txt: the known positions
("atom label x y z") and the operators of P n m a.

    /usr/bin/python3 tools/thermion/pbso4_thermion_data.py
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, ".."))
sys.path.insert(0, os.path.join(HERE, "..", "qd2k"))
from fixture_header import header  # noqa: E402
from pbso4_anneal_data import ATOMS, CELL, calculated_f, write_expected  # noqa: E402

SCRIPT = "tools/thermion/pbso4_thermion_data.py"
PACKAGES = ["python3-cctbx"]
ROOT = os.path.join(HERE, "..", "..")
OUT = os.path.join(ROOT, "examples", "pbso4_thermion")
EXPECTED = os.path.join(ROOT, "programs", "thermion", "tests", "data", "pbso4_expected.txt")
SYMBOLS = {"PB": "Pb", "S": "S", "O": "O"}


def job(seed, temps=120):
    lines = [
        header(SCRIPT, PACKAGES, comment="!"),
        "Title  PbSO4: the eleven free coordinates found by simulated annealing",
        "Cell  " + " ".join(f"{v:.4f}" for v in CELL),
        "SpGR  P n m a",
        "!  Label  Species  x  y  z  Biso  Occ",
    ]
    for label, t, x, y, z, b in ATOMS:
        occ = 0.5 if label != "O3" else 1.0
        # A general start for O3: the cell centre is a centre of symmetry, where
        # its coordinates would not be free.
        sx, sy, sz = (0.5, y, 0.5) if label != "O3" else (0.3, 0.1, 0.4)
        lines.append(f"Atom {label:<4} {SYMBOLS[t]:<4} {sx:.5f} {sy:.5f} {sz:.5f} {b:.5f} {occ:.5f}")
    lines += [
        "!",
        "vary xyz " + " ".join(f"{a[0]} 0 1 0.1 1" for a in ATOMS),
        "!",
        "Optimize  F2obs-F2cal  1.0",
        "HKL-OBS  pbso4.hkl",
        "!",
        "SIM_ANN",
        "CostNam  F2obs-F2cal",
        f"TemParM  20.0  0.9  {temps}",
        "Algor_T  0  1  40  3  0.001",
        f"SeedVal  {seed}",
        "InitCon  RAN",
    ]
    return "\n".join(lines) + "\n"


def main():
    os.makedirs(OUT, exist_ok=True)
    f = calculated_f()
    with open(os.path.join(OUT, "pbso4.hkl"), "w") as fh:
        fh.write(header(SCRIPT, PACKAGES, comment="!") + "\n")
        for h, v in zip(f.indices(), f.data()):
            obs = abs(v) ** 2
            fh.write(f"{h[0]:4d}{h[1]:4d}{h[2]:4d}{obs:14.4f}{0.02 * obs + 0.5:14.4f}\n")
    with open(os.path.join(OUT, "pbso4.vdf"), "w") as fh:
        fh.write(job(seed=int(os.environ.get("PBSO4_SEED", "7"))))
    os.makedirs(os.path.dirname(EXPECTED), exist_ok=True)
    write_expected(EXPECTED, SCRIPT, PACKAGES)


if __name__ == "__main__":
    main()
