"""Costs C0, C1, C7 and C2-C4 of thermion for five perturbed PbSO4 models:
the structure factors of cctbx (direct summation, neutrons, the lengths and
B of tools/qd2k/pbso4_anneal_data.py) on the example's reflections, the
restraint geometry by numpy on cctbx's symmetry images.

Writes programs/thermion/run/tests/data/cost_terms.txt:
  model n               then one line per atom: "atom label x y z"
  c0 c1 c7              the three agreement terms of the model
  dist a1 a2 op12 obs sigma calc      (second atom under the operator, given
  angle a1 a2 a3 op12 op12 obs sigma calc   by its 9 rotation and 3
  torsion a1 .. a4 op12 op12 op12 obs sigma calc   translation numbers)
  c2 c3 c4              the restraint sums
The observations are examples/pbso4_thermion/pbso4.hkl; the groups of C7
are consecutive pairs of its reflections (groups.dat, written beside the
fixture), observed as the sum of the square roots of their F2.

    /usr/bin/python3 tools/thermion/cost_terms_data.py
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, ".."))
sys.path.insert(0, os.path.join(HERE, "..", "qd2k"))
from fixture_header import header  # noqa: E402
from pbso4_anneal_data import ATOMS, CELL, LENGTHS  # noqa: E402

import numpy as np  # noqa: E402
from cctbx import adptbx, crystal, miller, sgtbx, xray  # noqa: E402
from cctbx.array_family import flex  # noqa: E402
from cctbx.eltbx import xray_scattering  # noqa: E402

SCRIPT = "tools/thermion/cost_terms_data.py"
PACKAGES = ["python3-cctbx", "python3-numpy"]
ROOT = os.path.join(HERE, "..", "..")
OUT = os.path.join(ROOT, "programs", "thermion", "run", "tests", "data")
HKL = os.path.join(ROOT, "examples", "pbso4_thermion", "pbso4.hkl")
OPS = [sgtbx.rt_mx(s) for s in ("x,y,z", "-x+1/2,-y,z+1/2", "-x,-y,-z", "x-1/2,y,-z-1/2")]
# (kind, atoms, operator indices into OPS of the atoms after the first, translations, target, sigma)
RESTRAINTS = [
    ("dist", ["S", "O1"], [0], [(0, 0, 0)], 1.47, 0.02),
    ("dist", ["S", "O3"], [0], [(0, 0, 0)], 1.47, 0.02),
    ("dist", ["Pb", "O1"], [1], [(0, 0, 0)], 2.6, 0.05),
    ("angle", ["O1", "S", "O2"], [0, 0], [(0, 0, 0), (0, 0, 0)], 109.5, 1.0),
    ("angle", ["O1", "Pb", "O3"], [0, 3], [(0, 0, 0), (1, 0, 1)], 70.0, 2.0),
    ("torsion", ["O1", "S", "O3", "Pb"], [0, 0, 2], [(0, 0, 0), (0, 0, 0), (0, 0, 1)], 60.0, 1.0),
]


def read_hkl():
    hkl, f2 = [], []
    for line in open(HKL):
        if line.startswith("!"):
            continue
        w = line.split()
        hkl.append(tuple(int(v) for v in w[:3]))
        f2.append(float(w[3]))
    return hkl, np.array(f2)


def model(sites):
    cs = crystal.symmetry(unit_cell=CELL, space_group_symbol="P n m a")
    sc = flex.xray_scatterer()
    # cctbx's occupancy is the site's own (1); the job's 0.5 of the atoms on
    # the mirror is their multiplicity over the general one.
    for (label, t, _, _, _, b), xyz in zip(ATOMS, sites):
        sc.append(xray.scatterer(label=label, site=xyz, u=adptbx.b_as_u(b), occupancy=1.0, scattering_type=t))
    xs = xray.structure(crystal_symmetry=cs, scatterers=sc)
    xs.scattering_type_registry(custom_dict={k: xray_scattering.gaussian(v) for k, v in LENGTHS.items()})
    return xs


def image(op, t, x):
    return np.array((op * x)) + np.array(t, dtype=float)


def main():
    rng = np.random.default_rng(2026)
    hkl, fo = read_hkl()
    so = np.sum(np.abs(fo))
    groups = [list(range(i, min(i + 2, len(hkl)))) for i in range(0, len(hkl), 2)]
    gobs = np.array([sum(np.sqrt(fo[i]) for i in g) for g in groups])
    with open(os.path.join(OUT, "groups.dat"), "w") as fh:
        fh.write(header(SCRIPT, PACKAGES, comment="!") + "\n")
        for g, go in zip(groups, gobs):
            for i in g[:-1]:
                fh.write("%d %d %d 0.0 0.1 1\n" % hkl[i])
            fh.write("%d %d %d %.6f 0.1 1\n" % (*hkl[g[-1]], go))
    uc = crystal.symmetry(unit_cell=CELL, space_group_symbol="P n m a").unit_cell()
    g = np.array(uc.metrical_matrix())  # a.a, b.b, c.c, a.b, a.c, b.c
    gd = np.array([[g[0], g[3], g[4]], [g[3], g[1], g[5]], [g[4], g[5], g[2]]])
    orth = np.array(uc.orthogonalization_matrix()).reshape(3, 3)
    lines = [header(SCRIPT, PACKAGES)]
    for n in range(5):
        sites = []
        for label, _, x, y, z, _ in ATOMS:
            d = rng.uniform(-0.02, 0.02, 3)
            sites.append((x + d[0], y if label != "O3" else y + d[1], z + d[2]))
        xs = model(sites)
        ms = miller.set(xs.crystal_symmetry(), flex.miller_index(hkl), anomalous_flag=False)
        fc = np.abs(np.array(ms.structure_factors_from_scatterers(xs, algorithm="direct").f_calc().data()))
        k0 = so / np.sum(fc ** 2)
        c0 = 100.0 * np.sum(np.abs(fo - k0 * fc ** 2)) / so
        k1 = so / np.sum(fc)
        c1 = 100.0 * np.sum(np.abs(fo - k1 * fc)) / so
        so7 = np.sum(gobs)
        k7 = so7 / np.sum(fc)
        c7 = 100.0 * np.sum(np.abs(gobs - k7 * np.array([sum(fc[i] for i in gr) for gr in groups]))) / so7
        lines.append(f"model {n + 1}")
        pos = {}
        for (label, _, _, _, _, _), s in zip(ATOMS, sites):
            lines.append(f"atom {label} {s[0]:.6f} {s[1]:.6f} {s[2]:.6f}")
            pos[label] = np.array([float(f"{v:.6f}") for v in s])
        lines.append(f"c0c1c7 {c0:.6f} {c1:.6f} {c7:.6f}")
        sums = {"dist": 0.0, "angle": 0.0, "torsion": 0.0}
        for kind, names, ops, ts, obs, sig in RESTRAINTS:
            pts = [pos[names[0]]] + [image(OPS[o], t, pos[a]) for a, o, t in zip(names[1:], ops, ts)]
            if kind == "dist":
                d = pts[1] - pts[0]
                calc = float(np.sqrt(d @ gd @ d))
            elif kind == "angle":
                u, w = pts[0] - pts[1], pts[2] - pts[1]
                calc = float(np.degrees(np.arccos((u @ gd @ w) / np.sqrt((u @ gd @ u) * (w @ gd @ w)))))
            else:
                p = [orth @ q for q in pts]
                b1, b2, b3 = p[1] - p[0], p[2] - p[1], p[3] - p[2]
                n1, n2 = np.cross(b1, b2), np.cross(b2, b3)
                m1 = np.cross(n1, b2 / np.linalg.norm(b2))
                calc = float(np.degrees(np.arctan2(m1 @ n2, n1 @ n2)))
            sums[kind] += (obs - calc) ** 2 / sig ** 2
            words = [kind] + names
            for o, t in zip(ops, ts):
                r = OPS[o].r().as_double()
                tr = np.array(OPS[o].t().as_double()) + np.array(t)
                words += [f"{v:g}" for v in r] + [f"{v:g}" for v in tr]
            lines.append(" ".join(words) + f" {obs} {sig} {calc:.6f}")
        lines.append(f"c2c3c4 {sums['dist']:.6f} {sums['angle']:.6f} {sums['torsion']:.6f}")
    with open(os.path.join(OUT, "cost_terms.txt"), "w") as fh:
        fh.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
