#!/usr/bin/python3
"""Neutron F^2 of PbSO4 (Pnma) for
refinement/single_crystal/tests/data/pbso4_f2.txt, from python3-cctbx, for
the derivative-free single-crystal kernels.

Scattering lengths (10^-12 cm) are constants of the fixture; O3 carries
anisotropic displacement parameters (written as the betas of
exp(-sum beta_ij h_i h_j)), the other atoms an isotropic B. Occupancies are
those of a control file: site multiplicity over the general multiplicity.

Layout: "atom label b x y z biso occ b11 b22 b33 b12 b13 b23", then
"refl h k l s2 F2" for every reflection up to sin(theta)/lambda = 0.6.

Run once from the repository root:
    /usr/bin/python3 tools/single_crystal/make_pbso4_f2_fixture.py
"""
import os
import sys

from cctbx import adptbx, crystal, miller, xray
from cctbx.array_family import flex
from cctbx.eltbx import xray_scattering

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, ".."))
from fixture_header import header  # noqa: E402

SCRIPT = "tools/single_crystal/make_pbso4_f2_fixture.py"
OUT = os.path.join(HERE, "..", "..", "refinement", "single_crystal", "tests", "data", "pbso4_f2.txt")
SYMBOL = "P n m a"
CELL = (8.482, 5.398, 6.959, 90, 90, 90)
LENGTHS = {"PB": 0.9405, "S": 0.2847, "O": 0.5803}
# label, species, x, y, z, Biso
ATOMS = [("Pb", "PB", 0.1880, 0.25, 0.1670, 1.48), ("S", "S", 0.0650, 0.25, 0.6840, 0.69),
         ("O1", "O", 0.9080, 0.25, 0.5950, 1.83), ("O2", "O", 0.1940, 0.25, 0.5430, 1.65),
         ("O3", "O", 0.0810, 0.0280, 0.8090, None)]
U_CART_O3 = (0.0210, 0.0160, 0.0250, 0.0030, -0.0020, 0.0040)
STOL_MAX = 0.6


def main():
    cs = crystal.symmetry(unit_cell=CELL, space_group_symbol=SYMBOL)
    uc = cs.unit_cell()
    nops = cs.space_group().order_z()
    scatterers, lines = [], []
    for label, species, x, y, z, biso in ATOMS:
        if biso is None:
            u_star = adptbx.u_cart_as_u_star(uc, U_CART_O3)
            sc = xray.scatterer(label=label, site=(x, y, z), u=u_star, occupancy=1.0, scattering_type=species)
            beta = adptbx.u_star_as_beta(u_star)
            biso_w = 0.0
        else:
            sc = xray.scatterer(label=label, site=(x, y, z), u=adptbx.b_as_u(biso), occupancy=1.0,
                                scattering_type=species)
            beta = (0.0,) * 6
            biso_w = biso
        scatterers.append(sc)
        lines.append((label, species, x, y, z, biso_w, beta))
    xs = xray.structure(crystal_symmetry=cs, scatterers=flex.xray_scatterer(scatterers))
    custom = {k: xray_scattering.gaussian(v) for k, v in LENGTHS.items()}
    xs.scattering_type_registry(custom_dict=custom)
    site_mult = [sc.multiplicity() for sc in xs.scatterers()]
    ms = miller.build_set(cs, anomalous_flag=False, d_min=1.0 / (2.0 * STOL_MAX))
    fc = ms.structure_factors_from_scatterers(xs, algorithm="direct").f_calc()
    with open(OUT, "w") as fh:
        fh.write(header(SCRIPT, ["python3-cctbx"]) + "\n")
        fh.write(f"# {SYMBOL} | {' '.join(str(v) for v in CELL)}\n")
        for (label, species, x, y, z, biso, beta), m in zip(lines, site_mult):
            occ = m / nops
            fh.write(f"atom {label} {LENGTHS[species]} {x} {y} {z} {biso} {occ:.6f} "
                     + " ".join(f"{b:.8f}" for b in beta) + "\n")
        for hkl, f in zip(fc.indices(), fc.data()):
            s2 = uc.d_star_sq(hkl) / 4.0
            fh.write(f"refl {hkl[0]} {hkl[1]} {hkl[2]} {s2:.8f} {abs(f) ** 2:.6f}\n")


if __name__ == "__main__":
    main()
