#!/usr/bin/python3
"""Pattern files with negative and zero counts, comments, titles after a
keyword and Windows line ends, for library/patterns/tests/data, written by
numpy; with the points expected of them.

- x and y are numpy's; where libxy-bin's xyconv reads the layout (free
  format as dbws, UXD, XYDATA and CSV as text), the script checks that it
  reads the same points and stops otherwise.
- The variance of a count is its magnitude, 1 for a count of 0 (no layout
  here gives deviations).

Files: counts_free.dat (free format, 11 points), counts_8.uxd (_COUNTS,
eight a line, 11 points: a short last line of 3), counts_137.uxd (the same
at 137 points: a last line of 1), counts_theta.uxd (_2THETACOUNTS, 2theta
and a count a line), counts_xydata.dat (XYDATA, "TITLE: my xydata title",
two columns), counts_export.csv (CSV, "Title 1,csv title"),
counts_theta_tab.uxd and counts_theta_comma.uxd (_2THETACOUNTS written by
numpy's savetxt with a tab or a comma between 2theta and count),
counts_tab.uxd (_COUNTS, five a line with tabs between them, savetxt's
rows and a short last line). Each ".expect"
opens with the header line, then "n x_min x_max step" and one
"x y variance" line per point.

    /usr/bin/python3 tools/patterns/make_count_fixtures.py
"""
import os
import subprocess
import sys

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))
from fixture_header import header  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(HERE))
DATA = os.path.join(ROOT, "library", "patterns", "tests", "data")
SCRIPT = "tools/patterns/make_count_fixtures.py"
rng = np.random.default_rng(144)
f32 = np.float32


def write(name, lines):
    with open(os.path.join(DATA, name), "w", newline="\r\n") as f:
        f.write("\n".join(lines) + "\n")


def counts(n):
    """Counts of both signs with a zero among them."""
    y = rng.integers(-999, 9000, n)
    y[n // 3] = 0
    y[1] = -917
    return y


def grid(x0, step, n):
    return np.array([f32(x0) + f32(i) * f32(step) for i in range(n)], dtype=f32)


def variance(y):
    return np.where(y == 0, 1.0, np.abs(y.astype(float)))


def check_xyconv(name, kind, x, y):
    out = subprocess.run(["xyconv", "-t", kind, os.path.join(DATA, name), "-"], capture_output=True,
                         text=True, check=True).stdout
    pts = np.array([[float(v) for v in ln.split()[:2]] for ln in out.splitlines()
                    if ln.strip() and not ln.startswith("#")])
    if pts.shape != (len(x), 2) or not np.allclose(pts[:, 0], x, atol=1e-5) or not np.allclose(pts[:, 1], y):
        sys.exit(f"xyconv reads {name} otherwise: {pts.shape[0]} points")


def expect(name, x, y, step, xylib):
    packages = ["python3-numpy"] + (["libxy-bin"] if xylib else [])
    lines = [header(SCRIPT, packages), f"{len(x)} {float(x[0])!r} {float(x[-1])!r} {step!r}"]
    lines += [f"{float(a)!r} {float(b)!r} {float(c)!r}" for a, b, c in zip(x, y, variance(y))]
    with open(os.path.join(DATA, name + ".expect"), "w", newline="\n") as f:
        f.write("\n".join(lines) + "\n")


def rows(values, per_line, fmt):
    return ["".join(fmt % v for v in values[i:i + per_line]) for i in range(0, len(values), per_line)]


def free_format():
    y = counts(11)
    x = grid(10.0, 0.25, 11)
    write("counts_free.dat", ["   10.00    0.25   12.50  free title"] + rows(y, 8, " %7d"))
    check_xyconv("counts_free.dat", "dbws", x, y)
    expect("counts_free.dat", x, y, 0.25, True)


def uxd(name, n):
    y = counts(n)
    x = grid(10.0, 0.02, n)
    write(name, ["; UXD export", "_FILEVERSION = 1", "_DRIVE = 'COUPLED'", "_STEPSIZE = 0.020000", f"_STEPCOUNT = {n}", "_START = 10.000000",
                 "_COUNTS"] + rows(y, 8, " %8d"))
    check_xyconv(name, "uxd", x, y)
    expect(name, x, y, 0.02, True)


def uxd_theta():
    y = counts(11)
    x = grid(20.0, 0.05, 11)
    write("counts_theta.uxd", ["_FILEVERSION = 1", "_DRIVE = 'COUPLED'", "_STEPSIZE = 0.05", "_STEPCOUNT = 11", "_2THETA = 20.0", "_2THETACOUNTS"]
          + [f"{a:.4f} {b:8d}" for a, b in zip(x, y)])
    check_xyconv("counts_theta.uxd", "uxd", x, y)
    expect("counts_theta.uxd", x, y, 0.05, True)


def xydata():
    y = counts(11)
    x = grid(5.0, 0.1, 11)
    write("counts_xydata.dat", ["XYDATA", "TITLE: my xydata title", "! comment", "! 2theta  Intensity",
                                "! Scattering variable: 2theta", "! x y"]
          + [f"{a:14.4f}{b:14.4f}" for a, b in zip(x, y)])
    check_xyconv("counts_xydata.dat", "text", x, y)
    # The mean increment of the points read.
    step = float(sum(f32(x[i]) - f32(x[i - 1]) for i in range(1, 11)) / f32(10))
    expect("counts_xydata.dat", x, y, step, True)


def csv():
    y = counts(11)
    x = grid(10.0, 0.02, 11)
    write("counts_export.csv", ["[Measurement conditions]", "Title 1,csv title", "Data angle range,10.0000,10.2000",
                                "No. of points,11",
                                "[Scan points]", "Angle,Intensity"]
          + [f"{a:.4f},{b}" for a, b in zip(x, y)])
    check_xyconv("counts_export.csv", "text", x, y)
    expect("counts_export.csv", x, y, 0.0, True)


def uxd_savetxt():
    """UXD blocks whose lines numpy's savetxt writes, separated by tabs or
    commas."""
    head = ["_FILEVERSION = 1", "_DRIVE = 'COUPLED'", "_STEPSIZE = 0.05", "_STEPCOUNT = 13", "_2THETA = 20.0",
            "_2THETACOUNTS"]
    for name, delimiter in (("counts_theta_tab.uxd", "\t"), ("counts_theta_comma.uxd", ",")):
        y = counts(13)
        x = grid(20.0, 0.05, 13)
        with open(os.path.join(DATA, name), "w", newline="\n") as f:
            f.write("\n".join(head) + "\n")
            np.savetxt(f, np.c_[x, y], fmt=["%.4f", "%d"], delimiter=delimiter)
        check_xyconv(name, "uxd", x, y)
        expect(name, x, y, 0.05, True)
    y = counts(17)
    x = grid(10.0, 0.02, 17)
    name = "counts_tab.uxd"
    with open(os.path.join(DATA, name), "w", newline="\n") as f:
        f.write("\n".join(["_FILEVERSION = 1", "_DRIVE = 'COUPLED'", "_STEPSIZE = 0.020000", "_STEPCOUNT = 17",
                           "_START = 10.000000", "_COUNTS"]) + "\n")
        np.savetxt(f, y[:15].reshape(3, 5), fmt="%d", delimiter="\t")
        f.write("\t".join(str(v) for v in y[15:]) + "\n")
    check_xyconv(name, "uxd", x, y)
    expect(name, x, y, 0.02, True)


if __name__ == "__main__":
    free_format()
    uxd("counts_8.uxd", 11)
    uxd("counts_137.uxd", 137)
    uxd_theta()
    xydata()
    csv()
    uxd_savetxt()
