"""The numpy peer of bench/laminar_powder_bench.cpp: the broadened powder
pattern of faulted wurtzite ZnS (programs/laminar/tests/zns_model.hpp,
fault probability 0.2, X-rays, 10 to 100 degrees in steps of 0.02) by the
batched matrix recursion: every reciprocal row inside the limiting sphere,
each theta step integrated along l by 16-point Gauss-Legendre, times the
Lorentz-polarisation factor at the step's middle, then convolved with the
angle-dependent pseudo-Voigt of the benchmark's u, v, w, x, Dg, Dl.

    /usr/bin/python3 tools/laminar/time_powder_pattern.py --serve

prints "ready", then answers each request line "go" (or "go <step>", the
step in degrees of 2theta, 0.02 when none is given) with "<best seconds of
3> <sum of the broadened pattern>". With --whole <step> <file> it makes the
pattern once, as a whole process, and writes it to <file>, a value a line."""
import math
import os
import sys
import time

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_broadening_fixtures import tch, widths  # noqa: E402

LAM = 1.5406
CELL = (3.811, 3.811, 3.117, 120.0)
P = 0.2
PV = (0.01, -0.005, 0.005, 0.01, 2000.0, 3000.0)
ZN = [14.0743, 3.2655, 7.0318, 0.2333, 5.1652, 10.3163, 2.41, 58.7097, 1.3041]
S = [6.9053, 1.4679, 5.2034, 22.2151, 1.4379, 0.2536, 1.5863, 56.172, 0.8669]
B = 0.5
TTH_MIN, TTH_MAX, STEP = 10.0, 100.0, 0.02


def fx(c, s2):
    return sum(c[2 * i] * np.exp(-c[2 * i + 1] * s2) for i in range(4)) + c[8]


def metric():
    a, b, c, gamma = CELL
    g = math.radians(gamma)
    G = np.array([[a * a, a * b * math.cos(g), 0], [a * b * math.cos(g), b * b, 0], [0, 0, c * c]])
    return np.linalg.inv(G)


def pattern(STEP=STEP):
    Gs = metric()
    th_min, th_max, dth = math.radians(TTH_MIN / 2), math.radians(TTH_MAX / 2), math.radians(STEP / 2)
    n_points = int(round((TTH_MAX - TTH_MIN) / STEP)) + 1
    qmax2 = (2 * math.sin(th_max) / LAM) ** 2
    qmin2 = (2 * math.sin(th_min) / LAM) ** 2
    x16, w16 = np.polynomial.legendre.leggauss(16)
    hs, ks, ls, ws, bins, facs = [], [], [], [], [], []
    for h in range(-4, 5):
        for k in range(-4, 5):
            Hv = np.array([h, k, 0.0])
            s0 = Hv @ Gs @ Hv
            if s0 > qmax2:
                continue
            if h == 0 and k == 0:
                th_s = max(th_min, dth)
            else:
                th_0 = math.asin(min(1.0, LAM / 2 * math.sqrt(s0)))
                th_s = th_0 if th_0 >= th_min else math.asin(LAM / 2 * math.sqrt(qmin2))
            n = int(round((th_max - 1e-10 - th_s) / dth + 1))
            if n <= 0:
                continue
            ta = th_s + dth * np.arange(n)
            d = np.minimum(dth, th_max - ta)
            la = np.sqrt(np.maximum(0.0, ((2 * np.sin(ta) / LAM) ** 2 - s0) / Gs[2, 2]))
            lb = np.sqrt(np.maximum(0.0, ((2 * np.sin(ta + d) / LAM) ** 2 - s0) / Gs[2, 2]))
            mid = ta + d / 2
            c2 = np.cos(2 * mid)
            fac = 2 * (1 + c2 * c2) / (np.sin(mid) * np.sin(2 * mid))
            i0 = int((th_s - th_min) / dth)
            nodes = 0.5 * (la + lb)[:, None] + 0.5 * (lb - la)[:, None] * x16[None, :]
            hs.append(np.full(nodes.size, h, float))
            ks.append(np.full(nodes.size, k, float))
            ls.append(nodes.ravel())
            ws.append((0.5 * (lb - la)[:, None] * w16[None, :]).ravel())
            bins.append(np.repeat(i0 + np.arange(n), 16))
            facs.append(np.repeat(fac, 16))
    h, k, l = np.concatenate(hs), np.concatenate(ks), np.concatenate(ls)
    w, b, f = np.concatenate(ws), np.concatenate(bins), np.concatenate(facs)
    Hm = np.stack([h, k, l], axis=1)
    q2 = np.einsum("ni,ij,nj->n", Hm, Gs, Hm)
    s2 = q2 / 4
    F = (fx(ZN, s2) + fx(S, s2) * np.exp(2j * np.pi * l * 0.77)) * np.exp(-B * s2)
    plus = np.exp(2j * np.pi * (h / 3 + 2 * k / 3 + l))
    minus = np.exp(2j * np.pi * (2 * h / 3 + k / 3 + l))
    T = np.empty((len(h), 2, 2), dtype=complex)
    T[:, 0, 0] = P * 0.999 * plus
    T[:, 0, 1] = (1 - P) * 0.999 * minus
    T[:, 1, 0] = (1 - P) * 0.999 * plus
    T[:, 1, 1] = P * 0.999 * minus
    Fv = np.stack([F, F], axis=1)
    psi = np.linalg.solve(np.eye(2)[None] - T, Fv[:, :, None])[:, :, 0]
    inten = np.sum(0.5 * (2 * np.real(np.conj(Fv) * psi) - abs(Fv) ** 2), axis=1)
    keep = b < n_points
    spectrum = np.bincount(b[keep], weights=(w * inten * f)[keep], minlength=n_points)[:n_points]
    # The pseudo-Voigt of each point's own widths, spread over the pattern.
    H, eta = tch(*widths(TTH_MIN + STEP * np.arange(n_points), LAM, *PV))
    out = np.zeros(n_points)
    idx = np.arange(n_points)
    for start in range(0, n_points, 500):
        j = idx[start:start + 500]
        dx = (idx[None, :] - j[:, None]) * STEP / H[j, None]
        prof = ((1 - eta[j, None]) * 2 * math.sqrt(math.log(2) / math.pi) * np.exp(-4 * math.log(2) * dx * dx)
                + eta[j, None] * (2 / math.pi) / (1 + 4 * dx * dx)) * STEP / H[j, None]
        out += spectrum[j] @ prof
    return out


def serve(compute=None):
    """Answers each request line with the best time of three runs of compute
    (this peer's pattern when none is given) and the sum of its result."""
    print("ready", flush=True)
    for line in sys.stdin:
        words = line.split()
        run = compute or (lambda: pattern(float(words[1])) if len(words) > 1 else pattern())
        best, total = None, 0.0
        for _ in range(3):
            start = time.perf_counter()
            total = float(np.sum(run()))
            elapsed = time.perf_counter() - start
            best = elapsed if best is None else min(best, elapsed)
        print(f"{best!r} {total!r}", flush=True)


if __name__ == "__main__" and sys.argv[1:2] == ["--whole"] and len(sys.argv) == 4:
    np.savetxt(sys.argv[3], pattern(float(sys.argv[2])), fmt="%.6g")
elif __name__ == "__main__" and "--serve" in sys.argv:
    serve()
