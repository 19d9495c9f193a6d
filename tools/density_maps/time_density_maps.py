#!/usr/bin/python3
"""Times the peers of bench/density_maps_bench.cpp: cctbx's peak search of
the PbSO4 map of tools/density_maps/make_pbso4_map.py (five peaks, grid
interpolation on), and scikit-image's marching_cubes on the n^3 grid of a
Gaussian sphere (R = 0.3) at its level.

With --serve it prints "ready", then answers each line "peaks" or "iso n"
with the best of 3 times in seconds (0 when the peer's package is missing).
Run with /usr/bin/python3 (python3-cctbx; python3-skimage for the mesh).
"""
import os
import sys
import timeit

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))


def peaks_timer():
    from cctbx import maptbx
    import make_pbso4_map as m
    f_calc = m.structure(m.SITES).structure_factors(d_min=0.6).f_calc()
    fft_map = f_calc.fft_map(resolution_factor=0.25, symmetry_flags=maptbx.use_space_group_symmetry)
    fft_map.apply_volume_scaling()
    params = maptbx.peak_search_parameters(peak_search_level=1, max_peaks=5, interpolate=True)
    return lambda: fft_map.peak_search(parameters=params)


def iso_timer(n):
    try:
        from skimage import measure
    except ImportError:
        return None
    x = np.arange(n) / n - 0.5
    r2 = x[:, None, None] ** 2 + x[None, :, None] ** 2 + x[None, None, :] ** 2
    grid = np.exp(-r2 / (2 * 0.1 ** 2)).astype(np.float32)
    level = float(np.exp(-0.09 / (2 * 0.1 ** 2)))
    return lambda: measure.marching_cubes(grid, level)


def best(f):
    return min(timeit.repeat(f, number=1, repeat=3)) if f else 0.0


def main():
    if "--serve" in sys.argv:
        print("ready", flush=True)
        for line in sys.stdin:
            words = line.split()
            if words[:1] == ["peaks"]:
                print("%.9f" % best(peaks_timer()), flush=True)
            elif words[:1] == ["iso"] and len(words) == 2:
                print("%.9f" % best(iso_timer(int(words[1]))), flush=True)
            else:
                print("0", flush=True)
    else:
        print("peaks", best(peaks_timer()))
        print("iso 128", best(iso_timer(128)))


if __name__ == "__main__":
    main()
