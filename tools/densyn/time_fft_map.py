#!/usr/bin/python3
"""Times the peer of bench/densyn_bench.cpp: cctbx's fft_map (with volume
scaling) of the PbSO4 structure factors to d_min 0.5 A on a 128^3 grid.

With --serve it prints "ready", then answers each line "fft_map n" with the
best of 3 times in seconds for an n^3 grid, and each line "job <fou file> a
b c n" with the best of 3 times of the map of the reflections of that file
(h k l Fo Fc phase, P n m a, cell a b c) on an n^3 grid, read, transformed,
scaled and written as a CCP4 map, and each line "job_map <fou file> a b c
n" with the same for the map alone, the file read beforehand and no map
written (0 for any other line). With --whole <fou file> a b c n <map> it
makes that job once, as a whole process, and writes the CCP4 map to <map>.
Run with /usr/bin/python3 (python3-cctbx).
"""
import sys
import timeit

import math
import os
import tempfile

from cctbx import crystal, maptbx, miller, xray
from cctbx.array_family import flex

SITES = [("Pb", "Pb", (0.18762, 0.25, 0.16742), 1.6), ("S", "S", (0.065, 0.25, 0.68338), 0.55),
         ("O1", "O", (0.90806, 0.25, 0.59488), 2.2), ("O2", "O", (0.19407, 0.25, 0.54349), 1.7),
         ("O3", "O", (0.081, 0.02684, 0.80888), 1.6)]


def fft_map_timer(n):
    cs = crystal.symmetry(unit_cell=(8.4651, 5.3883, 6.9472, 90, 90, 90), space_group_symbol="Pnma")
    scatterers = flex.xray_scatterer([xray.scatterer(label=l, site=x, b=b, scattering_type=t)
                                      for l, t, x, b in SITES])
    f_calc = xray.structure(crystal_symmetry=cs, scatterers=scatterers).structure_factors(d_min=0.5).f_calc()
    gridding = maptbx.crystal_gridding(cs.unit_cell(), space_group_info=cs.space_group_info(),
                                       pre_determined_n_real=(n, n, n))

    def run():
        fft_map = f_calc.fft_map(crystal_gridding=gridding)
        fft_map.apply_volume_scaling()
        return fft_map.real_map_unpadded()
    return run


def read_coefficients(path, cs):
    """The Fourier coefficients Fo exp(i phase) of a file of h k l Fo Fc
    phase."""
    indices, data = flex.miller_index(), flex.complex_double()
    with open(path) as f:
        for line in f:
            w = line.split()
            phase = math.radians(float(w[5]))
            indices.append((int(w[0]), int(w[1]), int(w[2])))
            data.append(complex(float(w[3]) * math.cos(phase), float(w[3]) * math.sin(phase)))
    return miller.array(miller.set(cs, indices, anomalous_flag=False), data)


def job_symmetry(a, b, c, n):
    cs = crystal.symmetry(unit_cell=(a, b, c, 90, 90, 90), space_group_symbol="Pnma")
    gridding = maptbx.crystal_gridding(cs.unit_cell(), space_group_info=cs.space_group_info(),
                                       pre_determined_n_real=(n, n, n))
    return cs, gridding


def job_timer(path, a, b, c, n):
    cs, gridding = job_symmetry(a, b, c, n)
    out = os.path.join(tempfile.gettempdir(), "densyn_peer_%d.ccp4" % os.getpid())

    def run():
        coefficients = read_coefficients(path, cs)
        fft_map = coefficients.fft_map(crystal_gridding=gridding)
        fft_map.apply_volume_scaling()
        fft_map.as_ccp4_map(file_name=out)
        os.remove(out)
    return run


def job_map_timer(path, a, b, c, n):
    """The map alone: the coefficients read beforehand, no file written."""
    cs, gridding = job_symmetry(a, b, c, n)
    coefficients = read_coefficients(path, cs)

    def run():
        fft_map = coefficients.fft_map(crystal_gridding=gridding)
        fft_map.apply_volume_scaling()
        return fft_map.real_map_unpadded()
    return run


def best(f):
    return min(timeit.repeat(f, number=1, repeat=3))


def whole(path, a, b, c, n, out):
    cs, gridding = job_symmetry(a, b, c, n)
    fft_map = read_coefficients(path, cs).fft_map(crystal_gridding=gridding)
    fft_map.apply_volume_scaling()
    fft_map.as_ccp4_map(file_name=out)


def main():
    if sys.argv[1:2] == ["--whole"] and len(sys.argv) == 8:
        whole(sys.argv[2], *(float(x) for x in sys.argv[3:6]), int(sys.argv[6]), sys.argv[7])
    elif "--serve" in sys.argv:
        print("ready", flush=True)
        for line in sys.stdin:
            words = line.split()
            if words[:1] == ["fft_map"] and len(words) == 2:
                print("%.9f" % best(fft_map_timer(int(words[1]))), flush=True)
            elif words[:1] in (["job"], ["job_map"]) and len(words) == 6:
                a, b, c = (float(x) for x in words[2:5])
                timer = job_timer if words[0] == "job" else job_map_timer
                print("%.9f" % best(timer(words[1], a, b, c, int(words[5]))), flush=True)
            else:
                print("0", flush=True)
    else:
        print("fft_map 128", best(fft_map_timer(128)))


if __name__ == "__main__":
    main()
