"""The numpy peer of bench/simugram_bench.cpp: the neutron powder pattern
of a randomly displaced SrTiO3 supercell in P 1, from the atoms the
benchmark sends (its cell lengths, then per atom the element, x y z, Biso
and occupancy): every reflection inside the limiting sphere with Friedel
pairs merged (multiplicity 2), the structure factors as one complex matrix
product, and one pseudo-Voigt peak per reflection with the width law,
Lorentz and multiplicity factor and window of the calculation, summed by
bincount.

    /usr/bin/python3 tools/simugram/time_supercell_pattern.py --serve

prints "ready", then answers each request line "go a b c el x y z biso occ
..." with "<best seconds of 3> <sum of the pattern>"."""
import math
import sys
import time

import numpy as np

LAMBDA = 1.56
U, V, W, X = 0.02, -0.02, 0.12, 0.0015
LS = GS = 4900.0
START, STEP, END = 1.0, 0.05, 140.0
# Bound coherent lengths (10^-12 cm) as the suite's table holds them.
LENGTHS = {"Sr": 0.702, "Ti": -0.3438, "O": 0.5803}


def stl_max():
    """The limit of sin(theta)/lambda of the calculation."""
    return math.sin(math.radians(min(0.5 * (END + 10), 90))) / LAMBDA


def pattern(cell, el, xyz, biso, occ):
    stlmax = stl_max()
    n = [int(2 * stlmax * c) + 1 for c in cell]
    h, k, l = np.meshgrid(*(np.arange(-m, m + 1) for m in n), indexing="ij")
    h, k, l = h.ravel(), k.ravel(), l.ravel()
    half = (h > 0) | ((h == 0) & (k > 0)) | ((h == 0) & (k == 0) & (l > 0))
    s = 0.5 * np.sqrt((h / cell[0]) ** 2 + (k / cell[1]) ** 2 + (l / cell[2]) ** 2)
    keep = half & (s <= stlmax)
    hkl = np.stack([h[keep], k[keep], l[keep]], axis=1).astype(float)
    s = s[keep]
    b = np.array([LENGTHS[e] for e in el]) * occ
    phase = np.exp(2j * np.pi * (hkl @ xyz.T))
    f = (phase * (b[None, :] * np.exp(-np.outer(s * s, biso)))).sum(axis=1)
    f2 = np.abs(f) ** 2
    return profile(cell, s, 2 * f2)


def profile(cell, s, mf2):
    """The pattern of the reflections at sin(theta)/lambda s whose
    multiplicity times |F|^2 is mf2."""
    npts = int((END - START) / STEP + 1.02)
    tth = START + STEP * np.arange(npts)
    kk = LAMBDA * 180.0 / math.pi
    sin_t = s * LAMBDA
    c2 = np.abs(1 - sin_t * sin_t)
    cos_t = np.sqrt(c2)
    tan_t = sin_t / cos_t
    pos = 2 * np.degrees(np.arcsin(sin_t))
    hg = np.sqrt(U * tan_t * tan_t + V * tan_t + W + (kk / GS) ** 2 / c2)
    hl = kk / LS / cos_t + X * tan_t
    H = (hg**5 + 2.69269 * hg**4 * hl + 2.42843 * hg**3 * hl**2 + 4.47163 * hg**2 * hl**3
         + 0.07842 * hg * hl**4 + hl**5) ** 0.2
    q = hl / H
    eta = np.maximum(1.36603 * q - 0.47719 * q * q + 0.11116 * q**3, 1e-6)
    k10 = np.floor(10 * eta + 0.5)
    wide = np.where(k10 <= 2, 25.0, np.where(k10 <= 5, 45.0, np.where(k10 <= 7, 60.0, 90.0)))
    inten = mf2 / (cell[0] * cell[1] * cell[2]) * 0.5 / (cos_t * sin_t * sin_t)
    i1 = np.clip(np.searchsorted(tth, pos - wide * H, side="right") - 1, 0, npts - 1)
    i2 = np.clip(np.searchsorted(tth, pos + wide * H, side="right") - 1, 0, npts - 1)
    count = i2 - i1 + 1
    ref = np.repeat(np.arange(len(s)), count)
    first = np.repeat(np.cumsum(count) - count, count)
    idx = i1[ref] + np.arange(count.sum()) - first
    x = (tth[idx] - pos[ref]) / H[ref]
    g = 2 * math.sqrt(math.log(2) / math.pi) * np.exp(-4 * math.log(2) * x * x)
    lo = 2 / math.pi / (1 + 4 * x * x)
    y = inten[ref] * ((1 - eta[ref]) * g + eta[ref] * lo) / H[ref]
    return np.bincount(idx, weights=y, minlength=npts)


def parse(line):
    """The cell lengths, elements, coordinates, Biso and occupancies of a
    request line."""
    w = line.split()[1:]
    cell = [float(v) for v in w[:3]]
    atoms = [w[i:i + 6] for i in range(3, len(w), 6)]
    el = [a[0] for a in atoms]
    xyz = np.array([[float(v) for v in a[1:4]] for a in atoms])
    biso = np.array([float(a[4]) for a in atoms])
    occ = np.array([float(a[5]) for a in atoms])
    return cell, el, xyz, biso, occ


def serve(calculate=pattern):
    """Answers each request line with the best of 3 times of calculate on
    its atoms and the sum of the pattern."""
    print("ready", flush=True)
    for line in sys.stdin:
        job = parse(line)
        best, total = None, 0.0
        for _ in range(3):
            start = time.perf_counter()
            total = float(np.sum(calculate(*job)))
            elapsed = time.perf_counter() - start
            best = elapsed if best is None else min(best, elapsed)
        print(f"{best!r} {total!r}", flush=True)


if __name__ == "__main__" and "--serve" in sys.argv:
    serve()
