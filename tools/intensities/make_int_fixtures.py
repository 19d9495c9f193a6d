#!/usr/bin/python3
"""Integrated-intensity fixtures of refinement/intensities/tests/data.

F^2 of PbSO4 (Pnma, neutron scattering lengths) from cctbx, written as .int
files in several layouts, with the counts and sums the reader must give
(numpy); and the extinction factors of the isotropic Shelx-like model
(cctbx shelx_extinction_correction) and of the Becker-Coppens models (numpy,
written out from their formulas) for a table of reflections.

    /usr/bin/python3 tools/intensities/make_int_fixtures.py
"""
import math
import os
import sys

import numpy as np
from cctbx import crystal, miller, xray, uctbx
from cctbx.array_family import flex

sys.path.insert(0, os.path.join(os.path.dirname(__file__), ".."))
from fixture_header import header  # noqa: E402

SCRIPT = "tools/intensities/make_int_fixtures.py"
OUT = os.path.join(os.path.dirname(__file__), "..", "..", "refinement", "intensities", "tests", "data")
HEAD = header(SCRIPT, ["python3-cctbx", "python3-numpy"], comment="!")

CELL = (8.482, 5.398, 6.959, 90, 90, 90)
LAMBDA = 0.8
RMUB = 3.0


def pbso4():
    cs = crystal.symmetry(unit_cell=CELL, space_group_symbol="P n m a")
    sites = [("Pb", "Pb", (0.1879, 0.25, 0.1667), 1.4), ("S", "S", (0.0654, 0.25, 0.6841), 0.4),
             ("O1", "O", (0.9082, 0.25, 0.5954), 1.9), ("O2", "O", (0.1940, 0.25, 0.5432), 1.6),
             ("O3", "O", (0.0811, 0.0272, 0.8086), 1.3)]
    sc = flex.xray_scatterer()
    for label, el, site, b in sites:
        sc.append(xray.scatterer(label=label, site=site, b=b, scattering_type=el))
    xs = xray.structure(crystal_symmetry=cs, scatterers=sc)
    xs.scattering_type_registry(table="neutron")
    return xs


def reflections(xs):
    ms = miller.build_set(xs, anomalous_flag=False, d_min=1.2)
    f = ms.structure_factors_from_scatterers(xs, algorithm="direct").f_calc()
    return [(h, abs(v) ** 2) for h, v in zip(f.indices(), f.data())]


def write(name, lines):
    with open(os.path.join(OUT, name), "w", newline="") as fh:
        fh.write("".join(lines))


def stats(values, sigmas):
    v = np.array(values, dtype=np.float64)
    s = np.array(sigmas, dtype=np.float64)
    obs = v >= RMUB * s
    return {"nobserv": int(obs.sum()), "sumf2": float(v[obs].sum()), "sumf2w": float(((v[obs] / s[obs]) ** 2).sum()),
            "sumf": float(np.sqrt(v[obs]).sum()), "meanvar": float((s[obs] ** 2).mean())}


