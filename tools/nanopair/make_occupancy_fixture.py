"""A G(r) fixture of a phase with a partly occupied site: a triclinic P 1
cell of Fe, Zn at occupancy 0.7 with anisotropic U, O1 and O2 with
anisotropic U, and Ti, under X-rays. Every pair of atoms of the cell that
cctbx holds, through every lattice translation within reach, is a
unit-area Gaussian of the program's width rule (U projected along the pair
through cctbx adptbx), weighted by both occupancies and by Z_i Z_j / <Z>^2
with <Z> the occupancy-weighted mean; the sum is divided by r and by the
number of atom sites, and 4 pi rho0 r is taken off with rho0 the
occupancy-weighted atoms over the cell's volume; the damping envelope ends
it.

    /usr/bin/python3 tools/nanopair/make_occupancy_fixture.py

writes fezn_occupancy.vdf and fezn_occupancy_gr.txt under
programs/nanopair/pdf/tests/data.
"""
import math
import os
import sys

import numpy as np
from cctbx import adptbx, crystal, xray
from cctbx.array_family import flex
from cctbx.eltbx import tiny_pse

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))
from fixture_header import header  # noqa: E402

SCRIPT = "tools/nanopair/make_occupancy_fixture.py"
PACKAGES = ["python3-cctbx", "python3-numpy"]
OUT = os.path.join(HERE, "..", "..", "programs", "nanopair", "pdf", "tests", "data")

CELL = (5.213, 5.684, 6.347, 86.4, 97.8, 103.2)
# label, species, site, occupancy, Biso or U_ij (11 22 33 12 13 23)
ATOMS = [("Fe1", "Fe", (0.0, 0.0, 0.0), 1.0, 0.45),
         ("Zn1", "Zn", (0.48, 0.52, 0.47), 0.7, (0.010, 0.012, 0.009, 0.002, -0.001, 0.001)),
         ("O1", "O", (0.23, 0.18, 0.71), 1.0, (0.015, 0.013, 0.017, 0.003, 0.002, -0.002)),
         ("O2", "O", (0.74, 0.29, 0.22), 1.0, (0.014, 0.016, 0.012, -0.002, 0.003, 0.001)),
         ("Ti1", "Ti", (0.26, 0.77, 0.31), 1.0, 0.60)]
RMIN, STEP, RMAX = 1.0, 0.01, 12.0
DAMP = 0.03


def write_job(path):
    lines = [header(SCRIPT, PACKAGES, comment="!"),
             "PATTERN_1  1.0", "TITLE  FeZn", "JOBTYPE  X-rays",
             "PDF_RANGE  %.4f  %.4f  %.4f" % (RMIN, STEP, RMAX),
             "SCALE_FACTOR  1.0", "DAMP  %.4f" % DAMP,
             "PHASE_1  1.0", "TITLE  FeZn",
             "CELL  %.5f %.5f %.5f %.3f %.3f %.3f" % CELL, "SPGR  P 1"]
    for label, species, x, occ, t in ATOMS:
        b = t if not isinstance(t, tuple) else 0.5
        lines.append("ATOM  %s  %s  %.5f %.5f %.5f  %.4f  %.4f" % (label, species, x[0], x[1], x[2], b, occ))
        if isinstance(t, tuple):
            lines.append("U_IJ  %.5f %.5f %.5f %.5f %.5f %.5f" % t)
    with open(path, "w") as f:
        f.write("\n".join(lines) + "\n")


def g_of_r():
    sym = crystal.symmetry(unit_cell=CELL, space_group_symbol="P 1")
    uc = sym.unit_cell()
    orth = np.array(uc.orthogonalization_matrix()).reshape(3, 3)
    scatterers = []
    for label, species, x, occ, t in ATOMS:
        u = adptbx.u_cif_as_u_star(uc, t) if isinstance(t, tuple) else adptbx.b_as_u(t)
        s = xray.scatterer(label=label, site=x, u=u, occupancy=occ, scattering_type=species)
        scatterers.append(s)
    xs = xray.structure(crystal_symmetry=sym, scatterers=flex.xray_scatterer(scatterers))
    cart = np.array(xs.sites_frac()) @ orth.T
    ucart = []
    for s in xs.scatterers():
        u = adptbx.u_star_as_u_cart(uc, s.u_star) if s.flags.use_u_aniso() else (s.u_iso,) * 3 + (0.0,) * 3
        ucart.append(np.array([[u[0], u[3], u[4]], [u[3], u[1], u[5]], [u[4], u[5], u[2]]]))
    z = np.array([float(tiny_pse.table(s.scattering_type).atomic_number()) for s in xs.scatterers()])
    occ = np.array([s.occupancy for s in xs.scatterers()])
    mean_z = (occ * z).sum() / occ.sum()
    rho0 = occ.sum() / uc.volume()
    r = RMIN + STEP * np.arange(int(round((RMAX - RMIN) / STEP)) + 1)
    cutoff = RMAX + 3.0
    reach = [int(math.ceil(cutoff / length)) + 1 for length in uc.parameters()[:3]]
    grid = np.mgrid[-reach[0]:reach[0] + 1, -reach[1]:reach[1] + 1, -reach[2]:reach[2] + 1].reshape(3, -1).T
    shift = grid.astype(float) @ orth.T
    s_sum = np.zeros(len(r))
    for i in range(len(z)):
        for j in range(len(z)):
            vec = cart[j] - cart[i] + shift
            dist = np.sqrt((vec ** 2).sum(axis=1))
            keep = (dist > 0.1) & (dist <= cutoff)
            vec, dist = vec[keep], dist[keep]
            unit = vec / dist[:, None]
            fwhm = 2.35482 * np.sqrt(np.einsum("ni,ij,nj->n", unit, ucart[i] + ucart[j], unit))
            amp = occ[i] * occ[j] * z[i] * z[j] / mean_z ** 2
            for dd, ff in zip(dist, fwhm):
                s_sum += amp * 0.93943727 / ff * np.exp(-2.7725887 * (r - dd) ** 2 / ff ** 2)
    g = s_sum / len(z) / r - 4.0 * math.pi * rho0 * r
    return r, g * np.exp(-(DAMP * r) ** 2 / 2.0)


def main():
    os.makedirs(OUT, exist_ok=True)
    write_job(os.path.join(OUT, "fezn_occupancy.vdf"))
    r, g = g_of_r()
    with open(os.path.join(OUT, "fezn_occupancy_gr.txt"), "w") as f:
        f.write(header(SCRIPT, PACKAGES) + "\n")
        f.write("# r  G\n")
        for a, b in zip(r, g):
            f.write("%.5f %.8e\n" % (a, b))


if __name__ == "__main__":
    main()
