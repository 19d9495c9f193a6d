#!/usr/bin/python3
"""Test SHELX files of the structure-file reader and their expected readings.

Writes into library/structure_io/tests/data/shelx/ the instruction files
that Debian's python3-cctbx ships in its smtbx regression data (thpp.ins,
sucrose_p1.res), copied as they are, and hostile variants of thpp.ins:
CRLF line ends, instructions in lower case and a REM line naming them,
difference-map peaks and instructions among the atoms and lines after HKLF;
and the fixture shelx_readings.txt, in the layout of cif_readings.txt: per
file the cell with its su, the operators of the group (rotation and
translation in 24ths, modulo 1) and per atom the label (upper case), x, y, z
(su 0), the occupancy and Biso (isotropic atoms, riding ones included) or
the beta coefficients (anisotropic atoms), as cctbx.xray.structure.from_shelx
reads them (u_star times 2 pi^2 for beta). A variant is expected to read as
its base file.

Run with /usr/bin/python3 from the repository root.
"""
import math
import os
import shutil
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), ".."))
from fixture_header import header  # noqa: E402
from readings_file import op_rows, write_readings  # noqa: E402

import cctbx.xray  # noqa: E402

OUT = "library/structure_io/tests/data/shelx"
SCRIPT = "tools/structure_io/make_shelx_fixtures.py"
REAL = [
    "/usr/lib/python3/dist-packages/smtbx/regression/test_data/thpp.ins",
    "/usr/lib/python3/dist-packages/smtbx/regression/test_data/sucrose_p1.res",
]


def zerr(path):
    for ln in open(path):
        w = ln.split()
        if w and w[0].upper() == "ZERR" and len(w) == 8:
            return [float(x) for x in w[2:]]
    return [0.0] * 6


def reading(path):
    xs = cctbx.xray.structure.from_shelx(file=open(path))
    cell = list(xs.unit_cell().parameters())
    atoms = []
    for sc in xs.scatterers():
        row = [sc.label.upper()] + ["%.8g" % v for v in sc.site] + ["0", "0", "0", "%.8g" % sc.occupancy]
        if sc.flags.use_u_aniso():
            row += ["aniso"] + ["%.8g" % (2.0 * math.pi ** 2 * u) for u in sc.u_star]
        else:
            row += ["iso", "%.8g" % (8.0 * math.pi ** 2 * sc.u_iso)]
        atoms.append(" ".join(row))
    return cell, zerr(path), op_rows(xs.space_group()), atoms


def variants(text):
    v = {}
    v["thpp_crlf.ins"] = text.replace("\n", "\r\n")
    low = text
    for w in ("CELL", "ZERR", "LATT", "SYMM", "SFAC", "FVAR"):
        low = low.replace(w + " ", w.lower() + " ", 1)
    v["thpp_lower.ins"] = low.replace("TITL\n", "TITL cell and symmetry of thpp\nREM latt 3 symm x,y,z\n", 1)
    peaks = text.replace("HKLF 4\n", "Q1    1   0.2000  0.3000  0.4000  11.00000  0.05    0.41\n"
                                     "AFIX 0\nSUMP 1 0.01 1 2 1 3\nHKLF 4\n", 1)
    v["thpp_peaks.res"] = peaks.replace("END\n", "END\nC99   1   0.1 0.1 0.1 11.0 0.05\n")
    return v


def main():
    os.makedirs(OUT, exist_ok=True)
    files = []
    for src in REAL:
        dst = os.path.join(OUT, os.path.basename(src))
        shutil.copyfile(src, dst)
        files.append((os.path.basename(src), dst, dst))
    base = os.path.join(OUT, "thpp.ins")
    for name, text in sorted(variants(open(base).read()).items()):
        p = os.path.join(OUT, name)
        with open(p, "w", newline="") as f:
            f.write(text)
        files.append((name, p, base))
    with open(os.path.join(OUT, "..", "shelx_readings.txt"), "w") as f:
        f.write(header(SCRIPT, ["python3-cctbx"]) + "\n")
        for name, _, oracle_file in files:
            cell, csu, ops, atoms = reading(oracle_file)
            write_readings(f, name, 1, cell + csu, ops, atoms)


if __name__ == "__main__":
    main()
