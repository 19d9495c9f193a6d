#!/usr/bin/python3
"""The annealing cost of PbSO4 models for
refinement/global_search/tests/data/anneal_cost.txt: neutron F^2 of the known
structure (Pnma, cctbx direct summation, scattering lengths and atoms of the
single-crystal kernels' fixture) to d = 1 A observed as integrated
intensities, and the cost of the known and of three moved models computed
by numpy: the agreement factor RF2 (with and without the scale factors
following the observations) and the reduced chi-square of every weighting
scheme, over reflections with two scale factors, unused reflections and
groups of overlapping reflections, and over profile points made of
weighted sums of reflections.

Layout after the header:
  "cell", symbol and cell;
  "atom label b x y z biso occ b11 b22 b33 b12 b13 b23" of the known model;
  "refl h k l stl fobs sigma icod" in loop order (a negative fobs belongs to
  the group closed by the next reflection with fobs >= 0);
  "obs sum_obs nobs npar mean_var" of the reflections;
  "point k0 n w1..wn yobs var x": reflections k0, k0-1, .. k0-n+1 (file
  order, from 0) with the weights w_n .. w_1;
  "pobs sum mean_var npar";
  "weights a b c d e f" of weighting scheme 3;
  "model m label dx dy dz dB ..." the moves of model m;
  "cost m case value".

    /usr/bin/python3 tools/global_search/make_anneal_cost_fixture.py
"""
import os
import sys

import numpy as np
from cctbx import adptbx, crystal, miller, xray
from cctbx.array_family import flex
from cctbx.eltbx import xray_scattering

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, ".."))
from fixture_header import header  # noqa: E402

SCRIPT = "tools/global_search/make_anneal_cost_fixture.py"
OUT = os.path.join(HERE, "..", "..", "refinement", "global_search", "tests", "data", "anneal_cost.txt")
SYMBOL = "P n m a"
CELL = (8.482, 5.398, 6.959, 90, 90, 90)
LENGTHS = {"PB": 0.9405, "S": 0.2847, "O": 0.5803}
ATOMS = [("Pb", "PB", 0.1880, 0.25, 0.1670, 1.48), ("S", "S", 0.0650, 0.25, 0.6840, 0.69),
         ("O1", "O", 0.9080, 0.25, 0.5950, 1.83), ("O2", "O", 0.1940, 0.25, 0.5430, 1.65),
         ("O3", "O", 0.0810, 0.0280, 0.8090, 1.40)]
D_MIN = 1.0
SC = (1.0, 0.8)  # scale factors 1 and 2
NPAR = 11
WEIGHTS = (0.02, 0.1, -0.5, 0.3, 0.2, 1.0 / 3.0)
# Model moves: label, dx, dy, dz, dB (y stays on the mirror for the first four).
MODELS = {
    1: [("Pb", 0.01, 0, -0.005, 0.0), ("O3", -0.02, 0.01, 0.015, 0.2)],
    2: [("S", 0.05, 0, 0.03, 0.0), ("O1", -0.04, 0, 0.06, -0.3), ("O2", 0.1, 0, -0.08, 0.0)],
    3: [("O3", 0.2, 0.15, -0.1, 0.0), ("Pb", -0.1, 0, 0.2, 0.5)],
}


def structure(cs, moves):
    scatterers = []
    for label, species, x, y, z, b in ATOMS:
        dx = dy = dz = db = 0.0
        for m in moves:
            if m[0] == label:
                dx, dy, dz, db = m[1:]
        scatterers.append(xray.scatterer(label=label, site=(x + dx, y + dy, z + dz), u=adptbx.b_as_u(b + db),
                                         occupancy=1.0, scattering_type=species))
    xs = xray.structure(crystal_symmetry=cs, scatterers=flex.xray_scatterer(scatterers))
    xs.scattering_type_registry(custom_dict={k: xray_scattering.gaussian(v) for k, v in LENGTHS.items()})
    return xs


def f2_of(ms, xs):
    return np.array([abs(f) ** 2 for f in ms.structure_factors_from_scatterers(xs, algorithm="direct").f_calc().data()])


def groups(fobs, icod, g):
    """(fobs, G, index of the closing reflection) per closed group."""
    out, acc = [], 0.0
    for k in range(len(fobs)):
        if icod[k] == 0:
            continue
        acc += g[k]
        if fobs[k] < 0:
            continue
        out.append((fobs[k], acc, k))
        acc = 0.0
    return out


def variance(scheme, yo, yc, sig2, mean_var, stl, point):
    a, b, c, d, e, f = WEIGHTS
    q = 1.0
    if scheme == 1:
        v = mean_var
    elif scheme == 2:
        v = sig2 + 0.04 * ((yo + 2 * yc) / 3) ** 2
    elif scheme == 3:
        p = f * yo + (1 - f) * yc
        v = sig2 + d + (0 if point else e * stl) + (a * p) ** 2 + b * p
        if not point:
            q = 1 - np.exp(c * stl ** 2) if c < -1e-4 else (np.exp(c * stl ** 2) if c > 1e-4 else 1.0)
    else:
        v = sig2
    return v, q


