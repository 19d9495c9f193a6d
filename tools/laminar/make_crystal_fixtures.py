"""Oracles of periodic crystals built from unfaulted layer stackings, for
the kernel's tests.

    /usr/bin/python3 tools/laminar/make_crystal_fixtures.py \
        > programs/laminar/kernel/tests/data/periodic_crystals.txt

- "bragg" lines: |F|^2 of python3-cctbx structure factors (neutron, with
  the scattering lengths of data/data.sfc as constant form factors) of one
  layer repeated along c, per reflection h k l.
- "laue" lines: the Laue group of python3-spglib's symmetry of the periodic
  crystal of a stacking, kept to the operations that map the stacking axis
  onto itself, named by its kernel symbol."""
import os
import sys

import numpy as np

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from fixture_header import header  # noqa: E402

from cctbx import crystal, xray  # noqa: E402
from cctbx.array_family import flex  # noqa: E402
from cctbx.eltbx import xray_scattering  # noqa: E402
import spglib  # noqa: E402

LENGTHS = {"Fe": 0.945, "O": 0.5803}
LAYER = [("Fe", 0.0, 0.0, 0.0, 0.4), ("O", 0.5, 0.5, 0.3, 0.6), ("O", 0.25, 0.0, 0.72, 0.6)]
CELL = (4.0, 5.0, 6.0, 90.0, 90.0, 90.0)


def bragg():
    symmetry = crystal.symmetry(unit_cell=CELL, space_group_symbol="P1")
    scatterers = flex.xray_scatterer()
    for i, (el, x, y, z, B) in enumerate(LAYER):
        scatterers.append(xray.scatterer(label=f"{el}{i}", site=(x, y, z), b=B, scattering_type=el))
    structure = xray.structure(crystal_symmetry=symmetry, scatterers=scatterers)
    structure.scattering_type_registry(custom_dict={el: xray_scattering.gaussian(b) for el, b in LENGTHS.items()})
    indices = flex.miller_index([(h, k, l) for h in range(0, 3) for k in range(0, 3) for l in range(-2, 4)
                                 if (h, k, l) != (0, 0, 0)])
    miller = symmetry.miller_set(indices, anomalous_flag=True)
    f = miller.structure_factors_from_scatterers(structure, algorithm="direct").f_calc()
    print("layer " + " ".join(f"{el} {x!r} {y!r} {z!r} {B!r}" for el, x, y, z, B in LAYER))
    for (h, k, l), value in zip(f.indices(), f.data()):
        print(f"bragg {h} {k} {l} {abs(value) ** 2!r}")


# A stacking: its cell (a, b, c of one layer, gamma) and the in-plane
# offsets of its successive layers (fractions of a and b).
STACKINGS = [
    ("hcp", (2.5, 2.5, 2.04, 120.0), [(0.0, 0.0), (1 / 3, 2 / 3)]),
    ("fcc", (2.5, 2.5, 2.04, 120.0), [(0.0, 0.0), (1 / 3, 2 / 3), (2 / 3, 1 / 3)]),
    ("tetragonal", (3.0, 3.0, 2.2, 90.0), [(0.0, 0.0), (0.5, 0.5)]),
    ("orthorhombic", (3.0, 4.1, 2.2, 90.0), [(0.0, 0.0), (0.5, 0.0)]),
]


def laue_symbol(rotations):
    axis = np.array([0, 0, 1])
    kept = [r for r in rotations if abs(r @ axis).tolist() == [0, 0, 1]]
    laue = {tuple(map(tuple, r)) for r in kept} | {tuple(map(tuple, -r)) for r in kept}
    ops = [np.array(r) for r in laue]
    proper = [r for r in ops if round(np.linalg.det(r)) == 1]
    order = len(ops)
    has_four = any(round(np.trace(r)) == 1 and r[2, 2] == 1 for r in proper)
    has_z_two = any(r[2, 2] == 1 and round(np.trace(r)) == -1 for r in proper)
    if order == 24:
        return "6/MMM"
    if order == 16:
        return "4/MMM"
    if order == 12:
        return "6/M" if has_z_two else "-3M"
    if order == 8:
        return "4/M" if has_four else "MMM"
    if order == 6:
        return "-3"
    if order == 4:
        return "2/M(1)" if has_z_two else "2/M(2)"
    return "-1"


def laue():
    for name, (a, b, c, gamma), offsets in STACKINGS:
        g = np.radians(gamma)
        n = len(offsets)
        lattice = [[a, 0, 0], [b * np.cos(g), b * np.sin(g), 0], [0, 0, n * c]]
        positions = [(x, y, i / n) for i, (x, y) in enumerate(offsets)]
        rotations = spglib.get_symmetry((lattice, positions, [1] * n), symprec=1e-5)["rotations"]
        print(f"laue {name} {a!r} {b!r} {c!r} {gamma!r} {n} "
              + " ".join(f"{x!r} {y!r}" for x, y in offsets) + f" {laue_symbol(rotations)}")


print(header("tools/laminar/make_crystal_fixtures.py", ["python3-cctbx", "python3-spglib"]))
bragg()
laue()
