#!/usr/bin/python3
"""Writes refinement/structure_factors/tests/data/rigid_body_cctbx.txt, the
expected values of the rigid-body set-up and kernel:

  group    the SO4 group of PbSO4 (Miyake et al. 1978) as a standard group
           with S at its origin: the orientation angles chosen here and the
           spherical internal coordinates r, theta, phi (radians) of O1, O2,
           O3 that place them at the literature coordinates, from numpy;
  tls      the displacement tensor U (Cartesian, A^2) of points of a TLS
           group from mmtbx.tls.tools.uaniso_from_tls_one_group (L in deg^2,
           S in deg A, row order), with the betas 2 pi^2 u* of adptbx in the
           PbSO4 cell (orthorhombic: cctbx's Cartesian frame and the
           suite's coincide);
  uij      Uij (CIF convention) turned into betas, 2 pi^2
           adptbx.u_cif_as_u_star, on a monoclinic and a triclinic cell.

Layout, one record a line:
  group theta phi chi
  internal <label> r theta phi
  tls T11 T22 T33 T12 T13 T23 | L11 .. L23 (deg^2) | S11 S12 S13 S21 S22 S23 S31 S32 S33 (deg A)
  tlspoint x y z (Cartesian, from the TLS origin) U11 U22 U33 U12 U13 U23 b11 b22 b33 b12 b13 b23
  uij a b c alpha beta gamma U11 U22 U33 U12 U13 U23 b11 b22 b33 b12 b13 b23

Run once from the repository root:
    /usr/bin/python3 tools/rigid_body/make_rigid_fixtures.py
"""
import math
import sys

import numpy as np
from cctbx import adptbx, uctbx
from mmtbx.tls import tools as tls_tools
from scitbx.array_family import flex

sys.path.insert(0, "tools")
from fixture_header import header  # noqa: E402

OUT = "refinement/structure_factors/tests/data/rigid_body_cctbx.txt"
CELL = (8.482, 5.398, 6.959, 90.0, 90.0, 90.0)
ATOMS = {"S": (0.063, 0.25, 0.684), "O1": (0.908, 0.25, 0.595), "O2": (0.194, 0.25, 0.543),
         "O3": (0.081, 0.027, 0.809)}
THETA, PHI, CHI = 0.7, -1.1, 0.3


def rz(a):
    c, s = math.cos(a), math.sin(a)
    return np.array([[c, -s, 0.0], [s, c, 0.0], [0.0, 0.0, 1.0]])


def ry(a):
    c, s = math.cos(a), math.sin(a)
    return np.array([[c, 0.0, s], [0.0, 1.0, 0.0], [-s, 0.0, c]])


def main():
    uc = uctbx.unit_cell(CELL)
    orth = np.array(uc.orthogonalization_matrix()).reshape(3, 3)
    m = rz(PHI) @ ry(THETA) @ rz(CHI)
    lines = [header("tools/rigid_body/make_rigid_fixtures.py", ["python3-cctbx", "python3-numpy"])]
    lines.append(f"group {THETA!r} {PHI!r} {CHI!r}")
    origin = np.array(ATOMS["S"])
    for label in ("O1", "O2", "O3"):
        d = np.array(ATOMS[label]) - origin
        d -= np.round(d)  # the nearest image
        v = m.T @ (orth @ d)
        r = float(np.linalg.norm(v))
        lines.append(f"internal {label} {r:.9f} {math.acos(v[2] / r):.9f} {math.atan2(v[1], v[0]):.9f}")

    t = (0.012, 0.018, 0.009, 0.002, -0.001, 0.0015)
    l = (4.0, 2.5, 6.0, 0.5, -0.8, 0.3)
    s = (0.02, 0.015, -0.01, -0.012, 0.03, 0.025, 0.008, -0.018, -0.05)  # row order
    pts = [(1.2, -0.4, 0.7), (-0.9, 1.3, 0.2), (0.3, 0.5, -1.4), (0.0, 0.0, 0.0)]
    tlso = tls_tools.tlso(t=t, l=l, s=s, origin=(0.0, 0.0, 0.0))
    us = tls_tools.uaniso_from_tls_one_group(tlso=tlso, sites_cart=flex.vec3_double(pts), zeroize_trace=False)
    lines.append("tls " + " ".join(repr(x) for x in t) + " | " + " ".join(repr(x) for x in l) + " | " +
                 " ".join(repr(x) for x in s))
    two_pi2 = 2.0 * math.pi ** 2
    for p, u in zip(pts, us):
        beta = [two_pi2 * x for x in adptbx.u_cart_as_u_star(uc, u)]
        lines.append("tlspoint " + " ".join(repr(x) for x in p) + " " + " ".join(f"{x:.12e}" for x in u) + " " +
                     " ".join(f"{x:.12e}" for x in beta))

    for cell, u in (((9.7, 8.9, 5.25, 90.0, 105.8, 90.0), (0.011, 0.017, 0.008, 0.002, 0.004, -0.001)),
                    ((5.3, 6.1, 7.9, 78.0, 101.0, 113.0), (0.021, 0.013, 0.016, -0.003, 0.005, 0.002))):
        beta = [two_pi2 * x for x in adptbx.u_cif_as_u_star(uctbx.unit_cell(cell), u)]
        lines.append("uij " + " ".join(repr(x) for x in cell) + " " + " ".join(repr(x) for x in u) + " " +
                     " ".join(f"{x:.12e}" for x in beta))
    with open(OUT, "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
