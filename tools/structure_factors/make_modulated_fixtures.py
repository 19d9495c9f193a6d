#!/usr/bin/python3
"""Writes refinement/structure_factors/tests/data/modulated_cctbx.txt:
structure factors of displacively modulated structures by python3-cctbx,
F(h) = F_super(h L) / N of the commensurate supercell (L1 x L2 x L3 cells,
N = L1 L2 L3) with every atom image placed by hand, for the modulated-
structure kernel.

The image of atom r by operator s (R_s, t_s) in cell n sits at
  R_s r + t_s + n + sum_w M(q_w, s) u_w,
  u_w,c = (Rx_c cos chi + Ix_c sin chi) / len_c,
  chi = 2 pi (k_w . n + phi_w + phi(q_w, s)),
with M(q, s) the displacement matrix of set q for operator s (model
rotation 1 x,y,z; 2 -x,-y,z; 3 -x,y,-z) and len = (a, b, c). For a
centrosymmetric phase (ICENT 2) each image comes with its inverse, both of
weight 1/2: the inverse sits at -(R_s r + t_s) + n - sum_w M u'_w, u' as u
with chi' = chi - 2 pi (k1 + k2 + k3). Neutron lengths of the suite's
table (make_sf_fixtures.py); Biso as given.

Record layout:
  structure <name> <icent> <symbol>|<a b c alpha beta gamma>
  op <s> <r11 .. r33> <t1 t2 t3>
  dep <q> <s> <code> <phase>
  kvec <v> kx ky kz
  atom <label> <species> x y z biso occ <number of waves>
  wave <kvec> <set> Rx Ry Rz Ix Iy Iz phi
  refl h k l s2 A B F2
  end

Run once from the repository root:
    /usr/bin/python3 tools/structure_factors/make_modulated_fixtures.py
"""
import math
import os
import sys

import numpy as np
from cctbx import adptbx, crystal, miller, sgtbx, uctbx, xray
from cctbx.array_family import flex
from cctbx.eltbx import xray_scattering

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from fixture_header import header  # noqa: E402
from make_sf_fixtures import FERMI  # noqa: E402

OUT = "refinement/structure_factors/tests/data/modulated_cctbx.txt"
MODEL = {1: np.diag([1, 1, 1]), 2: np.diag([-1, -1, 1]), 3: np.diag([-1, 1, -1])}

CASES = [
    dict(name="half_k_acentric", icent=1, symbol="P 1 2 1", cell=(5.2, 4.1, 6.3, 90, 97, 90),
         ops=[("x,y,z"), ("-x,y,-z")],
         dep={(1, 1): (1, 0.0), (1, 2): (3, 0.25)},
         kvecs=[(0.5, 0.0, 0.0)],
         atoms=[("Fe1", "FE", (0.12, 0.23, 0.31), 0.5, 1.0,
                 [(1, 1, (0.08, 0.05, -0.06), (0.03, -0.02, 0.04), 0.13)]),
                ("O1", "O", (0.40, 0.10, 0.70), 0.8, 0.9, [])],
         refls=[(1, 0, 0), (0, 1, 1), (1, 1, -1), (2, 0, 1), (0, 2, 0), (1, -1, 2)]),
    dict(name="third_k_centric", icent=2, symbol="P 1 2/m 1", cell=(6.1, 5.7, 4.9, 90, 101, 90),
         ops=[("x,y,z"), ("-x,y,-z")],
         dep={(1, 1): (1, 0.0), (1, 2): (3, 0.1), (2, 1): (1, 0.0), (2, 2): (2, 0.3)},
         kvecs=[(1.0 / 3, 1.0 / 3, 0.0), (0.0, 0.0, 0.5)],
         atoms=[("Ni1", "NI", (0.21, 0.33, 0.17), 0.4, 1.0,
                 [(1, 1, (0.07, -0.04, 0.05), (0.02, 0.06, -0.03), 0.21),
                  (2, 2, (-0.05, 0.03, 0.08), (0.04, 0.0, 0.02), -0.12)]),
                ("O1", "O", (0.60, 0.25, 0.40), 0.7, 1.0,
                 [(1, 1, (0.0, 0.09, 0.04), (-0.05, 0.02, 0.0), 0.4)])],
         refls=[(1, 0, 0), (0, 1, 1), (1, 1, -1), (2, 0, 1), (0, 2, 0)]),
]


