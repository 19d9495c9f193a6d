#!/usr/bin/env python3
"""Writes the Fourier-map fixtures of the map calculator's tests from the
PbSO4 reflection file maps/calculator/tests/data/pbso4.fou (h k l Fo Fc
phase, written by qd2k with Fou 4), on the 64 x 32 x 32 grid:

- pbso4_fobs.map, pbso4_fcalc.map: the Fo and Fc syntheses;
- pbso4_patt_fobs.map, pbso4_patt_fcalc.map: the Pattersons of Fo^2 and
  Fc^2 (numpy alone);
- pbso4_half.mem: the first half along a of the Fc map times 1000/max|rho|,
  in the maximum-entropy density layout (title, 3I4 counts, per axis
  2F6.3,2X,3F6.3 limits and axis row, a text line, 8F10.3 values).

Each synthesis spreads the coefficients of every reflection over the images
h R of the operators of P n m a (python3-cctbx's sgtbx), phase-shifted by
exp(-2 pi i h.t), each with its Friedel mate, and transforms with numpy's
fftn: rho(x) = (1/V) Re sum C(h) exp(-2 pi i h.x). The Fo and Fc maps are
checked against cctbx's fft_map with volume scaling (within 1e-6 of
max|rho|).

Each .map file: the fixture header line, one line "n1 n2 n3 max min mean
sigma", then the n1*n2*n3 float32 values, little endian, x fastest.
Run with /usr/bin/python3 (python3-cctbx, python3-numpy).
"""
import os
import struct
import sys

import numpy as np
from cctbx import crystal, maptbx, miller, sgtbx
from cctbx.array_family import flex

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from fixture_header import header  # noqa: E402

SCRIPT = "tools/densyn/make_fourier_maps.py"
ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
DATA = os.path.join(ROOT, "maps", "calculator", "tests", "data")
CELL = (8.4651, 5.3883, 6.9472, 90.0, 90.0, 90.0)
GROUP = "P n m a"
GRID = (64, 32, 32)


def read_fou():
    rows = []
    with open(os.path.join(DATA, "pbso4.fou")) as f:
        for line in f:
            if line.startswith("#") or line.startswith("!"):
                continue
            w = line.split()
            if len(w) < 6:
                continue
            rows.append((int(w[0]), int(w[1]), int(w[2]), float(w[3]), float(w[4]), float(w[5])))
    return rows


def synthesis(rows, coefficient, patterson):
    sym = crystal.symmetry(unit_cell=CELL, space_group_symbol=GROUP)
    volume = sym.unit_cell().volume()
    grid = np.zeros(GRID, dtype=np.complex128)
    for h, k, l, fo, fc, phase in rows:
        a = coefficient(fo, fc) * (1.0 if patterson else np.exp(1j * np.radians(phase)))
        for op in sgtbx.space_group_info(GROUP).group().all_ops():
            r = np.array(op.r().as_double()).reshape(3, 3)
            t = np.array(op.t().as_double())
            hp = np.rint(np.array([h, k, l]) @ r).astype(int)
            c = a / volume if patterson else a * np.exp(-2j * np.pi * np.dot([h, k, l], t)) / volume
            if hp[2] < 0 or (hp[2] == 0 and hp[0] < 0) or (hp[2] == 0 and hp[0] == 0 and hp[1] < 0):
                hp, c = -hp, np.conj(c)
            grid[tuple(hp % GRID)] = c
            grid[tuple(-hp % GRID)] = np.conj(c)
    return np.fft.fftn(grid).real


def cctbx_map(rows, column):
    sym = crystal.symmetry(unit_cell=CELL, space_group_symbol=GROUP)
    indices = flex.miller_index([(h, k, l) for h, k, l, *_ in rows])
    data = flex.complex_double([complex(r[column] * np.cos(np.radians(r[5])), r[column] * np.sin(np.radians(r[5])))
                                for r in rows])
    ma = miller.array(miller.set(sym, indices, anomalous_flag=False), data)
    gridding = maptbx.crystal_gridding(sym.unit_cell(), space_group_info=sym.space_group_info(),
                                       pre_determined_n_real=GRID)
    fft_map = ma.fft_map(crystal_gridding=gridding)
    fft_map.apply_volume_scaling()
    return fft_map.real_map_unpadded().as_numpy_array()


def write_map(name, rho):
    values = rho.astype(np.float32).flatten(order="F")
    v64 = values.astype(np.float64)
    with open(os.path.join(DATA, name), "wb") as f:
        f.write((header(SCRIPT, ["python3-cctbx", "python3-numpy"]) + "\n").encode())
        f.write(("%d %d %d %.9e %.9e %.9e %.9e\n" % (GRID + (v64.max(), v64.min(), v64.mean(), v64.std()))).encode())
        f.write(struct.pack("<%df" % values.size, *values))


def write_mem(name, rho):
    scale = 1000.0 / np.abs(rho).max()
    half = rho[: GRID[0] // 2, :, :] * scale
    k1, k2, k3 = half.shape
    lines = [header(SCRIPT, ["python3-cctbx", "python3-numpy"]),
             "%4d%4d%4d" % (k1, k2, k3),
             "%6.3f%6.3f  %6.3f%6.3f%6.3f" % (0.0, 0.5, 1.0, 0.0, 0.0),
             "%6.3f%6.3f  %6.3f%6.3f%6.3f" % (0.0, 1.0, 0.0, 1.0, 0.0),
             "%6.3f%6.3f  %6.3f%6.3f%6.3f" % (0.0, 1.0, 0.0, 0.0, 1.0),
             "PbSO4 Fc map times %.9e, x from 0 to 1/2" % scale]
    values = half.flatten(order="F")
    for i in range(0, values.size, 8):
        lines.append("".join("%10.3f" % v for v in values[i:i + 8]))
    with open(os.path.join(DATA, name), "w") as f:
        f.write("\n".join(lines) + "\n")


def main():
    rows = read_fou()
    maps = {
        "pbso4_fobs.map": (lambda fo, fc: fo, False, 3),
        "pbso4_fcalc.map": (lambda fo, fc: fc, False, 4),
        "pbso4_patt_fobs.map": (lambda fo, fc: fo * fo, True, None),
        "pbso4_patt_fcalc.map": (lambda fo, fc: fc * fc, True, None),
    }
    for name, (coefficient, patterson, column) in maps.items():
        rho = synthesis(rows, coefficient, patterson)
        if column is not None:
            peer = cctbx_map(rows, column)
            assert np.abs(peer - rho).max() <= 1e-6 * np.abs(rho).max(), name
        write_map(name, rho)
        if name == "pbso4_fcalc.map":
            write_mem("pbso4_half.mem", rho)


if __name__ == "__main__":
    main()
