#!/usr/bin/python3
"""Laue fixtures of refinement/intensities/tests/data.

PbSO4 (Pnma, neutron scattering lengths of the suite's tables) observed on a
white beam: unique reflections and equivalents at several wavelengths, in two
reflection files, with harmonic groups (a partner (2h 2k 2l) at lambda/2 with
a negative intensity above the observation that measures both), forbidden
reflections and observations outside the wavelength band.

    Iobs = scale * 4 (d/lambda)^2 * F(lambda) * E(nu) * y * F^2

F is the exponential of Chebyshev polynomials (numpy chebval), E the
Chebyshev efficiency over cos(nu), y the Shelx-like extinction of cctbx
(shelx_extinction_correction), F^2 from cctbx.

Files:
  laue_pbso4_a.hkl, laue_pbso4_b.hkl   the two reflection files
  laue_pbso4_expected.txt              per stored row: set, h k l, ICOD, the
      base factor, the cctbx asu index, F, E, y, F^2 and Icalc; the
      wavelength histogram (numpy, the bisection rule of the bins) and the
      number of unique reflections in the sin(theta)/lambda range
  flux_histogram.dat                   a fixed spectrum with "!", XY and TIT lines
  laue_factors.txt                     factors of the other models
  laue_cycle.txt                       one cycle at moved parameters: Icalc,
      the normal matrix and vector from central differences (numpy), and
      the R factors and chi2 of every weighting scheme

    /usr/bin/python3 tools/intensities/make_laue_fixtures.py
"""
import math
import os
import sys

import numpy as np
from cctbx import adptbx, crystal, miller, xray
from cctbx.array_family import flex
from cctbx.eltbx import xray_scattering

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, ".."))
sys.path.insert(0, os.path.join(HERE, "..", "structure_factors"))
from fixture_header import header  # noqa: E402

os.chdir(os.path.join(HERE, "..", ".."))
from make_sf_fixtures import FERMI  # noqa: E402

SCRIPT = "tools/intensities/make_laue_fixtures.py"
OUT = os.path.join("refinement", "intensities", "tests", "data")
PACKAGES = ["python3-cctbx", "python3-numpy"]

CELL = (8.482, 5.398, 6.959, 90, 90, 90)
# label, species, x, y, z, biso, occupancy of the control file
ATOMS = [("Pb", "PB", 0.1879, 0.25, 0.1667, 1.4, 0.5), ("S", "S", 0.0654, 0.25, 0.6841, 0.4, 0.5),
         ("O1", "O", 0.9082, 0.25, 0.5954, 1.9, 0.5), ("O2", "O", 0.1940, 0.25, 0.5432, 1.6, 0.5),
         ("O3", "O", 0.0811, 0.0272, 0.8086, 1.3, 1.0)]
STL_MIN, STL_MAX, DELTA = 0.08, 0.42, 0.01
LMIN, LMAX, LNORM = 0.8, 2.0, 1.3
MODEL = {"scale": 2.5, "ext1": 0.02, "cheb": [0.3, -0.15, 0.05], "eff": [0.1, -0.05]}
RMUB = 2.0


def structure(shift=None):
    cs = crystal.symmetry(unit_cell=CELL, space_group_symbol="P n m a")
    sc = flex.xray_scatterer()
    reg = {}
    for i, (label, species, x, y, z, b, _) in enumerate(ATOMS):
        site = [x, y, z]
        if shift and shift[0] == i:
            site[shift[1]] += shift[2]
        reg["T" + label] = xray_scattering.gaussian(FERMI[species])
        sc.append(xray.scatterer(label=label, site=tuple(site), u=adptbx.b_as_u(b), occupancy=1.0,
                                 scattering_type="T" + label))
    xs = xray.structure(crystal_symmetry=cs, scatterers=sc)
    xs.scattering_type_registry(custom_dict=reg)
    return xs


def f2_of(xs, indices):
    ms = miller.set(xs.crystal_symmetry(), flex.miller_index(indices), anomalous_flag=False)
    f = ms.structure_factors_from_scatterers(xs, algorithm="direct").f_calc()
    return [abs(v) ** 2 for v in f.data()]


def cheb_x(lam):
    mid, w = 0.5 * (LMIN + LMAX), LMAX - LMIN
    return 2.0 * (lam - mid) / w, 2.0 * (LNORM - mid) / w


