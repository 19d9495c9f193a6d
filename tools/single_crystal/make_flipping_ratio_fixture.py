#!/usr/bin/python3
"""Flipping ratios of a crystal and magnetic phase with form-factor atoms
for refinement/single_crystal/tests/data/flipping_ratios.txt: the nuclear
structure factors from cctbx (neutron lengths of its registry), the
magnetic one, the polarised intensities and their extinction from numpy.

The phase: P 2_1 2_1 2_1, two MPOL atoms (nuclear species Fe, the Fe3+
<j0>, <j2> of periodictable, weights P1..P4 in atom columns 19-22; Fe2 with
anisotropic betas) and an O atom that scatters only nuclearly.
M = scale sum_a occ exp(-B s2) f_a(s2) sum_s T e^(i 2 pi h.(R_s x + t_s)),
f = 0.269542 (P1 j0 + s2 (P2 g2 + P3 g4 + P4 g6)), the scale the one of the
reflection's selector. Without extinction I+- = |N|^2 + q |M|^2 +- 2 P+- q
Re(N M*); with one, the factors y+, y-, ysf of the polarised-extinction
fixture's formulas weight S = |N|^2 + q^2 |M|^2, 2 q Re(N M*) and
Z = q (1 - q) |M|^2. R = I+ / I-; its derivatives with respect to the
refined parameters are central differences, times their code multipliers.

Layout: "cell a b c", "lambda", "polar P+ P-", "jcoef" (28 values, the
<j0>..<j6> groups A a B b C c D), "atom label b species x y z B occ b11 b22
b33 b12 b13 b23 P1 P2 P3 P4" (species > 0 nuclear only, < 0 MPOL),
"param n where column multiplier" (where: phase or an atom label),
"value where column v", "refl h k l icod q R1 A B Nr_file Ni_file", then
per case "case model nuc_given e1..e6" followed by one
"r h k l R Nr Ni Mr Mi d1..dn" line per reflection.

Run once from the repository root:
    /usr/bin/python3 tools/single_crystal/make_flipping_ratio_fixture.py
"""
import copy
import os
import sys

import numpy as np
import periodictable as pt
from cctbx import crystal, miller, xray
from cctbx.array_family import flex

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, ".."))
sys.path.insert(0, HERE)
from fixture_header import header  # noqa: E402
from make_pol_extinction_fixture import factors  # noqa: E402

SCRIPT = "tools/single_crystal/make_flipping_ratio_fixture.py"
OUT = os.path.join(HERE, "..", "..", "refinement", "single_crystal", "tests", "data", "flipping_ratios.txt")
CELL = (5.1, 6.3, 7.2)
LAMBDA = 0.84
POLAR = (0.93, 0.88)
MAG_LENGTH = 0.26954200863838196

FE3 = pt.elements[26].magnetic_ff[3]
JCOEF = list(FE3.j0) + list(FE3.j2) + list(FE3.j4) + [0.0] * 7

ATOMS = [
    {"label": "Fe1", "type": "Fe", "mpol": True, "x": (0.11, 0.23, 0.31), "B": 0.35, "occ": 1.0,
     "beta": (0, 0, 0, 0, 0, 0), "P": [3.8, 0.4, -0.2, 0.0]},
    {"label": "Fe2", "type": "Fe", "mpol": True, "x": (0.62, 0.07, 0.84), "B": 0.0, "occ": 0.8,
     "beta": (0.004, 0.003, 0.002, 0.0005, -0.0004, 0.0003), "P": [-2.1, 0.3, 0.0, 0.0]},
    {"label": "O1", "type": "O", "mpol": False, "x": (0.33, 0.41, 0.12), "B": 0.6, "occ": 1.0,
     "beta": (0, 0, 0, 0, 0, 0), "P": [0, 0, 0, 0]},
]
# Refined parameters: number -> (where, column, multiplier).
PARAMS = {1: ("phase", 1, 1.0), 2: ("phase", 2, -0.5), 3: ("Fe1", 19, 1.0), 4: ("Fe1", 20, 2.0),
          5: ("Fe1", 21, -1.0), 6: ("Fe2", 19, 0.5)}
