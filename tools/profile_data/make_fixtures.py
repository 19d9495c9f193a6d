#!/usr/bin/python3
"""Expected values of the profile-data readers.

Run with Debian's /usr/bin/python3 (numpy, scipy) and libxy-bin's xyconv on
the PATH, from the top of the repository:

    /usr/bin/python3 tools/profile_data/make_fixtures.py

Writes into refinement/profile_data/tests/data/:
  pbso4_<name>.txt   the free-format round-robin files of examples/pbso4: the
                     abscissa grid as numpy builds it in float32 (bits in hex)
                     and the counts as xyconv reads them (DBWS layout)
  xy_<case>.dat      small X, Y, sigma files
  xy_<case>.txt      what the reader must make of them: the counts, the range,
                     Cnorm and the points, with the splines of the INTER modes
                     evaluated by scipy's CubicSpline(bc_type='natural')
"""
import subprocess

import numpy as np
import scipy
from scipy.interpolate import CubicSpline

F = np.float32
OUT = "refinement/profile_data/tests/data"
XYCONV = subprocess.run(["xyconv", "-v"], capture_output=True, text=True).stdout.split()[-1]
HEAD = (f"# tools/profile_data/make_fixtures.py: numpy {np.__version__}, scipy {scipy.__version__}, "
        f"xyconv (libxy-bin) {XYCONV}")


def hexbits(v):
    return "%08x" % int(np.array([v], dtype=np.float32).view(np.uint32)[0])


def pbso4(name):
    path = f"examples/pbso4/{name}.dat"
    with open(path) as f:
        thmin, step, thmax = (F(t) for t in f.readline().split()[:3])
    n = int(F(F(thmax - thmin) / step) + F(1.5))
    grid = F(thmin) + np.arange(n, dtype=np.float32) * F(step)
    text = subprocess.run(["xyconv", "-t", "dbws", path, "-"], capture_output=True, text=True, check=True).stdout
    rows = [l.split() for l in text.splitlines() if l.strip() and not l.startswith("#")]
    assert len(rows) == n, (len(rows), n)
    with open(f"{OUT}/pbso4_{name}.txt", "w") as f:
        f.write(HEAD + "\n")
        f.write(f"{n} {hexbits(thmin)} {hexbits(step)} {hexbits(thmax)}\n")
        for g, (x, y) in zip(grid, rows):
            assert abs(float(x) - float(g)) < 1e-4
            f.write(f"{hexbits(g)} {float(y):.1f}\n")