def spectrum(lam, c):
    x, x0 = cheb_x(lam)
    cc = [0.0] + list(c)
    return math.exp(-(np.polynomial.chebyshev.chebval(x, cc) - np.polynomial.chebyshev.chebval(x0, cc)))


def efficiency(lam, nu, e):
    x, x0 = cheb_x(lam)
    ee = [0.0] + list(e)
    d = np.polynomial.chebyshev.chebval(x, ee) - np.polynomial.chebyshev.chebval(x0, ee)
    return 1.0 + d / math.cos(math.radians(nu))


def extinction(uc, h, lam, f2, x):
    y, _ = xray.shelx_extinction_correction(uc, lam, x).compute(h, f2, False)
    # The same factor written out: (1 + 0.001 x F^2 lambda^3 / sin 2theta)^(-1/2).
    th = math.asin(uc.stol(h) * lam)
    check = (1.0 + 0.001 * x * f2 * lam ** 3 / math.sin(2 * th)) ** -0.5
    assert abs(y - check) < 1e-9 * max(1.0, check), (y, check)
    return y


class Obs:
    def __init__(self, h, lam, nu, partner=False, fobs=None, sigma=None):
        # The wavelength and angle as the file writes them.
        self.h, self.lam, self.nu, self.partner = tuple(h), round(lam, 6), round(nu, 4), partner
        self.fobs, self.sigma = fobs, sigma


def icalc(uc, o, f2, m):
    d = uc.d(o.h)
    base = 4.0 * (d / o.lam) ** 2
    return m["scale"] * base * spectrum(o.lam, m["cheb"]) * efficiency(o.lam, o.nu, m["eff"]) * \
        extinction(uc, o.h, o.lam, f2, m["ext1"]) * f2