for j in range(6):
    PARAMS[7 + j] = ("phase", 13 + j, 1.0)
SCALES = {1: 0.9, 2: 1.15}
REFLS = [(1, 2, 3, 1), (2, 0, 1, 2), (-1, 3, 2, 1), (3, 1, -2, 2), (0, 2, 4, 1), (2, -3, 1, 1),
         (4, 1, 1, 2), (1, 1, 1, 1)]
CASES = [(0, 0, [0] * 6), (1, 0, [8.0, 0, 0, 0, 0, 0]), (2, 0, [1.2, 0.6, 0, 0, 0, 0]),
         (3, 0, [0.9, 0.8, 0, 0, 0, 0]), (4, 0, [0.3, 0.2, 0.25, 0.02, -0.03, 0.01]),
         (1, 1, [8.0, 0, 0, 0, 0, 0])]


def nuclear(hkl):
    cs = crystal.symmetry(unit_cell=CELL + (90, 90, 90), space_group_symbol="P 21 21 21")
    sc = flex.xray_scatterer()
    for a in ATOMS:
        s = xray.scatterer(a["label"], a["x"], u=a["B"] / (8 * np.pi ** 2), occupancy=a["occ"],
                           scattering_type=a["type"])
        if any(a["beta"]):
            b = a["beta"]
            s.u_star = tuple(v / (2 * np.pi ** 2) for v in (b[0], b[1], b[2], b[3], b[4], b[5]))
            s.flags.set_use_u_iso(False)
            s.flags.set_use_u_aniso(True)
        sc.append(s)
    xs = xray.structure(crystal_symmetry=cs, scatterers=sc)
    reg = xs.scattering_type_registry(table="neutron")
    ms = miller.set(cs, flex.miller_index(hkl), anomalous_flag=True)
    f = ms.structure_factors_from_scatterers(xs, algorithm="direct").f_calc().data()
    lengths = {a["type"]: reg.gaussian(a["type"]).c() for a in ATOMS}
    return [complex(v) for v in f], lengths, cs.space_group()


def magnetic(h, s2, atoms, ops, scale):
    m = 0j
    for a in atoms:
        if not a["mpol"]:
            continue
        g = []
        for L in range(4):
            A, a_, B, b, C, c, D = JCOEF[7 * L:7 * L + 7]
            g.append(A * np.exp(-a_ * s2) + B * np.exp(-b * s2) + C * np.exp(-c * s2) + D)
        p = a["P"]
        f = MAG_LENGTH * (p[0] * g[0] + s2 * (p[1] * g[1] + p[2] * g[2] + p[3] * g[3]))
        b = a["beta"]
        total = 0j
        for r, t in ops:
            hr = h @ r
            e = b[0] * hr[0] ** 2 + b[1] * hr[1] ** 2 + b[2] * hr[2] ** 2 + 2 * (
                b[3] * hr[0] * hr[1] + b[4] * hr[0] * hr[2] + b[5] * hr[1] * hr[2])
            total += np.exp(-e) * np.exp(2j * np.pi * (hr @ np.array(a["x"]) + h @ t))
        m += a["occ"] * np.exp(-a["B"] * s2) * f * total
    return scale * m


