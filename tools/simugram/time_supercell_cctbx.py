"""The python3-cctbx peer of bench/simugram_bench.cpp: the same neutron
powder pattern of a randomly displaced SrTiO3 supercell in P 1 as
time_supercell_pattern.py, the structure factors by cctbx: an
xray.structure of the atoms the benchmark sends with their bound coherent
lengths as constant scattering factors, the unique reflections of the
limiting sphere (Friedel pairs merged) and f_calc with the algorithm cctbx
chooses itself, as a user calling it would; then the same peaks summed by
numpy.

    /usr/bin/python3 tools/simugram/time_supercell_cctbx.py --serve

prints "ready", then answers each request line "go a b c el x y z biso occ
..." with "<best seconds of 3> <sum of the pattern>"."""
import sys

import numpy as np
from cctbx import crystal, miller, xray
from cctbx.array_family import flex
from cctbx.eltbx import xray_scattering

import time_supercell_pattern as peer


def pattern(cell, el, xyz, biso, occ):
    symmetry = crystal.symmetry(unit_cell=(cell[0], cell[1], cell[2], 90, 90, 90), space_group_symbol="P 1")
    scatterers = flex.xray_scatterer()
    for i, e in enumerate(el):
        scatterers.append(xray.scatterer(label=f"{e}{i + 1}", site=tuple(xyz[i]), b=float(biso[i]),
                                         occupancy=float(occ[i]), scattering_type=e))
    structure = xray.structure(crystal_symmetry=symmetry, scatterers=scatterers)
    structure.scattering_type_registry(
        custom_dict={e: xray_scattering.gaussian(peer.LENGTHS[e]) for e in set(el)})
    stlmax = peer.stl_max()
    reflections = miller.build_set(symmetry, anomalous_flag=False, d_min=0.5 / stlmax)
    f_calc = reflections.structure_factors_from_scatterers(structure).f_calc()
    s = np.asarray(f_calc.sin_theta_over_lambda_sq().data().as_numpy_array()) ** 0.5
    f2 = np.abs(f_calc.data().as_numpy_array()) ** 2
    return peer.profile(cell, s, 2 * f2)


if __name__ == "__main__" and "--serve" in sys.argv:
    peer.serve(pattern)
