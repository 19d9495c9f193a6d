#!/usr/bin/python3
"""Expected backgrounds of every kind on small grids, from numpy and scipy.

    /usr/bin/python3 tools/setup/background_fixtures.py

Writes refinement/setup/tests/data/backgrounds.txt: per case a line
"case NAME NBCKGD SIGN IXUNIT EQUAL_STEP BKPOS", the abscissae ("txv"), the
24 background parameters ("b"), the background-point positions ("pos"), and
the expected background ("bk"), computed in double precision from the
single-precision inputs; the cubic splines by scipy's
CubicSpline(bc_type='natural'). The polynomial with Debye-like terms (NBCKGD 1
given negative) adds them at the wavelength LAMBDA.
"""
import numpy as np
import scipy
from scipy.interpolate import CubicSpline

F = np.float32
OUT = "refinement/setup/tests/data/backgrounds.txt"
# The wavelength of every case (the Debye-like terms need one).
LAMBDA = F(1.54056)


def f32(a):
    return np.array(a, dtype=np.float32).astype(np.float64)


def leading(txv, equal, first, thmin, step):
    n = len(txv)
    if first < thmin:
        return 1
    if equal:
        j0 = int(F(F(F(first) - F(thmin)) / F(step)) + F(1.5))
    else:
        # the largest j with txv(j) < first, within 1..n
        j0 = max(1, int(np.searchsorted(txv, first, side="left")))
    return min(max(j0, 1), n)


def linear(txv, pos, h, equal, thmin, step, thmax):
    pos, h = list(pos), list(h)
    bk = np.zeros(len(txv))
    if pos[-1] <= thmax:
        pos.append(thmax); h.append(h[-1])
    j0 = leading(txv, equal, pos[0], thmin, step)
    bk[:j0] = h[0]
    for j in range(j0 - 1, len(txv)):
        x = txv[j]
        for k in range(1, len(pos)):
            if pos[k] - x > 0:
                dx = pos[k] - pos[k - 1]
                s = (h[k] - h[k - 1]) / dx if abs(dx) > 1e-4 else 0.0
                bk[j] = h[k - 1] + (x - pos[k - 1]) * s
                break
    bk[-1] = bk[-2]
    return bk


def spline(txv, pos, h, equal, thmin, step, thmax):
    pos, h = list(pos), list(h)
    bk = np.zeros(len(txv))
    b = 1
    if pos[0] > thmin:
        b = leading(txv, equal, pos[0], thmin, step)
        bk[:b] = h[0]
    if thmax > pos[-1]:
        pos.append(thmax); h.append(h[-1])
    cs = CubicSpline(pos, h, bc_type="natural")
    bk[b - 1:] = cs(txv[b - 1:])
    return bk


def main():
    rng = np.random.default_rng(5)
    eq = f32(F(10.0) + np.arange(41, dtype=np.float32) * F(0.5))       # 10 .. 30
    var = f32(np.sort(rng.uniform(10.0, 30.0, 41)))
    var[0], var[-1] = 10.0, 30.0
    cases = []
    b = f32(rng.uniform(-2, 2, 24) * np.array([100] + [10] * 23))
    cases.append(("poly0", 0, 1, 0, 1, 20.0, eq, b, []))
    cases.append(("poly1neg", 1, -1, 0, 0, 25.0, var, b, []))
    cases.append(("fourier", 4, -1, 0, 1, 40.0, eq, b, []))
    cases.append(("fourier_tof", 4, -1, 1, 1, 40.0, eq * 100, b, []))
    cases.append(("chebyshev", 5, -1, 0, 0, 40.0, var, b, []))
    pos = f32([12.3, 15.0, 15.00005, 21.7, 27.2])
    hb = f32([300, 250, 260, 180, 150] + [0] * 19)
    cases.append(("linear", 5, 1, 0, 1, 40.0, eq, hb, pos))
    cases.append(("linear_var", 5, 1, 0, 0, 40.0, var, hb, pos))
    pos2 = f32([8.0, 14.0, 19.5, 24.0])
    cases.append(("linear_before", 4, 1, 0, 1, 40.0, eq, hb, pos2))
    pos6 = f32([11.2, 14.0, 17.5, 20.0, 24.3, 28.0])
    h6 = f32([500, 420, 390, 350, 330, 310] + [0] * 18)
    cases.append(("spline", 6, -1, 0, 1, 40.0, eq, h6, pos6))
    cases.append(("spline_var", 6, -1, 0, 0, 40.0, var, h6, pos6))
    pos7 = f32([9.0, 14.0, 17.5, 20.0, 24.3, 30.0])
    cases.append(("spline_before", 6, -1, 0, 1, 40.0, eq, h6, pos7))
    with open(OUT, "w") as f:
        f.write(f"# tools/setup/background_fixtures.py: numpy {np.__version__}, scipy {scipy.__version__}\n")
        for name, nb, sg, ix, equal, bkpos, txv, bb, pos in cases:
            thmin, thmax = txv[0], txv[-1]
            step = float(F(0.5)) if equal else (thmax - thmin) / (len(txv) - 1)
            if ix == 1:
                step = float(F(50.0))
            x = txv
            if name.startswith("poly"):
                g = x / bkpos - 1
                bk = sum(bb[k] * g ** k for k in range(9)) + bb[9] / x + bb[10] / x ** 2 + bb[11] / x ** 3
                if nb == 1 and sg == -1:
                    # The Debye-like terms: amplitudes b[12..17], distances
                    # b[18..23], Q = 4 pi sin(theta) / LAMBDA.
                    q = 4 * np.pi * np.sin(np.radians(x.astype(np.float64) / 2)) / float(LAMBDA)
                    for k in range(6):
                        t = q * bb[18 + k]
                        bk = bk + bb[12 + k] * np.where(np.abs(t) < 1e-4, 1.0, np.sin(t) / np.where(t == 0, 1, t))
            elif name.startswith("fourier"):
                fct = 180.0 / thmax if ix == 1 else 1.0
                bk = bb[0] + sum(bb[n] * np.cos(np.radians(n * fct * x)) for n in range(1, 18))
            elif name == "chebyshev":
                xp = np.clip(2 * (x - (thmax + thmin) / 2) / (thmax - thmin), -1, 1)
                bk = bb[0] + sum(bb[n] * np.cos(n * np.arccos(xp)) for n in range(1, 24))
            elif name.startswith("linear"):
                bk = linear(x, pos, bb[:len(pos)], equal, thmin, step, thmax)
            else:
                bk = spline(x, pos, bb[:len(pos)], equal, thmin, step, thmax)
            f.write(f"case {name} {nb} {sg} {ix} {equal} {bkpos!r}\n")
            f.write("txv " + " ".join(repr(float(v)) for v in x) + "\n")
            f.write("b " + " ".join(repr(float(v)) for v in bb) + "\n")
            f.write("pos " + " ".join(repr(float(v)) for v in pos) + "\n")
            f.write("bk " + " ".join(repr(float(v)) for v in bk) + "\n")


if __name__ == "__main__":
    main()
