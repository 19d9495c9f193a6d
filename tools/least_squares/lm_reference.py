"""Double-precision MINPACK runs (scipy.optimize.leastsq: lmder with the
analytic Jacobian, lmdif with forward differences) on the NIST StRD problems
Misra1a, Thurber and MGH09 from both starts at two tolerances, for the
least-squares module's tests. Residuals and derivatives are computed with
scalar libm operations in the order the C++ test uses.

One line per run: problem start tol kind info nfev njev ipvt(1..n) x(1..n);
then the same runs through least_squares(method='lm', x_scale='jac'), which
drives the same MINPACK routines (gtol must exceed the machine epsilon
there: 2.3e-16): "least_squares problem start tol kind status x(1..n)"."""
import math
import os
import sys

import numpy as np
from scipy.optimize import least_squares, leastsq

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from fixture_header import header  # noqa: E402

DATA = "/work/shared/data/nist-strd"


def read(name):
    starts, xs, ys = {}, [], []
    for ln in open(os.path.join(DATA, name + ".txt")):
        if ln.startswith("# start"):
            k, v = ln[2:].split(":")
            starts[int(k[5:])] = [float(t) for t in v.split()]
        elif not ln.startswith("#") and ln.strip():
            y, x = ln.split()
            ys.append(float(y))
            xs.append(float(x))
    return starts, xs, ys


def misra1a(b, x, y):
    return [y[i] - b[0] * (1.0 - math.exp(-b[1] * x[i])) for i in range(len(x))]


def misra1a_jac(b, x, y):
    rows = []
    for xi in x:
        e = math.exp(-b[1] * xi)
        rows.append([-(1.0 - e), -(b[0] * xi * e)])
    return rows


def thurber_parts(b, xi):
    x2 = xi * xi
    x3 = x2 * xi
    num = b[0] + b[1] * xi + b[2] * x2 + b[3] * x3
    den = 1.0 + b[4] * xi + b[5] * x2 + b[6] * x3
    return x2, x3, num, den


def thurber(b, x, y):
    out = []
    for i, xi in enumerate(x):
        _, _, num, den = thurber_parts(b, xi)
        out.append(y[i] - num / den)
    return out


def thurber_jac(b, x, y):
    rows = []
    for xi in x:
        x2, x3, num, den = thurber_parts(b, xi)
        f = num / den
        rows.append([-1.0 / den, -xi / den, -x2 / den, -x3 / den, f * xi / den, f * x2 / den, f * x3 / den])
    return rows


def mgh09(b, x, y):
    out = []
    for i, xi in enumerate(x):
        num = xi * xi + xi * b[1]
        den = xi * xi + xi * b[2] + b[3]
        out.append(y[i] - b[0] * num / den)
    return out


def mgh09_jac(b, x, y):
    rows = []
    for xi in x:
        num = xi * xi + xi * b[1]
        den = xi * xi + xi * b[2] + b[3]
        f = b[0] * num / den
        rows.append([-(num / den), -(b[0] * xi / den), f * xi / den, f / den])
    return rows


def damped_sd(name, f, jac, diagonal):
    """Deviations at the certified point from the normalised curvature with
    the given diagonal (1.00001 for lmder-based fits, 1.0001 for lmdif-based
    ones), times the residual standard deviation."""
    b, xs, ys = None, *read(name)[1:]
    for ln in open(os.path.join(DATA, name + ".txt")):
        if ln.startswith("# certified:"):
            toks = ln.split(":")[1].replace(";", " ").split()
            b = [float(toks[i + 1]) for i in range(0, len(toks), 4)]
    j = np.array(jac(b, xs, ys))
    c = j.T @ j
    d = np.sqrt(np.diag(c))
    nm = c / np.outer(d, d)
    np.fill_diagonal(nm, diagonal)
    r = np.array(f(b, xs, ys))
    s = math.sqrt(float(r @ r) / (len(xs) - len(b)))
    return np.sqrt(np.diag(np.linalg.inv(nm))) / d * s


PROBLEMS = [("misra1a", misra1a, misra1a_jac), ("thurber", thurber, thurber_jac), ("mgh09", mgh09, mgh09_jac)]


def main():
    print(header("tools/least_squares/lm_reference.py", ["python3-scipy", "python3-numpy"]))
    print("# problem start tol kind info nfev njev ipvt... x...")
    for name, f, jac in PROBLEMS:
        starts, xs, ys = read(name)
        for s in (1, 2):
            b0 = np.array(starts[s])
            n = len(b0)
            for tol in (1e-5, 1e-10):
                for kind in ("lmder", "lmdif"):
                    fun = lambda b: np.array(f(b, xs, ys))  # noqa: E731
                    if kind == "lmder":
                        dfun = lambda b: np.array(jac(b, xs, ys))  # noqa: E731
                        r = leastsq(fun, b0, Dfun=dfun, full_output=True, ftol=tol, xtol=tol, gtol=0.0,
                                    maxfev=1000, factor=100.0)
                    else:
                        r = leastsq(fun, b0, full_output=True, ftol=tol, xtol=tol, gtol=0.0, maxfev=2000,
                                    epsfcn=0.0, factor=100.0)
                    x, _, info, _, ier = r
                    njev = info.get("njev", 0)
                    cols = [name, str(s), repr(tol), kind, str(ier), str(info["nfev"]), str(njev)]
                    cols += [str(int(p)) for p in info["ipvt"]]
                    cols += [repr(float(v)) for v in x]
                    assert len(info["ipvt"]) == n
                    print(" ".join(cols))
    for name, f, jac in PROBLEMS:
        starts, xs, ys = read(name)
        for s in (1, 2):
            for tol in (1e-5, 1e-10):
                for kind in ("lmder", "lmdif"):
                    fun = lambda b: np.array(f(b, xs, ys))  # noqa: E731
                    extra = {"jac": lambda b: np.array(jac(b, xs, ys))} if kind == "lmder" else {}
                    r = least_squares(fun, np.array(starts[s]), method="lm", x_scale="jac", ftol=tol, xtol=tol,
                                      gtol=2.3e-16, max_nfev=1000 if kind == "lmder" else 2000, **extra)
                    cols = ["least_squares", name, str(s), repr(tol), kind, str(r.status)]
                    print(" ".join(cols + [repr(float(v)) for v in r.x]))
    for name, f, jac in PROBLEMS[:2]:
        for kind, diagonal in (("lmder", 1.00001), ("lmdif", 1.0001)):
            sd = damped_sd(name, f, jac, diagonal)
            print(" ".join(["damped_sd", kind, name] + [repr(float(v)) for v in sd]))


main()
