#!/usr/bin/python3
"""The Python peer of bench/single_crystal_bench.cpp: the normal equations of
single-crystal F^2 built by python3-cctbx's smtbx (crystallographic_ls,
build_up) for the structure and reflections the benchmark wrote, timed here.

With --serve the script prints "ready" and then answers each request line
"<control file> <intensity file>" with the seconds of one build_up (the best
of three), for the sites and isotropic displacements of every atom and the
scale factor, unit weights; "quit" ends it. The control file gives the cell
on the line after "!     a ", the space group on the line of
"<--Space group symbol" and one line per atom (label, type, x, y, z, B,
occupancy) after "!Atom"; the intensity file the reflections from its
fourth line (h k l F2 sigma)."""
import math
import os
import sys

from cctbx import crystal, miller, xray
from cctbx.array_family import flex
from cctbx.eltbx import xray_scattering
from smtbx import utils
from smtbx.refinement import constraints, least_squares

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from peer_common import best_of_three, read_control, serve  # noqa: E402

# Neutron scattering lengths (10^-12 cm) of the suite's table.
LENGTHS = {"C": 0.6646, "O": 0.5803, "N": 0.936}


def read_intensities(path):
    idx, f2, sig = flex.miller_index(), flex.double(), flex.double()
    for ln in open(path).read().splitlines()[3:]:
        w = ln.split()
        if len(w) < 5:
            continue
        h = tuple(int(v) for v in w[:3])
        if h == (0, 0, 0):
            break
        idx.append(h)
        f2.append(float(w[3]))
        sig.append(float(w[4]))
    return idx, f2, sig


def setup(control, intensities):
    cell, group, atoms = read_control(control)
    cs = crystal.symmetry(unit_cell=cell, space_group_symbol=group)
    sc = flex.xray_scatterer()
    for label, t, xyz, b, _ in atoms:
        s = xray.scatterer(label=label, site=xyz, u=b / (8.0 * math.pi ** 2), scattering_type=t)
        s.flags.set_grad_site(True)
        s.flags.set_grad_u_iso(True)
        sc.append(s)
    xs = xray.structure(crystal_symmetry=cs, scatterers=sc)
    xs.scattering_type_registry(custom_dict={k: xray_scattering.gaussian(v) for k, v in LENGTHS.items()})
    idx, f2, sig = read_intensities(intensities)
    ms = miller.set(cs, idx, anomalous_flag=False)
    fo = miller.array(ms, data=f2, sigmas=sig).set_observation_type_xray_intensity()
    reparam = constraints.reparametrisation(structure=xs, constraints=[],
                                            connectivity_table=utils.connectivity_table(xs))
    return least_squares.crystallographic_ls(
        fo.as_xray_observations(), reparam, weighting_scheme=least_squares.unit_weighting(),
        origin_fixing_restraints_type=least_squares.origin_fixing_restraints.atomic_number_weighting)


def timed(control, intensities):
    ls = setup(control, intensities)
    return best_of_three(ls.build_up)


def answer(w):
    try:
        return "%.9f" % timed(w[0], w[1])
    except Exception as e:  # noqa: BLE001 -- the benchmark reads 0 as "no peer value"
        return "0 %s" % str(e).replace("\n", " ")


if __name__ == "__main__":
    serve(__doc__, answer)