def main():
    xs = pbso4()
    refl = reflections(xs)
    rng = np.random.default_rng(49)
    rows = []
    for h, f2 in refl:
        sig = max(0.5, 0.03 * f2 + rng.uniform(0.0, 2.0))
        rows.append((h, round(f2, 2), round(sig, 2)))
    # Layout A, F^2, a format with three final reals.
    a = [HEAD + "\n", "(3i4,2f12.2,i4,3f8.4)\n", f"{LAMBDA:.4f} 0 0\n"]
    for (h, f2, s) in rows:
        a.append(f"{h[0]:4d}{h[1]:4d}{h[2]:4d}{f2:12.2f}{s:12.2f}{1:4d}{0.0:8.4f}{0.0:8.4f}{0.0:8.4f} ref\r\n")
    write("pbso4_f2.int", a)
    st = stats([r[1] for r in rows], [r[2] for r in rows])
    # Layout A with F and sigma(F), a short format completed by the reader.
    b = [HEAD + "\n", "! a comment before the format\n", "(3i4,2f10.3,i4)\n", f"{LAMBDA:.4f} 1 0\n"]
    fvals = []
    for (h, f2, s) in rows:
        f = math.sqrt(f2)
        sf = max(0.01, round(s / (2.0 * f), 3)) if f > 0 else 0.5
        fvals.append((h, round(f, 3), sf))
        b.append(f"{h[0]:4d}{h[1]:4d}{h[2]:4d}{round(f, 3):10.3f}{sf:10.3f}{1:4d}\n")
    write("pbso4_f.int", b)
    fv = np.array([r[1] for r in fvals], dtype=np.float32)
    fs = np.array([r[2] for r in fvals], dtype=np.float32)
    f2 = fv * fv
    s2 = np.float32(2.0) * fv * fs
    obs_f = fv >= RMUB * fs
    obs_f2 = f2 >= RMUB * s2
    with open(os.path.join(OUT, "pbso4_expected.txt"), "w") as fh:
        fh.write(HEAD.replace("!", "#", 1) + "\n")
        fh.write("# file nref nobserv sumf sumf2 sumf2w meanvariance\n")
        fh.write(f"pbso4_f2.int {len(rows)} {st['nobserv']} {st['sumf']:.6g} {st['sumf2']:.8g} {st['sumf2w']:.8g} "
                 f"{st['meanvar']:.8g}\n")
        fh.write(f"pbso4_f.int {len(rows)} {int(obs_f.sum())} {float(fv[obs_f].sum()):.8g} "
                 f"{float(f2[obs_f2].sum()):.8g} {float(((f2[obs_f2] / s2[obs_f2]) ** 2).sum()):.8g} "
                 f"{float((s2[obs_f2] ** 2).sum() / obs_f.sum()):.8g}\n")
    # Extinction factors: h k l F^2 lambda x model2 value -> y.
    uc = uctbx.unit_cell(CELL)
    ext = [HEAD.replace("!", "#", 1), "# h k l F2 lambda model Ext1 Ext2 y"]
    for (h, f2) in refl[::7][:12]:
        for lam in (0.8, 1.5):
            if uc.stol(h) * lam >= 1.0:
                continue
            y, _ = xray.shelx_extinction_correction(uc, lam, 0.05).compute(h, f2, False)
            ext.append(f"{h[0]} {h[1]} {h[2]} {f2:.6f} {lam} 1 0.05 0 {y:.9g}")
            th = math.asin(uc.stol(h) * lam)
            x = math.cos(2 * th)
            volume = uc.volume()
            r1 = 2000.0 * lam ** 3 / (math.sin(2 * th) * volume ** 2)
            for model, x1, x2 in ((2, 0.3, 0.02), (3, 0.3, 0.02)):
                if model == 2:
                    ca, cb = 0.58 + 0.48 * x + 0.24 * x * x, 0.02 - 0.025 * x
                    t = lam / math.sin(2 * th)
                    aa = 1.5 * x1 / t
                    phi = (1 + aa * aa / (2 * x2 * x2)) ** -0.5
                else:
                    ca = 0.025 + 0.285 * x
                    cb = 0.15 - 0.2 * (0.75 - x) ** 2 if x > 0 else -0.45 * x
                    t = lam / math.sin(2 * th)
                    aa = 1.5 * x1 / t
                    phi = 1 / (1 + aa / (1.5 * x2))
                xx = r1 * f2 * x1 * phi / t
                y = (1 + 2 * xx + ca * xx * xx / (1 + cb * xx)) ** -0.5
                ext.append(f"{h[0]} {h[1]} {h[2]} {f2:.6f} {lam} {model} {x1} {x2} {y:.9g}")
    with open(os.path.join(OUT, "extinction_expected.txt"), "w") as fh:
        fh.write("\n".join(ext) + "\n")


if __name__ == "__main__":
    main()
