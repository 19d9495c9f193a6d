#!/usr/bin/env python3
"""Writes the PbSO4 density maps of the density-map tests:
library/density_maps/tests/data/pbso4_map.bin (the structure-factor map of
the PbSO4 sites, d_min 0.6, grid step a quarter of it) and
pbso4_diff.bin (the map of the model without O2 minus the full model).

Each file: one text line (the fixture header), one line "n1 n2 n3 max min
mean sigma" (numpy float64 statistics of the float32 values), then the
n1*n2*n3 float32 values, little endian, the first index fastest.
Run with /usr/bin/python3 (python3-cctbx, python3-numpy).
"""
import os
import struct
import sys

import numpy as np
from cctbx import crystal, xray
from cctbx.array_family import flex

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from fixture_header import header  # noqa: E402

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
DATA = os.path.join(ROOT, "library", "density_maps", "tests", "data")
SITES = [("Pb", "Pb", (0.188, 0.25, 0.167), 1.4), ("S", "S", (0.063, 0.25, 0.684), 0.4),
         ("O1", "O", (0.908, 0.25, 0.595), 1.9), ("O2", "O", (0.194, 0.25, 0.543), 1.4),
         ("O3", "O", (0.081, 0.027, 0.809), 1.2)]


def structure(sites):
    cs = crystal.symmetry(unit_cell=(8.478, 5.398, 6.958, 90, 90, 90), space_group_symbol="Pnma")
    scatterers = flex.xray_scatterer([xray.scatterer(label=l, site=x, b=b, scattering_type=t) for l, t, x, b in sites])
    return xray.structure(crystal_symmetry=cs, scatterers=scatterers)


def write(name, f_calc):
    fft_map = f_calc.fft_map(resolution_factor=0.25)
    fft_map.apply_volume_scaling()
    grid = fft_map.real_map_unpadded().as_numpy_array().astype(np.float32)
    values = grid.flatten(order="F")
    v64 = values.astype(np.float64)
    with open(os.path.join(DATA, name), "wb") as f:
        f.write((header("tools/density_maps/make_pbso4_map.py", ["python3-cctbx", "python3-numpy"]) + "\n").encode())
        f.write(("%d %d %d %.9e %.9e %.9e %.9e\n" % (grid.shape + (v64.max(), v64.min(), v64.mean(), v64.std()))).encode())
        f.write(struct.pack("<%df" % values.size, *values))


def main():
    full = structure(SITES).structure_factors(d_min=0.6).f_calc()
    write("pbso4_map.bin", full)
    part = structure([s for s in SITES if s[0] != "O2"]).structure_factors(d_min=0.6).f_calc()
    write("pbso4_diff.bin", part.customized_copy(data=part.data() - full.data()))


if __name__ == "__main__":
    main()