def ratio(model, ext, n, refl, state):
    h = np.array(refl["hkl"], dtype=float)
    s2 = float(np.sum((h / np.array(CELL)) ** 2) / 4)
    m = magnetic(h, s2, state["atoms"], state["ops"], state["scales"][refl["icod"]])
    q = refl["q"]
    x = (n.conjugate() * m).real
    n2, m2 = abs(n) ** 2, abs(m) ** 2
    pp, pm = POLAR
    if model == 0:
        ip = n2 + q * m2 + 2 * pp * q * x
        im = n2 + q * m2 - 2 * pm * q * x
    else:
        c = {"model": model, "lambda": LAMBDA, "s2": s2, "hkl": refl["hkl"], "fn": [n.real, n.imag],
             "q2": q, "refs": refl["refs"]}
        yp, ym, ys = factors(c, state["ext"], [m.real, m.imag])
        s, z = n2 + q * q * m2, q * (1 - q) * m2
        ap, bp, am, bm = (1 + pp) / 2, (1 - pp) / 2, (1 - pm) / 2, (1 + pm) / 2
        ip = s * (ap * yp + bp * ym) + 2 * q * x * (ap * yp - bp * ym) + ys * z
        im = s * (am * yp + bm * ym) + 2 * q * x * (am * yp - bm * ym) + ys * z
    return ip / im, m


def perturbed(state, where, col, dv):
    st = copy.deepcopy(state)
    if where == "phase":
        if col in (1, 2):
            st["scales"][col] += dv
        else:
            st["ext"][col - 13] += dv
    else:
        a = next(a for a in st["atoms"] if a["label"] == where)
        a["P"][col - 19] += dv
    return st


def main():
    rng = np.random.default_rng(160)
    refls = []
    for h, k, l, icod in REFLS:
        refls.append({"hkl": [h, k, l], "icod": icod, "q": float(rng.uniform(0.4, 1.0)),
                      "refs": [float(rng.uniform(0.02, 0.2)), float(rng.uniform(0.1, 0.3)),
                               float(rng.uniform(0.05, 0.2))],
                      "nfile": complex(*rng.uniform(-8, 8, 2))})
    fn, lengths, sg = nuclear([tuple(r["hkl"]) for r in refls])
    ops = [(np.array(op.r().as_double()).reshape(3, 3), np.array(op.t().as_double())) for op in sg.all_ops()]
    lines = [header(SCRIPT, ["python3-cctbx", "python3-numpy", "python3-periodictable"])]
    lines.append("cell " + " ".join(f"{v:g}" for v in CELL))
    lines.append(f"lambda {LAMBDA:g}")
    lines.append(f"polar {POLAR[0]:g} {POLAR[1]:g}")
    lines.append("jcoef " + " ".join(f"{v:g}" for v in JCOEF))
    for a in ATOMS:
        species = -1 if a["mpol"] else 2
        lines.append(" ".join(["atom", a["label"], f"{lengths[a['type']]:.10g}", str(species)] +
                              [f"{v:g}" for v in (*a["x"], a["B"], a["occ"], *a["beta"], *a["P"])]))
    for n, (where, col, mult) in PARAMS.items():
        lines.append(f"param {n} {where} {col} {mult:g}")
    for sel, v in SCALES.items():
        lines.append(f"value phase {sel} {v:g}")
    for r in refls:
        lines.append("refl " + " ".join(str(v) for v in r["hkl"]) + f" {r['icod']} {r['q']:.10g} " +
                     " ".join(f"{v:.10g}" for v in r["refs"]) + f" {r['nfile'].real:.10g} {r['nfile'].imag:.10g}")
    for model, nuc_given, ext in CASES:
        lines.append(f"case {model} {nuc_given} " + " ".join(f"{v:g}" for v in ext))
        state = {"atoms": ATOMS, "ops": ops, "scales": dict(SCALES), "ext": list(ext)}
        for r, n in zip(refls, fn):
            nn = r["nfile"] if nuc_given else n
            R, m = ratio(model, ext, nn, r, state)
            d = []
            for k, (where, col, mult) in PARAMS.items():
                step = 1e-6
                up = ratio(model, ext, nn, r, perturbed(state, where, col, step))[0]
                dn = ratio(model, ext, nn, r, perturbed(state, where, col, -step))[0]
                d.append(mult * (up - dn) / (2 * step))
            lines.append("r " + " ".join(str(v) for v in r["hkl"]) + " " +
                         " ".join(f"{v:.10g}" for v in (R, nn.real, nn.imag, m.real, m.imag, *d)))
    with open(OUT, "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
