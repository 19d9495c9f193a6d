#!/usr/bin/env python3
"""Writes the fixtures of the map calculator's test on groups whose
operators translate by thirds: R -3 m on hexagonal axes and P 31 2 1.

For each group a small structure gives its structure factors
(python3-cctbx's xray.structure, d_min below), written as the reflection
file <name>.fou (h k l Fo Fc phase, Fo = Fc, phases in degrees, the
symmetry-unique reflections of cctbx's asymmetric unit), and cctbx's
fft_map of the Fo coefficients as read back from that file (volume
scaling) on the calculator's grid of powers of two, which the
symmetry does not divide (the coefficients expanded to P 1 by cctbx first), written as <name>.map: the fixture header
line, one line "n1 n2 n3 max min mean sigma", then the n1*n2*n3 float32
values, little endian, x fastest.

Run with /usr/bin/python3 (python3-cctbx, python3-numpy).
"""
import os
import struct
import sys

import numpy as np
from cctbx import crystal, maptbx, miller, xray
from cctbx.array_family import flex

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from fixture_header import header  # noqa: E402

SCRIPT = "tools/densyn/make_thirds_maps.py"
ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
DATA = os.path.join(ROOT, "maps", "calculator", "tests", "data")

JOBS = {
    "thirds_r-3m": {
        "cell": (4.38, 4.38, 30.50, 90.0, 90.0, 120.0),
        "group": "R -3 m :H",
        "atoms": [("Bi", "Bi", (0.0, 0.0, 0.4)), ("Te1", "Te", (0.0, 0.0, 0.0)),
                  ("Te2", "Te", (0.0, 0.0, 0.21)), ("O", "O", (0.15, -0.15, 0.1))],
        "d_min": 1.2,
        "grid": (16, 16, 64),
    },
    "thirds_p3121": {
        "cell": (4.913, 4.913, 5.405, 90.0, 90.0, 120.0),
        "group": "P 31 2 1",
        "atoms": [("Si", "Si", (0.4697, 0.0, 0.0)), ("O", "O", (0.4135, 0.2669, 0.1191))],
        "d_min": 0.8,
        "grid": (16, 16, 16),
    },
}


def reflections(job):
    sym = crystal.symmetry(unit_cell=job["cell"], space_group_symbol=job["group"])
    scatterers = flex.xray_scatterer([xray.scatterer(label=l, site=s, u=0.01, scattering_type=t)
                                      for l, t, s in job["atoms"]])
    structure = xray.structure(crystal_symmetry=sym, scatterers=scatterers)
    f = structure.structure_factors(d_min=job["d_min"], algorithm="direct").f_calc()
    rows = []
    for (h, k, l), v in zip(f.indices(), f.data()):
        amplitude = abs(v)
        if amplitude < 1e-3:
            continue
        rows.append((h, k, l, "%.4f" % amplitude, "%.4f" % np.degrees(np.angle(v))))
    return sym, rows


def cctbx_map(sym, rows, grid):
    indices = flex.miller_index([(h, k, l) for h, k, l, _, _ in rows])
    data = flex.complex_double([float(a) * np.exp(1j * np.radians(float(p))) for _, _, _, a, p in rows])
    ma = miller.array(miller.set(sym, indices, anomalous_flag=False), data).expand_to_p1()
    gridding = maptbx.crystal_gridding(ma.unit_cell(), space_group_info=ma.space_group_info(),
                                       pre_determined_n_real=grid)
    fft_map = ma.fft_map(crystal_gridding=gridding)
    fft_map.apply_volume_scaling()
    return fft_map.real_map_unpadded().as_numpy_array()


def main():
    packages = ["python3-cctbx", "python3-numpy"]
    for name, job in JOBS.items():
        sym, rows = reflections(job)
        with open(os.path.join(DATA, name + ".fou"), "w") as f:
            f.write(header(SCRIPT, packages) + "\n")
            for h, k, l, a, p in rows:
                f.write("%4d%4d%4d%12s%12s%12s\n" % (h, k, l, a, a, p))
        rho = cctbx_map(sym, rows, job["grid"])
        values = rho.astype(np.float32).flatten(order="F")
        v64 = rho.flatten(order="F")
        with open(os.path.join(DATA, name + ".map"), "wb") as f:
            f.write((header(SCRIPT, packages) + "\n").encode())
            f.write(("%d %d %d %.9e %.9e %.9e %.9e\n" %
                     (tuple(job["grid"]) + (v64.max(), v64.min(), v64.mean(), v64.std()))).encode())
            f.write(struct.pack("<%df" % values.size, *values))


if __name__ == "__main__":
    main()
