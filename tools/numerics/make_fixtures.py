#!/usr/bin/python3
"""Writes the reference values of the numerics linear-algebra and spline tests.

Inputs are random (fixed seed) and rounded to single precision, so that the
tests read exactly the numbers the oracles were given. The oracles are
LAPACK through numpy.linalg / scipy.linalg (eigenvalues, singular values,
determinants, inverses) and scipy.interpolate.CubicSpline (splines).
Run once from the repository root; the output is committed:

    /usr/bin/python3 tools/numerics/make_fixtures.py

Files (library/numerics/tests/data/), whitespace-separated tokens,
matrices by columns:
  lu.txt     "lu n", n*n a, det, n*n inverse
  eigen.txt  "symm n", n*n a, n eigenvalues (decreasing)
             "herm n", n*n (re im) pairs, n eigenvalues (decreasing)
  svd.txt    "svd m n", m*n a, min(m,n) singular values (decreasing)
  splines.txt "spline kind n s1 sn" (kind natural, clamped or flat), n x, n y,
             "eval k", k points, k values, then n central differences
             (S(x+h/2) - S(x-h/2))/h with h the following step (the last
             step at the last point), all evaluated in double.
"""
import pathlib
import os
import sys
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from fixture_header import header  # noqa: E402

import numpy as np
import scipy.linalg
from scipy.interpolate import CubicSpline

rng = np.random.default_rng(20240611)
out_dir = pathlib.Path(__file__).resolve().parents[2] / "library/numerics/tests/data"


def f32(a):
    return np.asarray(a, dtype=np.float32)


def fmt_in(values):
    return " ".join(f"{float(v):.9g}" for v in np.ravel(values, order="F"))


def fmt_out(values):
    return " ".join(f"{float(v):.17g}" for v in np.ravel(values, order="F"))


def write(name, lines):
    top = header("tools/numerics/make_fixtures.py", ["python3-numpy", "python3-scipy"])
    (out_dir / name).write_text("\n".join([top] + lines) + "\n")


# --- LU: determinants and inverses -------------------------------------------
lines = []
for n in (2, 3, 5, 8, 12):
    a = f32(rng.uniform(-1, 1, (n, n)) + np.eye(n) * 0.5).astype(np.float64)
    lines += [f"lu {n}", fmt_in(a), fmt_out([scipy.linalg.det(a)]), fmt_out(scipy.linalg.inv(a))]
write("lu.txt", lines)

# --- Symmetric and Hermitian eigenvalues --------------------------------------
lines = []
for n in (2, 3, 5, 8, 12):
    b = f32(rng.uniform(-1, 1, (n, n)))
    a = f32(np.tril(b) + np.tril(b, -1).T).astype(np.float64)
    ev = np.linalg.eigvalsh(a)[::-1]
    lines += [f"symm {n}", fmt_in(a), fmt_out(ev)]
for n in (1, 2, 3, 5, 8):
    re = f32(rng.uniform(-1, 1, (n, n)))
    im = f32(rng.uniform(-1, 1, (n, n)))
    re = f32(np.tril(re) + np.tril(re, -1).T)
    im = f32(np.tril(im, -1) - np.tril(im, -1).T)
    h = re.astype(np.float64) + 1j * im.astype(np.float64)
    ev = np.linalg.eigvalsh(h)[::-1]
    pairs = np.stack([h.real.ravel(order="F"), h.imag.ravel(order="F")], axis=1).ravel()
    lines += [f"herm {n}", " ".join(f"{float(v):.9g}" for v in pairs), fmt_out(ev)]
write("eigen.txt", lines)

# --- Singular values ------------------------------------------------------------
lines = []
for m, n in ((3, 3), (6, 4), (4, 6), (8, 8), (12, 7), (1, 5)):
    a = f32(rng.uniform(-1, 1, (m, n))).astype(np.float64)
    sv = scipy.linalg.svd(a, compute_uv=False)
    lines += [f"svd {m} {n}", fmt_in(a), fmt_out(sv)]
# A rank-deficient matrix: third column = first + second.
a = f32(rng.uniform(-1, 1, (5, 3)))
a[:, 2] = a[:, 0] + a[:, 1]
a = a.astype(np.float64)
lines += ["svd 5 3", fmt_in(a), fmt_out(scipy.linalg.svd(a, compute_uv=False))]
write("svd.txt", lines)

# --- Cubic splines --------------------------------------------------------------
lines = []
cases = (("natural", 9), ("clamped", 7), ("flat", 10), ("natural", 2), ("clamped", 3))
for kind, n in cases:
    x = f32(np.sort(rng.uniform(0, 10, n)))
    x = f32(np.unique(x))
    n = len(x)
    y = f32(np.sin(x) + 0.1 * x * x)
    xd, yd = x.astype(np.float64), y.astype(np.float64)
    if kind == "natural":
        s1 = sn = np.float32(9.9e32)
        bc = "natural"
    elif kind == "clamped":
        s1, sn = np.float32(0.75), np.float32(-1.25)
        bc = ((1, float(s1)), (1, float(sn)))
    else:
        s1 = sn = np.float32(0)
        c1 = (yd[1] - yd[0]) / (xd[1] - xd[0])
        cn = (yd[-1] - yd[-2]) / (xd[-1] - xd[-2])
        bc = ((1, c1), (1, cn))
    cs = CubicSpline(xd, yd, bc_type=bc, extrapolate=True)
    xp = f32(np.concatenate([[x[0] - 0.7, x[0], x[-1], x[-1] + 0.4], rng.uniform(x[0], x[-1], 6)]))
    d1 = []
    h = np.float32(0)
    for i in range(n):
        if i + 1 < n:
            h = np.float32(x[i + 1] - x[i])
        lo = float(np.float32(x[i] - h / np.float32(2)))
        hi = float(np.float32(x[i] + h / np.float32(2)))
        d1.append((cs(hi) - cs(lo)) / float(h))
    lines += [f"spline {kind} {n} {float(s1):.9g} {float(sn):.9g}", fmt_in(x), fmt_in(y),
              f"eval {len(xp)}", fmt_in(xp), fmt_out(cs(xp.astype(np.float64))), fmt_out(d1)]
write("splines.txt", lines)
