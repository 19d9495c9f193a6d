#!/usr/bin/python3
"""Times the peer of bench/wavefind_bench.cpp: a numpy search of the same
grid of k-vectors over the same satellites as Wavefind's grid phase (every
satellite within its sigma of some |H - k|, R the sum of the closest
relative differences), vectorised over blocks of k-vectors.

With --serve it prints "ready", then answers each line
"grid <file.sat>" with its time in seconds (0 for any other
line). Run with /usr/bin/python3 (python3-numpy).
"""
import math
import sys
import timeit

import numpy as np


def read_sat(path):
    cell, dstar, tol, lam, div, rng = None, [], 0.3, 1.0, (200, 200, 200), (0, 1, 0, 1, 0, 1)
    lines = open(path).read().splitlines()
    i = 0
    while i < len(lines):
        w = lines[i].upper().split()
        if w and w[0] == "CELL":
            cell = [float(x) for x in w[1:7]]
        elif w and w[0] == "CWTOL":
            lam, tol = float(w[1]), float(w[2])
        elif w and w[0] == "K_DIV":
            div = tuple(int(x) for x in w[1:4])
        elif w and w[0] == "K_RANGE":
            rng = tuple(float(x) for x in w[1:7])
        elif w and w[0] == "D*_LIST":
            n = int(w[1])
            dstar = [float(lines[i + 1 + j].split()[0]) for j in range(n)]
            i += n
        i += 1
    d = np.array(sorted(dstar))
    sigma = np.sqrt(4 - (lam * d) ** 2) * tol * math.pi / 360 / lam
    return cell, d, sigma, div, rng


def metric(cell):
    a, b, c = cell[:3]
    al, be, ga = np.radians(cell[3:])
    g = np.array([[a * a, a * b * np.cos(ga), a * c * np.cos(be)], [a * b * np.cos(ga), b * b, b * c * np.cos(al)],
                  [a * c * np.cos(be), b * c * np.cos(al), c * c]])
    return np.linalg.inv(g)


def searcher(path):
    cell, d, sigma, div, rng = read_sat(path)
    gs = metric(cell)
    q = d[-1]
    m = [int(q * cell[i]) + 2 for i in range(3)]
    h = np.array([(x, y, z) for x in range(-m[0], m[0] + 1) for y in range(-m[1], m[1] + 1)
                  for z in range(-m[2], m[2] + 1)], float)
    axes = [np.linspace(rng[2 * i], rng[2 * i + 1], div[i] + 1) for i in range(3)]
    ks = np.stack(np.meshgrid(*axes, indexing="ij"), -1).reshape(-1, 3)

    def run():
        best = 30.0
        for start in range(0, len(ks), 4096):
            k = ks[start:start + 4096]
            x = h[None, :, :] - k[:, None, :]
            dc = np.sort(np.sqrt(np.einsum("kpi,ij,kpj->kp", x, gs, x)), axis=1)
            # The closest calculated value of each satellite, row by row: the
            # rows are put one after the other on one axis by an offset.
            rows = len(k)
            span = dc[:, -1].max() + d[-1] + 1.0
            flat = (dc + span * np.arange(rows)[:, None]).ravel()
            want = (d[None, :] + span * np.arange(rows)[:, None]).ravel()
            at = np.searchsorted(flat, want)
            lo = np.clip(at - 1, 0, flat.size - 1)
            hi = np.clip(at, 0, flat.size - 1)
            closest = np.minimum(np.abs(flat[lo] - want), np.abs(flat[hi] - want)).reshape(rows, -1)
            ok = (closest <= sigma[None, :]).all(axis=1)
            if ok.any():
                r = 100 * (closest[ok] / d[None, :]).sum(axis=1)
                best = min(best, float(r.min()))
        return best
    return run


def main():
    if "--serve" in sys.argv:
        print("ready", flush=True)
        for line in sys.stdin:
            words = line.split()
            if words[:1] == ["grid"] and len(words) == 2:
                print("%.9f" % min(timeit.repeat(searcher(words[1]), number=1, repeat=1)), flush=True)
            else:
                print("0", flush=True)
    else:
        print("grid", min(timeit.repeat(searcher(sys.argv[1]), number=1, repeat=1)))


if __name__ == "__main__":
    main()
