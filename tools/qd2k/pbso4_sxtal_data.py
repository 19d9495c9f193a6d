"""Single-crystal neutron F^2 of PbSO4 with anisotropic displacements and
Shelx-like extinction, for qd2k: the structure factors of cctbx (neutron
scattering lengths of the suite's table, betas given as cctbx u_star =
beta / (2 pi^2)) of every unique reflection with d >= 0.7 A, observed as

    F2obs = scale * y * F^2,  y = (1 + 0.001 x F^2 lambda^3 / sin 2theta)^(-1/2)

(y from cctbx's shelx_extinction_correction, checked against the formula
written out), sigma = 0.02 F2obs + 0.5.

Writes examples/pbso4_sxtal/:
  pbso4_sxtal.int        the exact observations
  pbso4_sxtal_noisy.int  the same with Gaussian noise of their sigma (seeded)
  pbso4_sxtal.pcr        the control file, started from a moved model
and programs/qd2k/tests/data/pbso4_sxtal_expected.txt: the model's values of
the refined parameters by name, then per reflection h k l, sin(theta)/lambda,
F^2 and y.

    /usr/bin/python3 tools/qd2k/pbso4_sxtal_data.py
"""
import math
import os
import sys

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, ".."))
from fixture_header import header  # noqa: E402
from pcr_text import ATOM_HEADING, cycles_head, pattern_block, phase_head, space_group  # noqa: E402

from cctbx import crystal, miller, xray  # noqa: E402
from cctbx.array_family import flex  # noqa: E402
from cctbx.eltbx import xray_scattering  # noqa: E402

SCRIPT = "tools/qd2k/pbso4_sxtal_data.py"
PACKAGES = ["python3-cctbx", "python3-numpy"]
ROOT = os.path.join(HERE, "..", "..")
OUT = os.path.join(ROOT, "examples", "pbso4_sxtal")
EXPECTED = os.path.join(ROOT, "programs", "qd2k", "tests", "data", "pbso4_sxtal_expected.txt")

CELL = (8.482, 5.398, 6.959, 90.0, 90.0, 90.0)
LAMBDA = 0.8
D_MIN = 0.7
LENGTHS = {"Pb": 0.9405, "S": 0.2847, "O": 0.5803}
SCALE = 0.8
EXT1 = 8.0
# label, type, xyz, betas (11 22 33 12 13 23); the four atoms on the mirror
# at y = 1/4 have beta12 = beta23 = 0.
ATOMS = [
    ("Pb", "Pb", (0.18790, 0.25, 0.16670), (0.0055, 0.0110, 0.0068, 0.0, -0.0008, 0.0)),
    ("S", "S", (0.06540, 0.25, 0.68410), (0.0016, 0.0040, 0.0021, 0.0, 0.0003, 0.0)),
    ("O1", "O", (0.90820, 0.25, 0.59540), (0.0052, 0.0190, 0.0105, 0.0, 0.0012, 0.0)),
    ("O2", "O", (0.19400, 0.25, 0.54320), (0.0068, 0.0150, 0.0080, 0.0, -0.0015, 0.0)),
    ("O3", "O", (0.08110, 0.02720, 0.80860), (0.0050, 0.0095, 0.0072, 0.0011, 0.0007, -0.0009)),
]
TAGS = ("11", "22", "33", "12", "13", "23")
# The moved start: coordinates off, betas 1.3 times larger, scale 1.2
# times larger, a tenth of the extinction.
SHIFTS = {"Pb": (0.006, 0.0, -0.005), "S": (-0.008, 0.0, 0.007), "O1": (0.006, 0.0, 0.008),
          "O2": (-0.007, 0.0, -0.006), "O3": (0.005, -0.006, 0.007)}


def structure():
    cs = crystal.symmetry(unit_cell=CELL, space_group_symbol="P n m a")
    sc = flex.xray_scatterer()
    for label, t, xyz, beta in ATOMS:
        u_star = tuple(b / (2.0 * math.pi ** 2) for b in beta)
        sc.append(xray.scatterer(label=label, site=xyz, u=u_star, occupancy=1.0, scattering_type=t))
    xs = xray.structure(crystal_symmetry=cs, scatterers=sc)
    xs.scattering_type_registry(custom_dict={k: xray_scattering.gaussian(v) for k, v in LENGTHS.items()})
    return xs


def reflections(xs):
    ms = miller.build_set(xs.crystal_symmetry(), anomalous_flag=False, d_min=D_MIN)
    sg = xs.space_group()
    ms = ms.select(flex.bool([not sg.is_sys_absent(h) for h in ms.indices()]))
    f = ms.structure_factors_from_scatterers(xs, algorithm="direct").f_calc()
    uc = xs.unit_cell()
    rows = []
    for h, v in zip(f.indices(), f.data()):
        f2 = abs(v) ** 2
        y, _ = xray.shelx_extinction_correction(uc, LAMBDA, EXT1).compute(h, f2, False)
        th = math.asin(uc.stol(h) * LAMBDA)
        check = (1.0 + 0.001 * EXT1 * f2 * LAMBDA ** 3 / math.sin(2.0 * th)) ** -0.5
        assert abs(y - check) < 1e-9 * check, (h, y, check)
        rows.append((tuple(h), uc.stol(h), f2, y))
    return rows