def main():
    out = [header("tools/structure_factors/make_modulated_fixtures.py", ["python3-cctbx"])]
    for c in CASES:
        ops = [sgtbx.rt_mx(t) for t in c["ops"]]
        kv = [np.array(k) for k in c["kvecs"]]
        L = [1, 1, 1]
        for k in kv:
            for i in range(3):
                if abs(k[i] - round(k[i])) > 1e-5:
                    d = next(m for m in range(2, 1001) if abs(round(k[i] * m) - k[i] * m) < 1e-3 * m)
                    L[i] = L[i] * d // math.gcd(L[i], d)
        n_cells = L[0] * L[1] * L[2]
        lens = np.array(c["cell"][:3])
        scatterers = []
        for label, species, r, biso, occ, waves in c["atoms"]:
            r = np.array(r)
            for s, op in enumerate(ops, start=1):
                rot = np.array(op.r().as_double()).reshape(3, 3)
                tr = np.array(op.t().as_double())
                base = rot @ r + tr
                for n in np.ndindex(*L):
                    n = np.array(n, float)
                    u, u2 = np.zeros(3), np.zeros(3)
                    for kvec, q, re, im, phi in waves:
                        k = kv[kvec - 1]
                        code, ph = c["dep"][(q, s)]
                        m = MODEL[code]
                        chi = 2 * math.pi * (k @ n + phi + ph)
                        chi2 = chi - 2 * math.pi * k.sum()
                        u += m @ ((np.array(re) * math.cos(chi) + np.array(im) * math.sin(chi)) / lens)
                        u2 -= m @ ((np.array(re) * math.cos(chi2) + np.array(im) * math.sin(chi2)) / lens)
                    images = [(base + n + u, 1.0)] if c["icent"] == 1 else [(base + n + u, 0.5), (-base + n + u2, 0.5)]
                    for pos, w in images:
                        scatterers.append(xray.scatterer(
                            label=label, site=tuple(pos / np.array(L)), u=adptbx.b_as_u(biso),
                            occupancy=occ * w, scattering_type=species))
        a, b, cc, al, be, ga = c["cell"]
        super_cell = uctbx.unit_cell((a * L[0], b * L[1], cc * L[2], al, be, ga))
        cs = crystal.symmetry(unit_cell=super_cell, space_group_symbol="P 1")
        xs = xray.structure(crystal_symmetry=cs, scatterers=flex.xray_scatterer(scatterers))
        xs.scattering_type_registry(custom_dict={
            sp: xray_scattering.gaussian(FERMI[sp[:2]]) for sp in {at[1] for at in c["atoms"]}})
        hs = []
        for h in c["refls"]:
            hs.append(np.array(h, float))
            for k in kv:
                hs += [np.array(h) + k, np.array(h) - k]
        sup = flex.miller_index([tuple(int(round(x)) for x in h * np.array(L)) for h in hs])
        fc = miller.set(cs, sup, anomalous_flag=True).structure_factors_from_scatterers(
            xs, algorithm="direct").f_calc().data()
        cell = uctbx.unit_cell(c["cell"])
        out.append("structure %s %d %s|%s" % (c["name"], c["icent"], c["symbol"], " ".join("%.9g" % v for v in c["cell"])))
        for s, op in enumerate(ops, start=1):
            rot = op.r().as_double()
            out.append("op %d %s %s" % (s, " ".join("%g" % v for v in rot), " ".join("%g" % v for v in op.t().as_double())))
        for (q, s), (code, ph) in sorted(c["dep"].items()):
            out.append("dep %d %d %d %.9g" % (q, s, code, ph))
        for v, k in enumerate(kv, start=1):
            out.append("kvec %d %.9g %.9g %.9g" % (v, *k))
        for label, species, r, biso, occ, waves in c["atoms"]:
            out.append("atom %s %s %.9g %.9g %.9g %.9g %.9g %d" % (label, species, *r, biso, occ, len(waves)))
            for kvec, q, re, im, phi in waves:
                out.append("wave %d %d %s %s %.9g" % (kvec, q, " ".join("%.9g" % x for x in re),
                                                      " ".join("%.9g" % x for x in im), phi))
        for h, f in zip(hs, fc):
            f = f / n_cells
            g = list(cell.reciprocal_metrical_matrix())
            gr = np.array([[g[0], g[3], g[4]], [g[3], g[1], g[5]], [g[4], g[5], g[2]]])
            s2 = 0.25 * float(h @ gr @ h)
            out.append("refl %.9g %.9g %.9g %.10g %.10g %.10g %.10g" % (*h, s2, f.real, f.imag, abs(f) ** 2))
        out.append("end")
    with open(OUT, "w") as fh:
        fh.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
