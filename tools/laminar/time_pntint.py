"""The numpy peer of bench/laminar_kernel_bench.cpp: the intensity of a
faulted two-type layer stacking (neutrons, infinite stack) at the same
points as the benchmark, by the batched matrix recursion Psi = (I - T)^-1 F.

    /usr/bin/python3 tools/laminar/time_pntint.py --serve

prints "ready", then answers each request line "<points>" with
"<best seconds of 3> <sum of the intensities>", and each line
"streak <steps>" with the best time and the sum of the streak along the row
(1, 0) from l = -5 to 5 in that many steps, each step's integral by 16-point
Gauss-Legendre (the points batched 10^5 at a time)."""
import sys
import time

import numpy as np

THIRD, TWO_THIRDS = 1.0 / 3.0, 2.0 / 3.0
CELL = (2.46, 2.46, 6.7, 120.0)
LENGTH = 0.6646  # carbon, 10^-12 cm
ATOMS = [(0.0, 0.0, 0.0, 0.5), (THIRD, TWO_THIRDS, 0.0, 0.5)]
ALPHA = np.array([[0.8, 0.2], [0.35, 0.65]])
R = np.array([[[TWO_THIRDS, THIRD, 1.0], [THIRD, TWO_THIRDS, 1.0]], [[0.0, 0.0, 1.02], [THIRD, TWO_THIRDS, 1.0]]])


def points(n):
    i = np.arange(n)
    h = i % 5 - 2
    k = (i // 5) % 5 - 2
    l = -3.0 + 6.0 * (i % 1000) / 1000.0
    return h.astype(float), k.astype(float), l


def intensities(h, k, l):
    a, b, c, gamma = CELL
    g = np.radians(gamma)
    G = np.array([[a * a, a * b * np.cos(g), 0], [a * b * np.cos(g), b * b, 0], [0, 0, c * c]])
    Gs = np.linalg.inv(G)
    H = np.stack([h, k, l], axis=1)
    q2 = np.einsum("ni,ij,nj->n", H, Gs, H)
    F = np.zeros(len(h), dtype=complex)
    for x, y, z, B in ATOMS:
        F += LENGTH * np.exp(-B * q2 / 4.0) * np.exp(2j * np.pi * (h * x + k * y + l * z))
    Fv = np.stack([F, F], axis=1)
    T = np.zeros((len(h), 2, 2), dtype=complex)
    for i in range(2):
        for j in range(2):
            T[:, i, j] = ALPHA[i, j] * 0.999 * np.exp(2j * np.pi * (H @ R[i, j]))
    w, v = np.linalg.eig(ALPHA.T)
    gv = np.real(v[:, np.argmin(abs(w - 1))])
    gv /= gv.sum()
    psi = np.linalg.solve(np.eye(2)[None, :, :] - T, Fv[:, :, None])[:, :, 0]
    return np.sum(gv * (2 * np.real(np.conj(Fv) * psi) - abs(Fv) ** 2), axis=1)


def streak(steps):
    x16, w16 = np.polynomial.legendre.leggauss(16)
    dl = 10.0 / steps
    la = -5.0 + dl * np.arange(steps + 1)
    centre = la + dl / 2
    l = (centre[:, None] + (dl / 2) * x16[None, :]).ravel()
    weights = np.tile((dl / 2) * w16, steps + 1)
    total = 0.0
    for start in range(0, len(l), 100000):
        part = l[start:start + 100000]
        ones = np.ones(len(part))
        total += float(np.sum(weights[start:start + 100000] * intensities(ones, 0 * ones, part)))
    return total


def serve():
    print("ready", flush=True)
    for line in sys.stdin:
        words = line.split()
        if words[0] == "streak":
            def run():
                return streak(int(words[1]))
        else:
            h, k, l = points(int(words[0]))

            def run():
                return float(np.sum(intensities(h, k, l)))
        best = None
        for _ in range(3):
            start = time.perf_counter()
            total = run()
            elapsed = time.perf_counter() - start
            best = elapsed if best is None else min(best, elapsed)
        print(f"{best!r} {total!r}", flush=True)


if __name__ == "__main__" and "--serve" in sys.argv:
    serve()