def xy_case(name, lines, window=(0.0, 0.0)):
    """Applies the reading rules of the X, Y, sigma layout in float32."""
    with open(f"{OUT}/xy_{name}.dat", "w") as f:
        f.write("\n".join(lines) + "\n")
    fx = fy = F(1.0)
    mode, h, tsamp = 0, F(0.0), F(0.0)
    data = lines[6:]
    if lines[0].startswith("XYDATA"):
        for l in lines[1:6]:
            if l.startswith("INTER"):
                w = l.split()
                fx, fy = F(w[1]), F(w[2])
                fx = fx if fx > 0 else F(1.0)
                fy = fy if fy > 0 else F(1.0)
                mode, h = int(w[3]), F(w[4])
            if l.startswith("TEMP"):
                tsamp = F(l[4:].split()[0])
    else:
        for l in lines[1:6]:
            if "TSAMP" in l:
                tsamp = F(l[l.index("TSAMP") + 5:].split()[0])
    eps = F(1.0e-5)
    X, Y, V = [], [], []
    s = F(0.0)
    cnorm = F(0.0)
    steps, ksteps = F(0.0), 0
    for l in data:
        w = l.split()
        try:
            [float(t) for t in w[:3]]
        except ValueError:
            continue  # the text lines after a heading
        if len(w) < 3:
            continue
        x, y, sg = F(w[0]), F(w[1]), F(w[2])
        if window[0] > 1.0 and x < F(window[0]):
            continue
        if window[1] > 1.0 and x > F(window[1]):
            continue
        if abs(x) < eps and y < eps and sg < eps:
            continue
        v = F(F(fy * sg) * F(fy * sg))
        s = F(s + v)
        if v < eps:
            v = F(1.0)
        if F(fy * y) < eps:
            yy, vv = eps, F(1.0)
        else:
            yy, vv = F(fy * y), v
        X.append(F(fx * x)); Y.append(yy); V.append(vv)
        cnorm = F(cnorm + F(vv / max(yy, F(0.001))))
        if len(X) > 1:
            steps = F(steps + F(X[-1] - X[-2])); ksteps += 1
    n = ksteps + 1
    cnorm = F(cnorm / F(n))
    thmin, thmax = X[0], X[n - 1]
    if s < eps:
        V = list(Y)
        cnorm = F(1.0)
    equal = 1 if mode in (1, 2) else 0
    if mode in (1, 2):
        step = h
        m = int(F(F(thmax - thmin) / h) + F(1.05))
        xs = np.array(X, dtype=np.float64)
        grid = [F(thmin + F(F(i) * h)) for i in range(m)]
        Y = [max(1.0, float(CubicSpline(xs, np.array(Y, dtype=np.float64), bc_type="natural")(float(g)))) for g in grid]
        V = [max(1.0, float(CubicSpline(xs, np.array(V, dtype=np.float64), bc_type="natural")(float(g)))) for g in grid]
        X = grid
        n = m
        thmax = F(thmin + F(F(n - 1) * h))
    else:
        step = F(steps / F(ksteps))
    with open(f"{OUT}/xy_{name}.txt", "w") as f:
        f.write(HEAD + "\n")
        f.write(f"window {window[0]} {window[1]}\n")
        f.write(f"{n} {float(thmin)!r} {float(step)!r} {float(thmax)!r} {float(cnorm)!r} {float(tsamp)!r} {equal}\n")
        for x, y, v in zip(X, Y, V):
            f.write(f"{float(x)!r} {float(y)!r} {float(v)!r}\n")


def main():
    pbso4("neutron")
    pbso4("xray")
    rng = np.random.default_rng(17)
    comments = ["plain X, Y, sigma file", "sample run 17", "TSAMP 295.5 K", "! comment", "wavelength 1.54"]
    pts = [f"{10 + 0.05 * i:.3f} {100 + 40 * np.sin(i / 3):.2f} {np.sqrt(100 + 40 * np.sin(i / 3)):.3f}" for i in range(40)]
    pts[5] = "0.0 0.0 0.0"
    # A point of no counts keeps its place: only a line of three zeros is none.
    pts[9] = f"{10 + 0.05 * 9:.3f} 0.0 1.0"
    xy_case("plain", ["no heading here"] + comments + pts)
    xy_case("window", ["no heading"] + comments + pts, window=(10.5, 11.6))
    # Irregular abscissae to a step of 0.02, intensities that dip below 1.
    x = np.cumsum(rng.uniform(0.015, 0.04, 60)) + 20.0
    yv = 50 * np.exp(-((x - x.mean()) / 0.2) ** 2) + 0.3
    irr = [f"{a:.4f} {b:.4f} {np.sqrt(b):.4f}" for a, b in zip(x, yv)]
    xy_case("inter1", ["XYDATA", "INTER   1.0 1.0 1 0.02", "TEMP 10.5", "a title", "another", "last heading",
                       "! a comment", "text after the heading"] + irr)
    reg = [f"{30 + 0.05 * i:.3f} {200 + 10 * np.cos(i):.3f} {3 + (i % 4):.3f}" for i in range(30)]
    xy_case("inter2", ["XYDATA", "title", "INTER   2.0 0.5 2 0.1", "x", "y", "z"] + reg)
    zero_sigma = [f"{5 + 0.1 * i:.2f} {300 + i:.1f} 0.0" for i in range(20)]
    xy_case("sigma0", ["XYDATA", "INTER   0.0 -3.0 0 0.0", "a", "b", "c", "d"] + zero_sigma)


if __name__ == "__main__":
    main()