def write_int(name, rows, noise=None):
    with open(os.path.join(OUT, name), "w") as fh:
        fh.write(header(SCRIPT, PACKAGES, comment="!") + "\n")
        fh.write("(3i4,2f14.4,i4,3f8.4)\n")
        fh.write(f"{LAMBDA:8.4f} 0 0\n")
        for h, _, f2, y in rows:
            obs = SCALE * y * f2
            sigma = 0.02 * obs + 0.5
            if noise is not None:
                obs += sigma * float(noise.standard_normal())
            fh.write(f"{h[0]:4d}{h[1]:4d}{h[2]:4d}{obs:14.4f}{sigma:14.4f}   1  0.0000  0.0000  0.0000\n")


def refined_names():
    names = ["Scale1", "Ext1"]
    for label, _, _, beta in ATOMS:
        names += [f"X_{label}", f"Y_{label}", f"Z_{label}"] if label == "O3" else [f"X_{label}", f"Z_{label}"]
    for label, _, _, beta in ATOMS:
        which = range(6) if label == "O3" else (0, 1, 2, 4)
        names += ["bet" + TAGS[i] + "_" + label for i in which]
    return names


def model_values():
    v = {"Scale1": SCALE, "Ext1": EXT1}
    for label, _, xyz, beta in ATOMS:
        for axis, x in zip("XYZ", xyz):
            v[f"{axis}_{label}"] = x
        for i, tag in enumerate(TAGS):
            v["bet" + tag + "_" + label] = beta[i]
    return v


def control():
    names = refined_names()
    code = {n: 10.0 * (i + 1) + 1.0 for i, n in enumerate(names)}
    c = lambda n: code.get(n, 0.0)  # noqa: E731
    lines = [
        "COMM PbSO4 single crystal: neutron F2 with anisotropic displacements and extinction",
        header(SCRIPT, PACKAGES, comment="!"),
        "!Job Npr Nph Nba Nex Nsc Nor Dum Iwg Ilo Ias Res Ste Nre Cry Uni Cor Opt Aut",
        "   1   0   1   0   0   0   0   0   0   0   0   0   0   0   1   0   0   0   1",
        "!",
        "!Ipr Ppl Ioc Mat Pcr Ls1 Ls2 Ls3 NLI Prf Ins Rpa Sym Hkl Fou Sho Ana",
        "   0   0   1   0   1   0   0   0   0   1   0   0   0   0   5   0   0",
        *cycles_head(15, len(names)),
        *phase_head("PbSO4", 5),
        space_group(),
        ATOM_HEADING,
    ]
    for label, t, xyz, beta in ATOMS:
        s = SHIFTS[label]
        x = [xyz[i] + s[i] for i in range(3)]
        occ = 0.5 if label != "O3" else 1.0
        lines.append(f"{label:<6} {t.upper():<6} {x[0]:8.5f} {x[1]:8.5f} {x[2]:8.5f}  0.00000 {occ:9.5f}   0   0   2    0")
        lines.append(f"              {c('X_' + label):8.2f} {c('Y_' + label):8.2f} {c('Z_' + label):8.2f}     0.00      0.00")
        lines.append("".join(f"{1.3 * b:10.5f}" for b in beta))
        lines.append("".join(f"{c('bet' + tag + '_' + label):10.2f}" for tag in TAGS))
    lines += pattern_block(CELL, scale=1.2 * SCALE, scale_code=c("Scale1"), ext1=0.1 * EXT1, ext1_code=c("Ext1"))
    return "\n".join(lines) + "\n"


def main():
    os.makedirs(OUT, exist_ok=True)
    xs = structure()
    rows = reflections(xs)
    write_int("pbso4_sxtal.int", rows)
    write_int("pbso4_sxtal_noisy.int", rows, np.random.default_rng(53))
    with open(os.path.join(OUT, "pbso4_sxtal.pcr"), "w") as fh:
        fh.write(control())
    with open(EXPECTED, "w") as fh:
        fh.write(header(SCRIPT, PACKAGES) + "\n")
        values = model_values()
        fh.write("# param name value (the model of the data)\n")
        for n in refined_names():
            fh.write(f"param {n} {values[n]:.8g}\n")
        fh.write("# refl h k l sin(theta)/lambda F2 y\n")
        for h, s, f2, y in rows:
            fh.write(f"refl {h[0]} {h[1]} {h[2]} {s:.8f} {f2:.8e} {y:.9f}\n")


if __name__ == "__main__":
    main()