def build_observations(xs, rng):
    uc = xs.unit_cell()
    sg = xs.space_group()
    ms = miller.build_set(xs.crystal_symmetry(), anomalous_flag=False, d_min=0.5 / STL_MAX, d_max=0.5 / STL_MIN)
    uniq = [h for h in ms.indices() if not sg.is_sys_absent(h)]
    picks = rng.choice(len(uniq), size=40, replace=False)
    groups = []  # each a list of Obs, partners first

    def equivalent(h):
        eq = [tuple(e.h()) for e in miller.sym_equiv_indices(sg, h).indices()]
        eq += [tuple(-v for v in e) for e in eq]
        return eq[rng.integers(len(eq))]

    for i in picks:
        h = uniq[i]
        for _ in range(int(rng.integers(1, 4))):
            groups.append([Obs(equivalent(h), float(rng.uniform(0.85, 1.95)), float(rng.uniform(0.0, 40.0)))])
    # Harmonic groups: (2h 2k 2l) at lambda/2 beside h at lambda.
    small = [h for h in uniq if uc.stol(h) <= STL_MAX / 2 and uc.stol(h) >= STL_MIN]
    for i in rng.choice(len(small), size=5, replace=False):
        h = small[i]
        if sg.is_sys_absent(tuple(2 * v for v in h)):
            continue
        lam = float(rng.uniform(1.65, 1.95))
        nu = float(rng.uniform(0.0, 40.0))
        groups.append([Obs(tuple(2 * v for v in h), lam / 2, nu, partner=True), Obs(h, lam, nu)])
    order = rng.permutation(len(groups))
    groups = [groups[i] for i in order]
    # Forbidden reflections and observations outside the band (the last at
    # lambda_max itself is inside).
    extra = [[Obs((0, 1, 0), 1.2, 10.0, fobs=50.0, sigma=3.0)], [Obs((1, 0, 0), 1.3, 5.0, fobs=40.0, sigma=2.0)],
             [Obs(uniq[picks[0]], 0.7, 12.0)], [Obs(uniq[picks[1]], 2.3, 12.0)], [Obs(uniq[picks[2]], LMAX, 3.0)]]
    return groups[:len(groups) // 2] + extra[:2], groups[len(groups) // 2:] + extra[2:]


def fill(xs, sets, m):
    uc = xs.unit_cell()
    for groups in sets:
        for g in groups:
            f2s = f2_of(xs, [o.h for o in g])
            for o, f2 in zip(g, f2s):
                o.f2 = f2
                o.ic = icalc(uc, o, f2, m) if (LMIN <= o.lam <= LMAX and not xs.space_group().is_sys_absent(o.h)) else 0.0
            total = sum(o.ic for o in g)
            for o in g:
                if o.partner:
                    o.fobs, o.sigma = -1.0, 1.0
                elif o.fobs is None:
                    o.fobs = total
                    o.sigma = 0.02 * total + 0.5


def laue_line(uc, o):
    d = uc.d(o.h)
    return (f"{o.h[0]:4d}{o.h[1]:4d}{o.h[2]:4d} {o.fobs:14.5f} {o.sigma:10.5f}  0.0 {d:10.6f} 0.0 "
            f"{o.nu:9.4f} {o.lam:9.6f} 0.0 0.0\n")


def write_files(xs, sets):
    uc = xs.unit_cell()
    for name, groups in zip(("laue_pbso4_a.hkl", "laue_pbso4_b.hkl"), sets):
        with open(os.path.join(OUT, name), "w") as fh:
            fh.write(header(SCRIPT, PACKAGES, comment="!") + "\n")
            fh.write("!   h   k   l      Iobs      Sigma   X1   d   X3   Nu   Lambda  X6  X7\n")
            for g in groups:
                for o in g:
                    fh.write(laue_line(uc, o))
            fh.write("   0   0   0\n")


def rows_in_order(sets):
    return [(s + 1, o) for s, groups in enumerate(sets) for g in groups for o in g]


def histogram(rows):
    lmin, lmax = np.float32(LMIN), np.float32(LMAX)
    delta = np.float32((lmax - lmin) / np.float32(99.0))
    bins = np.array([lmin + np.float32(i) * delta for i in range(100)], dtype=np.float32)
    counts = np.zeros(100, dtype=int)
    for _, o in rows:
        lam = np.float32(o.lam)
        # 1 at or below the first position, 100 at or above the last, else
        # the i of bins[i-1] < lam <= bins[i].
        i = 100 if lam >= bins[99] else max(int(np.searchsorted(bins, lam, side="left")), 1)
        counts[i - 1] += 1
    return counts


def write_expected(xs, sets):
    uc = xs.unit_cell()
    sg = xs.space_group()
    rows = rows_in_order(sets)
    ms = miller.set(xs.crystal_symmetry(), flex.miller_index([o.h for _, o in rows]), anomalous_flag=False)
    asu = list(ms.map_to_asu().indices())
    full = miller.build_set(xs.crystal_symmetry(), anomalous_flag=False, d_min=0.5 / STL_MAX, d_max=0.5 / STL_MIN)
    n_unique = sum(1 for h in full.indices() if STL_MIN <= uc.stol(h) <= STL_MAX)
    with open(os.path.join(OUT, "laue_pbso4_expected.txt"), "w") as fh:
        fh.write(header(SCRIPT, PACKAGES) + "\n")
        fh.write("# row: set h k l icod base asu_h asu_k asu_l F E y F2 Icalc\n")
        for (s, o), a in zip(rows, asu):
            inside = LMIN <= o.lam <= LMAX
            icod = 0 if (sg.is_sys_absent(o.h) or not inside) else 1
            d = uc.d(o.h)
            fh.write("row %d %d %d %d %d %.9g %d %d %d %.9g %.9g %.9g %.9g %.9g\n" % (
                s, *o.h, icod, 4.0 * (d / o.lam) ** 2, *a, spectrum(o.lam, MODEL["cheb"]),
                efficiency(o.lam, o.nu, MODEL["eff"]),
                extinction(uc, o.h, o.lam, o.f2, MODEL["ext1"]) if inside else 1.0, o.f2, o.ic))
        fh.write("hist " + " ".join(str(c) for c in histogram(rows)) + "\n")
        fh.write("unique %d\n" % n_unique)


def write_histogram_file():
    lam = np.linspace(0.6, 2.4, 37)
    flux = 1.0 + 0.8 * np.exp(-((lam - 1.2) / 0.5) ** 2)
    with open(os.path.join(OUT, "flux_histogram.dat"), "w") as fh:
        fh.write(header(SCRIPT, PACKAGES, comment="!") + "\n")
        fh.write("TITLE  incident flux of a white beam\n")
        fh.write("XYDATA\n")
        fh.write("! lambda   flux\n")
        for i, (a, b) in enumerate(zip(lam, flux)):
            fh.write(f"{a:10.5f} {b:12.6f}\n")
            if i == 10:
                fh.write("\n")
    return lam, flux


def write_factors(xs, hist):
    """Factors of the anisotropic extinction, a refinable histogram of four
    knots and the fixed histogram, for a few observations."""
    uc = xs.unit_cell()
    knots_l, knots_v = [0.8, 1.2, 1.6, 2.0], [1.0, 1.5, 1.2, 0.7]
    ext = [0.01, 0.02, 0.015, 0.002, -0.001, 0.003]
    cases = [((1, 2, 3), 1.05, 12.0, 350.0), ((2, 0, 4), 1.2, 30.0, 120.0), ((3, 1, 1), 1.6, 7.0, 800.0),
             ((-1, 3, 2), 1.9, 0.0, 45.0), ((4, 2, 0), 0.9, 22.0, 210.0)]
    with open(os.path.join(OUT, "laue_factors.txt"), "w") as fh:
        fh.write(header(SCRIPT, PACKAGES) + "\n")
        fh.write("# aniso h k l lambda nu F2 y  (Shelx-like anisotropic, neutrons, Ext1..6 %s)\n"
                 % " ".join(map(str, ext)))
        fh.write("# knots h k l lambda nu F2 F (knots %s, values %s)\n"
                 % (" ".join(map(str, knots_l)), " ".join(map(str, knots_v))))
        fh.write("# fixed h k l lambda nu F2 F  (flux_histogram.dat)\n")
        for h, lam, nu, f2 in cases:
            stl = uc.stol(h)
            s = stl * lam
            b = 0.001 * f2 * lam ** 3 / math.sin(2 * math.asin(s)) * 0.25 / stl ** 2
            mm = [h[0] ** 2, h[1] ** 2, h[2] ** 2, h[0] * h[1], h[0] * h[2], h[1] * h[2]]
            q = sum(e * m for e, m in zip(ext, mm))
            fh.write("aniso %d %d %d %.6f %.4f %.4f %.9g\n" % (*h, lam, nu, f2, (1 + q * b) ** -0.5))
            fh.write("knots %d %d %d %.6f %.4f %.4f %.9g\n" % (*h, lam, nu, f2, np.interp(lam, knots_l, knots_v)))
            fh.write("fixed %d %d %d %.6f %.4f %.4f %.9g\n" % (*h, lam, nu, f2, np.interp(lam, hist[0], hist[1])))


# Parameters of the cycle fixture, in the order of their numbers.
START = {"scale": 2.5 * 1.3, "ext1": 0.01, "cheb": [0.25, -0.1, 0.05], "eff": [0.12, -0.05]}
PARAMS = ["scale", "ext1", "C1", "C2", "E1", "Pb_x", "O3_z"]


def model_with(m, name, delta):
    m = {k: (list(v) if isinstance(v, list) else v) for k, v in m.items()}
    shift = None
    if name == "scale":
        m["scale"] += delta
    elif name == "ext1":
        m["ext1"] += delta
    elif name in ("C1", "C2"):
        m["cheb"][int(name[1]) - 1] += delta
    elif name == "E1":
        m["eff"][0] += delta
    elif name == "Pb_x":
        shift = (0, 0, delta)
    elif name == "O3_z":
        shift = (4, 2, delta)
    return m, shift


def calc_all(rows, m, shift):
    xs = structure(shift)
    uc = xs.unit_cell()
    f2s = f2_of(xs, [o.h for _, o in rows])
    out = []
    for (_, o), f2 in zip(rows, f2s):
        inside = LMIN <= o.lam <= LMAX and not xs.space_group().is_sys_absent(o.h)
        out.append(icalc(uc, o, f2, m) if inside else 0.0)
    return np.array(out)


def write_cycle(sets):
    rows = rows_in_order(sets)
    ic = calc_all(rows, START, None)
    steps = {"scale": 1e-4, "ext1": 1e-5, "C1": 1e-5, "C2": 1e-5, "E1": 1e-5, "Pb_x": 1e-6, "O3_z": 1e-6}
    der = []
    for name in PARAMS:
        h = steps[name]
        mp, sp = model_with(START, name, h)
        mm, sm = model_with(START, name, -h)
        der.append((calc_all(rows, mp, sp) - calc_all(rows, mm, sm)) / (2 * h))
    der = np.array(der)
    fo = np.array([o.fobs for _, o in rows])
    sg = np.array([o.sigma for _, o in rows])
    stl = np.array([0.5 / structure().unit_cell().d(o.h) for _, o in rows])
    n = len(PARAMS)
    rjac, vx = np.zeros((n, n)), np.zeros(n)
    s, w = 0.0, np.zeros(n)
    for i in range(len(rows)):
        s += ic[i]
        w += der[:, i]
        if fo[i] < 0:
            continue
        if fo[i] >= RMUB * sg[i]:
            v = max(sg[i] ** 2, 1e-10)
            g = w / v
            vx += (fo[i] - s) * g
            rjac += np.outer(g, w)
        s, w = 0.0, np.zeros(n)
    with open(os.path.join(OUT, "laue_cycle.txt"), "w") as fh:
        fh.write(header(SCRIPT, PACKAGES) + "\n")
        fh.write("# start scale ext1 C1 C2 C3 E1 E2, then Pb x and O3 z moved by 0 (atoms as in the structure)\n")
        fh.write("start %.9g %.9g %.9g %.9g %.9g %.9g %.9g\n" % (
            START["scale"], START["ext1"], *START["cheb"], *START["eff"]))
        fh.write("params " + " ".join(PARAMS) + "\n")
        for i, (_, o) in enumerate(rows):
            fh.write("icalc %.9g\n" % ic[i])
        for p in range(n):
            fh.write("vx %.9g\n" % vx[p])
        for p in range(n):
            fh.write("rjac " + " ".join("%.9g" % rjac[p, q] for q in range(n)) + "\n")
        # Agreement factors of the closing rows for each weighting scheme.
        wght = [0.0, 0.05, 0.3, -0.5, 1.0, 0.01, 0.5]  # the WGHT record: a..f from the second
        fh.write("# rfac iwgt RF RF2 RF2w chi2 nobserv (npar_atoms 0; WGHT %s)\n" % " ".join(map(str, wght)))
        icod = np.array([1 if (LMIN <= o.lam <= LMAX and not structure().space_group().is_sys_absent(o.h)) else 0
                         for _, o in rows])
        mean_var = np.mean([sg[i] ** 2 for i in range(len(rows)) if fo[i] >= RMUB * sg[i] and icod[i] != 0])
        for iwgt in (0, 1, 2, 3):
            rf = rf2 = chi = sw = sumf = sumf2 = 0.0
            nobs = 0
            s = 0.0
            for i in range(len(rows)):
                s += ic[i]
                if fo[i] < 0:
                    continue
                b = s
                s = 0.0
                if not (fo[i] >= RMUB * sg[i] and icod[i] != 0):
                    continue
                nobs += 1
                sumf += math.sqrt(fo[i])
                sumf2 += fo[i]
                rf += abs(math.sqrt(fo[i]) - math.sqrt(abs(b)))
                rf2 += abs(fo[i] - b)
                q = 1.0
                if iwgt == 1:
                    e = mean_var
                elif iwgt == 2:
                    pp = (2 * b + fo[i]) / 3
                    e = sg[i] ** 2 + 0.01 * pp * pp
                elif iwgt == 3:
                    wa, wb, wc, wd, we, wf = wght[1:]
                    t = stl[i]
                    q = 1 - math.exp(wc * t * t) if wc < -1e-4 else (math.exp(wc * t * t) if wc > 1e-4 else 1.0)
                    pp = wf * fo[i] + (1 - wf) * b
                    e = sg[i] ** 2 + wd + we * t + (wa * pp) ** 2 + wb * pp
                else:
                    e = sg[i] ** 2
                chi += q * (fo[i] - b) ** 2 / e
                sw += q * fo[i] ** 2 / e
            fh.write("rfac %d %.9g %.9g %.9g %.9g %d\n" % (
                iwgt, 100 * rf / sumf, 100 * rf2 / sumf2, 100 * math.sqrt(chi / sw), chi / nobs, nobs))


def main():
    rng = np.random.default_rng(50)
    xs = structure()
    sets = build_observations(xs, rng)
    fill(xs, sets, MODEL)
    write_files(xs, sets)
    write_expected(xs, sets)
    hist = write_histogram_file()
    write_factors(xs, hist)
    write_cycle(sets)


if __name__ == "__main__":
    main()