def main():
    cs = crystal.symmetry(unit_cell=CELL, space_group_symbol=SYMBOL)
    uc = cs.unit_cell()
    nops = cs.space_group().order_z()
    ms = miller.build_set(cs, anomalous_flag=False, d_min=D_MIN)
    xs0 = structure(cs, [])
    site_mult = [sc.multiplicity() for sc in xs0.scatterers()]
    f2_true = f2_of(ms, xs0)
    idx = list(ms.indices())
    n = len(idx)
    stl = np.array([np.sqrt(uc.d_star_sq(h) / 4.0) for h in idx])
    icod = np.array([0 if k % 7 == 6 else (2 if k % 5 == 4 else 1) for k in range(n)])
    scale = np.array([0.0 if c == 0 else SC[c - 1] for c in icod])
    g_true = scale * f2_true
    # Groups: positions 1 and 2 of every six belong to the group closed by 3.
    fobs = np.zeros(n)
    for fo, gsum, k in groups([-1.0 if k % 6 in (1, 2) else 0.0 for k in range(n)], icod, g_true):
        fobs[k] = gsum
    for k in range(n):
        if k % 6 in (1, 2) and icod[k] != 0:
            fobs[k] = -1.0
    sigma = 0.02 * np.abs(fobs) + 0.5
    closed = groups(fobs, icod, g_true)
    sum_obs = float(sum(fo for fo in fobs if fo > 0))
    mean_var = float(np.mean([sigma[k] ** 2 for _, _, k in closed]))
    nobs = len(closed)
    # Profile points over the reflections: point e takes n_e = 1 + e % 4
    # reflections ending (in file order) at k0.
    rng = np.random.default_rng(56)
    points, k0 = [], 3
    while k0 < n and len(points) < 40:
        m = 1 + len(points) % 4
        if k0 - m + 1 < 0:
            k0 += 1
            continue
        w = rng.uniform(0.1, 1.0, m)  # w[0] = w_1 .. w[m-1] = w_m
        ks = [k0 - i for i in range(m)]  # reflection of slot s0 + i
        yo = SC[0] * sum(w[m - 1 - i] * f2_true[ks[i]] for i in range(m))
        points.append((k0, m, w, yo, 0.02 * yo + 1.0, 0.1 * len(points)))
        k0 += m + 1
    psum = sum(p[3] for p in points)
    pmean_var = float(np.mean([p[4] for p in points]))

    lines = [header(SCRIPT, ["python3-cctbx", "python3-numpy"])]
    lines.append(f"cell {SYMBOL} | {' '.join(str(v) for v in CELL)}")
    for (label, species, x, y, z, b), mult in zip(ATOMS, site_mult):
        lines.append(f"atom {label} {LENGTHS[species]} {x} {y} {z} {b} {mult / nops:.6f} 0 0 0 0 0 0")
    for k, h in enumerate(idx):
        lines.append(f"refl {h[0]} {h[1]} {h[2]} {stl[k]:.8f} {fobs[k]:.6f} {sigma[k]:.6f} {icod[k]}")
    lines.append(f"obs {sum_obs:.6f} {nobs} {NPAR} {mean_var:.6f}")
    for k0, m, w, yo, var, x in points:
        lines.append(f"point {k0} {m} " + " ".join(f"{v:.6f}" for v in w) + f" {yo:.6f} {var:.6f} {x:.4f}")
    lines.append(f"pobs {psum:.6f} {pmean_var:.6f} {NPAR}")
    lines.append("weights " + " ".join(f"{v:.8f}" for v in WEIGHTS))
    for m, moves in MODELS.items():
        lines.append(f"model {m} " + " ".join(f"{a} {dx} {dy} {dz} {db}" for a, dx, dy, dz, db in moves))
    for m in [0] + list(MODELS):
        f2 = f2_true if m == 0 else f2_of(ms, structure(cs, MODELS[m]))
        g = scale * f2
        cl = groups(fobs, icod, g)
        costs = {"rf2": 100 * sum(abs(fo - gg) for fo, gg, _ in cl) / sum_obs}
        factor = sum_obs / float(np.sum(g))
        cl_s = groups(fobs, icod, g * factor)
        costs["rf2_scalef"] = 100 * sum(abs(fo - gg) for fo, gg, _ in cl_s) / sum_obs
        for scheme in (0, 1, 2, 3):
            s = 0.0
            for fo, gg, k in cl:
                v, q = variance(scheme, fo, gg, sigma[k] ** 2, mean_var, stl[k], False)
                s += q * (fo - gg) ** 2 / v
            costs[f"chi2_w{scheme}"] = s / (nobs - NPAR)
        yc = [SC[0] * sum(w[mm - 1 - i] * f2[k0 - i] for i in range(mm)) for k0, mm, w, _, _, _ in points]
        costs["prof_rf"] = 100 * sum(abs(p[3] - c) for p, c in zip(points, yc)) / psum
        pf = psum / sum(yc)
        costs["prof_rf_scalef"] = 100 * sum(abs(p[3] - c * pf) for p, c in zip(points, yc)) / psum
        for scheme in (0, 1, 2, 3):
            s = 0.0
            for p, c in zip(points, yc):
                v, _ = variance(scheme, p[3], c, p[4], pmean_var, 0.0, True)
                s += (p[3] - c) ** 2 / v
            costs[f"prof_chi2_w{scheme}"] = s / (len(points) - NPAR)
        for case, v in costs.items():
            lines.append(f"cost {m} {case} {v:.8g}")
    with open(OUT, "w") as fh:
        fh.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
