#!/usr/bin/python3
"""The Python peer of bench/least_squares_bench.cpp: scipy's Levenberg-
Marquardt fits of NIST StRD Thurber from start 1, timed here.

With --serve the script prints "ready" and then answers each request line
"<kind> <data file> <tol>" (kind: least_squares_der, least_squares_dif,
leastsq_der or leastsq_dif) with the seconds of one fit, averaged over as
many fits as run in 0.2 s; "quit" ends it. least_squares uses method 'lm'
with x_scale='jac' (MINPACK's scaling), leastsq MINPACK's lmder and lmdif
directly."""
import sys
import time

import numpy as np
from scipy.optimize import least_squares, leastsq


def read(path):
    start, xs, ys = None, [], []
    for ln in open(path):
        if ln.startswith("# start1:"):
            start = [float(t) for t in ln.split(":")[1].split()]
        elif not ln.startswith("#") and ln.strip():
            y, x = ln.split()
            ys.append(float(y))
            xs.append(float(x))
    return np.array(start), np.array(xs), np.array(ys)


def thurber(x, y):
    def residuals(b):
        num = b[0] + b[1] * x + b[2] * x**2 + b[3] * x**3
        den = 1.0 + b[4] * x + b[5] * x**2 + b[6] * x**3
        return y - num / den

    def jacobian(b):
        num = b[0] + b[1] * x + b[2] * x**2 + b[3] * x**3
        den = 1.0 + b[4] * x + b[5] * x**2 + b[6] * x**3
        f = num / den
        return np.column_stack([-1 / den, -x / den, -x**2 / den, -x**3 / den, f * x / den, f * x**2 / den,
                                f * x**3 / den])
    return residuals, jacobian


def one_fit(kind, b0, res, jac, tol):
    if kind == "least_squares_der":
        least_squares(res, b0, jac=jac, method="lm", x_scale="jac", ftol=tol, xtol=tol, gtol=1e-15)
    elif kind == "least_squares_dif":
        least_squares(res, b0, method="lm", x_scale="jac", ftol=tol, xtol=tol, gtol=1e-15)
    elif kind == "leastsq_der":
        leastsq(res, b0, Dfun=jac, ftol=tol, xtol=tol, gtol=0.0, full_output=True)
    else:
        leastsq(res, b0, ftol=tol, xtol=tol, gtol=0.0, full_output=True)


def timed(kind, path, tol):
    b0, x, y = read(path)
    res, jac = thurber(x, y)
    count, start = 0, time.perf_counter()
    while True:
        one_fit(kind, b0, res, jac, tol)
        count += 1
        elapsed = time.perf_counter() - start
        if elapsed >= 0.2:
            return elapsed / count


def main():
    if "--serve" not in sys.argv:
        print(__doc__)
        return
    print("ready", flush=True)
    for line in sys.stdin:
        words = line.split()
        if not words or words[0] == "quit":
            break
        try:
            print(repr(timed(words[0], words[1], float(words[2]))), flush=True)
        except Exception:  # noqa: BLE001 - the benchmark reads 0 as "no peer"
            print("0", flush=True)


if __name__ == "__main__":
    main()
