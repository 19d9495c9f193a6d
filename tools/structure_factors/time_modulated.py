#!/usr/bin/python3
"""Times cctbx beside bench/modulated_bench.cpp: the direct structure-factor
sum over the 3 x 3 x 1 supercell of the benchmark's modulated structure
(30 atoms in P 1, cell 6 x 7 x 8 A, one displacive wave each of k =
(1/3, 1/3, 0)), F(h) = F_super(3h, 3k, l) / 9, on the benchmark's
reflections: h + m k for h, k in -8..8, l in 0..8 and m = -1, 0, 1, the
origin left out, the first n of them.

Run alone, it prints the best of 5 runs for 2000 reflections and F of the
first three. With --serve it is the benchmark's peer: it prints "ready",
then answers each line "n" with "seconds": one sum timed as the best of 3.

Run with /usr/bin/python3 (needs python3-cctbx).
"""
import math
import sys
import timeit

from cctbx import adptbx, crystal, miller, xray
from cctbx.array_family import flex
from cctbx.eltbx import xray_scattering

CELL = (6.0, 7.0, 8.0)
K = (1.0 / 3.0, 1.0 / 3.0, 0.0)
L = (3, 3, 1)
ATOMS = 30


def frac(x):
    return x - math.floor(x)


def atom(j):
    """Position, real and imaginary amplitudes (angstrom) and phase of atom j."""
    r = (frac(0.137 * j + 0.05), frac(0.291 * j + 0.11), frac(0.413 * j + 0.07))
    s = ((j % 3) + 1) / 3.0
    return r, (0.05 * s, 0.03 * s, -0.02 * s), (0.01, 0.04, 0.02), frac(0.1 * j)


def reflections(n):
    out = []
    for h in range(-8, 9):
        for k in range(-8, 9):
            for l in range(0, 9):
                for m in (-1, 0, 1):
                    v = (h + m * K[0], k + m * K[1], l + m * K[2])
                    if v != (0.0, 0.0, 0.0):
                        out.append(v)
                    if len(out) == n:
                        return out
    return out


def supercell():
    scatterers = flex.xray_scatterer()
    for j in range(ATOMS):
        r, re, im, phi = atom(j)
        for n1 in range(L[0]):
            for n2 in range(L[1]):
                for n3 in range(L[2]):
                    chi = 2 * math.pi * (K[0] * n1 + K[1] * n2 + K[2] * n3 + phi)
                    pos = [r[c] + (n1, n2, n3)[c] + (re[c] * math.cos(chi) + im[c] * math.sin(chi)) / CELL[c]
                           for c in range(3)]
                    scatterers.append(xray.scatterer(label="O%d" % j, site=tuple(pos[c] / L[c] for c in range(3)),
                                                     u=adptbx.b_as_u(0.5), occupancy=1.0, scattering_type="O"))
    cs = crystal.symmetry(unit_cell=tuple(CELL[c] * L[c] for c in range(3)) + (90, 90, 90),
                          space_group_symbol="P 1")
    xs = xray.structure(crystal_symmetry=cs, scatterers=scatterers)
    xs.scattering_type_registry(custom_dict={"O": xray_scattering.gaussian(0.5803)})
    return cs, xs


def timed(n, repeat):
    cs, xs = supercell()
    idx = flex.miller_index([tuple(int(round(v[c] * L[c])) for c in range(3)) for v in reflections(n)])
    ms = miller.set(cs, idx, anomalous_flag=True)
    run = lambda: ms.structure_factors_from_scatterers(xs, algorithm="direct").f_calc().data()
    best = min(timeit.repeat(run, number=1, repeat=repeat))
    return best, [f / (L[0] * L[1] * L[2]) for f in run()]


def main():
    if "--serve" in sys.argv[1:]:
        print("ready", flush=True)
        for line in sys.stdin:
            try:
                best, _ = timed(int(line.strip()), 3)
            except Exception:  # a request it cannot read gets no time
                best = 0.0
            print(f"{best!r}", flush=True)
        return
    best, f = timed(2000, 5)
    print("%9.0f us for 2000 reflections; F of the first three: %s" % (best * 1e6, " ".join(
        "%.6f%+.6fi" % (z.real, z.imag) for z in f[:3])))


if __name__ == "__main__":
    main()
