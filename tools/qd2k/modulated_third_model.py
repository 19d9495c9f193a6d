"""The displacively modulated model of examples/modulated_third as cctbx's
explicit 3x1x1 supercell: a monoclinic cell (operators x,y,z and -x,y,-z)
with Fe1 displaced by one real wave of k = (1/3,0,0) and O1 unmodulated.
The image of an atom r by operator s (R_s, t_s) in cell n of the supercell
sits at

    R_s r + t_s + n + M_s u,  u_c = (Rx_c cos chi + Ix_c sin chi) / len_c,
    chi = 2 pi (k . n + phi + phi_s),

M_s and phi_s the displacement matrix and phase of the wave for the
operator (x,y,z and 0 for the first, -x,y,-z and -2 phi for the second,
which takes k to -k: with a real amplitude the structure keeps the
symmetry of both operators) and len = (a, b, c).

Imported by modulated_third_pattern.py (the example's X-ray pattern) and
modulated_third_f2_cctbx.py (the neutron F^2 of the supercell's vectors).
"""
import math
import os
import sys

import numpy as np

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "structure_factors"))
from make_sf_fixtures import scatterer_data  # noqa: E402

from cctbx import adptbx, crystal, sgtbx, uctbx, xray  # noqa: E402
from cctbx.array_family import flex  # noqa: E402

CELL = (4.2, 5.1, 6.3, 90.0, 96.0, 90.0)
OPS = ["x,y,z", "-x,y,-z"]
# The displacement matrix and phase of the wave per operator: the second
# operator turns k into -k, so that with the atom's phase phi its phase
# -2 phi keeps the structure (a real amplitude) invariant under it.
DEP = [np.diag([1, 1, 1]), np.diag([-1, 1, -1])]
PHI = 0.13
DEP_PHASE = [0.0, -2.0 * PHI]
K = np.array([1.0 / 3.0, 0.0, 0.0])
L = (3, 1, 1)
N_CELLS = L[0] * L[1] * L[2]
# label, species, position, Biso, occupancy, waves (real and imaginary amplitudes in angstrom, phase in turns)
ATOMS = [("Fe1", "FE", (0.12, 0.23, 0.31), 0.5, 1.0, [((0.12, 0.08, -0.10), (0.0, 0.0, 0.0), PHI)]),
         ("O1", "O", (0.41, 0.72, 0.83), 0.8, 1.0, [])]


def supercell_structure(radiation):
    """The supercell in P 1 with the suite's scattering factors of radiation
    ("xray": the Cu column of the anomalous-dispersion table too; "neutron")."""
    lens = np.array(CELL[:3])
    ops = [sgtbx.rt_mx(o) for o in OPS]
    scatterers, registry = [], {}
    for label, species, r, biso, occ, waves in ATOMS:
        gauss, fp, fdp = scatterer_data(radiation, species)
        registry[species] = gauss
        for s, op in enumerate(ops):
            rot = np.array(op.r().as_double()).reshape(3, 3)
            base = rot @ np.array(r) + np.array(op.t().as_double())
            for n in np.ndindex(*L):
                n = np.array(n, float)
                disp = np.zeros(3)
                for re, im, phi in waves:
                    chi = 2.0 * math.pi * (K @ n + phi + DEP_PHASE[s])
                    disp += DEP[s] @ ((np.array(re) * math.cos(chi) + np.array(im) * math.sin(chi)) / lens)
                sc = xray.scatterer(label=label, site=tuple((base + n + disp) / np.array(L)),
                                    u=adptbx.b_as_u(biso), occupancy=occ, scattering_type=species)
                sc.fp, sc.fdp = fp, fdp
                scatterers.append(sc)
    a, b, c, al, be, ga = CELL
    super_cs = crystal.symmetry(unit_cell=uctbx.unit_cell((a * L[0], b * L[1], c * L[2], al, be, ga)),
                                space_group_symbol="P 1")
    xs = xray.structure(crystal_symmetry=super_cs, scatterers=flex.xray_scatterer(scatterers))
    xs.scattering_type_registry(custom_dict=registry)
    return xs
