"""Single-crystal amplitudes F and sigma(F) with weak reflections written
as F = 0, for qd2k's test of the weights of such rows (Itypdata 1: the run
turns F into F^2 and sigma(F) into sigma(F^2)).

Each data set is cctbx's F^2 of a model, times a scale, with Gaussian noise
of sigma(F^2) = 0.02 F^2 + c (seeded), written as a data reduction writes
amplitudes: F = sqrt(F2obs) and sigma(F) = sigma(F^2) / 2F where F2obs
stands clear of its noise, and F = 0 with sigma(F) = sqrt(sigma(F^2)) (the
amplitude's uncertainty where the intensity is lost in its noise) for every
weaker row.

catio3_weak_f: CaTiO3 (P n m a, a 5.4423 b 7.6401 c 5.3796 A), X-rays of
Mo K-alpha1 (0.70932 A) with the suite's form factors (the coefficients of
library/scattering_tables/xray_ff_table_data.cpp) and its anomalous terms
at Mo K-alpha (anomalous_table_data.cpp), d >= 0.6 A, c = 2; the rows
with F2obs <= 0 written as F = 0.

pbso4_weak_f: PbSO4 (the round-robin model, isotropic B), neutrons of
0.8 A with the suite's scattering lengths, d >= 0.8 A, c = 0.5; the rows
with F2obs below sigma(F^2) written as F = 0.

modmag_weak_f: the modulated magnetic phase with propagation vectors of
modulated_magnetic_betas_data.py (its numpy F^2 of nuclear and magnetic
rows, its control file from the same start), the rows of layout E with
their vector numbers, c = 0.05; the rows with F2obs below sigma(F^2)
written as F = 0.

Writes programs/qd2k/tests/data/<name>.int (the amplitudes), <name>.pcr
(the control file, started with every free coordinate 0.01 off, the B 1.3
times and the scale 1.2 times the model's) and <name>_expected.txt (the
model's values of the refined parameters, "param name value").

    /usr/bin/python3 tools/qd2k/weak_amplitudes_data.py
"""
import math
import os
import sys

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, ".."))
sys.path.insert(0, os.path.join(HERE, "..", "structure_factors"))
sys.path.insert(0, HERE)
from fixture_header import header  # noqa: E402
from pcr_text import ATOM_HEADING, cycles_head, pattern_block, phase_head, space_group  # noqa: E402

from cctbx import adptbx, crystal, miller, xray  # noqa: E402
from cctbx.array_family import flex  # noqa: E402
from cctbx.eltbx import xray_scattering  # noqa: E402
import modulated_magnetic_betas_data as modmag  # noqa: E402

SCRIPT = "tools/qd2k/weak_amplitudes_data.py"
PACKAGES = ["python3-cctbx", "python3-numpy", "python3-periodictable"]
ROOT = os.path.join(HERE, "..", "..")
OUT = os.path.join(ROOT, "programs", "qd2k", "tests", "data")
MO_COLUMN = 3  # Cr, Fe, Cu, Mo, Ag


def suite_xray(species):
    """The suite's form factor of species as a cctbx gaussian, with its f'
    and f'' at Mo K-alpha."""
    cwd = os.getcwd()
    os.chdir(ROOT)  # the table reader takes the tables from the root
    try:
        import make_sf_fixtures as sf
    finally:
        os.chdir(cwd)
    z, a, b, c = sf.XRAY[species.lower()]
    fp, fdp = sf.ANOM[z - 1]
    return xray_scattering.gaussian(a, b, c), fp[MO_COLUMN], fdp[MO_COLUMN]


# name, job (0 X-rays, 1 neutrons), wavelength, cell, symbol, d_min, scale,
# c of sigma, zero rows (all non-positive, or all below sigma), atoms
# (label, type, xyz, Biso, occupancy, free axes), neutron lengths.
SETS = [
    dict(name="catio3_weak_f", title="CaTiO3 single crystal: Mo K-alpha1 amplitudes with non-positive F2 as F = 0",
         job=0, wavelength=0.70932, cell=(5.4423, 7.6401, 5.3796, 90.0, 90.0, 90.0), d_min=0.6, scale=0.05,
         c=2.0, zero="non-positive", seed=71,
         atoms=[("Ca", "Ca", (0.0350, 0.25, 0.9930), 0.60, 0.5, "XZ"),
                ("Ti", "Ti", (0.0, 0.0, 0.5), 0.40, 0.5, ""),
                ("O1", "O", (0.4840, 0.25, 0.0710), 0.70, 0.5, "XZ"),
                ("O2", "O", (0.2880, 0.0370, 0.7110), 0.75, 1.0, "XYZ")]),
    dict(name="pbso4_weak_f", title="PbSO4 single crystal: neutron amplitudes with the weak rows as F = 0",
         job=1, wavelength=0.8, cell=(8.482, 5.398, 6.959, 90.0, 90.0, 90.0), d_min=0.8, scale=0.8,
         c=0.5, zero="below sigma", seed=37,
         atoms=[("Pb", "Pb", (0.18790, 0.25, 0.16670), 1.40, 0.5, "XZ"),
                ("S", "S", (0.06540, 0.25, 0.68410), 0.40, 0.5, "XZ"),
                ("O1", "O", (0.90820, 0.25, 0.59540), 1.90, 0.5, "XZ"),
                ("O2", "O", (0.19400, 0.25, 0.54320), 1.40, 0.5, "XZ"),
                ("O3", "O", (0.08110, 0.02720, 0.80860), 1.20, 1.0, "XYZ")],
         lengths={"Pb": 0.9405, "S": 0.2847, "O": 0.5803}),
]
SHIFT = 0.01


def structure(s):
    cs = crystal.symmetry(unit_cell=s["cell"], space_group_symbol="P n m a")
    sps = cs.special_position_settings()
    sc = flex.xray_scatterer()
    registry = {}
    order = cs.space_group().order_z()
    for label, t, xyz, biso, occ, _ in s["atoms"]:
        mult = sps.site_symmetry(xyz).multiplicity()
        scat = xray.scatterer(label=label, site=xyz, u=adptbx.b_as_u(biso), occupancy=occ * order / mult,
                              scattering_type=t)
        if s["job"] == 0:
            registry[t], scat.fp, scat.fdp = suite_xray(t)
        else:
            registry[t] = xray_scattering.gaussian(s["lengths"][t])
        sc.append(scat)
    xs = xray.structure(special_position_settings=sps)
    xs.add_scatterers(sc)
    xs.scattering_type_registry(custom_dict=registry)
    return xs


def weak_row(exact, sigma2, rng, weak_rule):
    """h's amplitude and sigma(F) of the exact F2 with noise of sigma2, F = 0
    with sigma(F) = sqrt(sigma2) for a row weak_rule(obs, sigma2) calls
    weak; and whether it is."""
    obs = exact + sigma2 * float(rng.standard_normal())
    if weak_rule(obs, sigma2):
        return 0.0, math.sqrt(sigma2), True
    amplitude = math.sqrt(obs)
    return amplitude, sigma2 / (2.0 * amplitude), False


def observations(s, xs):
    """h, F, sigma(F) of every allowed unique reflection, and the count of
    rows written as F = 0."""
    ms = miller.build_set(xs.crystal_symmetry(), anomalous_flag=False, d_min=s["d_min"])
    sg = xs.space_group()
    ms = ms.select(flex.bool([not sg.is_sys_absent(h) for h in ms.indices()]))
    f = ms.structure_factors_from_scatterers(xs, algorithm="direct").f_calc()
    rng = np.random.default_rng(s["seed"])
    rows, zeros = [], 0
    rule = (lambda o, v: o <= 0.0) if s["zero"] == "non-positive" else (lambda o, v: o < v)  # noqa: E731
    for h, v in zip(f.indices(), f.data()):
        exact = s["scale"] * abs(v) ** 2
        amplitude, sigma, weak = weak_row(exact, 0.02 * exact + s["c"], rng, rule)
        rows.append((tuple(h), amplitude, sigma))
        zeros += weak
    return rows, zeros


def refined_names(s):
    names = ["Scale1"]
    for label, _, _, _, _, axes in s["atoms"]:
        names += [f"{axis}_{label}" for axis in axes]
    names += [f"Biso_{label}" for label, *_ in s["atoms"]]
    return names


def model_values(s):
    v = {"Scale1": s["scale"]}
    for label, _, xyz, biso, _, _ in s["atoms"]:
        for axis, x in zip("XYZ", xyz):
            v[f"{axis}_{label}"] = x
        v[f"Biso_{label}"] = biso
    return v


def control(s):
    names = refined_names(s)
    code = {n: 10.0 * (i + 1) + 1.0 for i, n in enumerate(names)}
    c = lambda n: code.get(n, 0.0)  # noqa: E731
    lines = [
        "COMM " + s["title"],
        header(SCRIPT, PACKAGES, comment="!"),
        "!Job Npr Nph Nba Nex Nsc Nor Dum Iwg Ilo Ias Res Ste Nre Cry Uni Cor Opt Aut",
        f"{s['job']:4d}   0   1   0   0   0   0   0   0   0   0   0   0   0   1   0   0   0   1",
        "!",
        "!Ipr Ppl Ioc Mat Pcr Ls1 Ls2 Ls3 NLI Prf Ins Rpa Sym Hkl Fou Sho Ana",
        "   0   0   1   0   1   0   0   0   0   1   0   0   0   0   0   0   0",
        *cycles_head(30, len(names)),
        *phase_head(s["name"], len(s["atoms"])),
        space_group(),
        ATOM_HEADING,
    ]
    for label, t, xyz, biso, occ, axes in s["atoms"]:
        x = [xyz[i] + (SHIFT * (1 if i != 1 else -1) if "XYZ"[i] in axes else 0.0) for i in range(3)]
        lines.append(f"{label:<6} {t.upper():<6} {x[0]:8.5f} {x[1]:8.5f} {x[2]:8.5f} {1.3 * biso:8.5f} "
                     f"{occ:9.5f}   0   0   0    0")
        lines.append(f"              {c('X_' + label):8.2f} {c('Y_' + label):8.2f} {c('Z_' + label):8.2f} "
                     f"{c('Biso_' + label):8.2f}      0.00")
    lines += pattern_block(s["cell"], scale=1.2 * s["scale"], scale_code=c("Scale1"), ext_model=0)
    return "\n".join(lines) + "\n"


VECTORS = dict(name="modmag_weak_f", c=0.05, seed=2207)


def write_vectors_set():
    """The set of a phase with propagation vectors (layout E)."""
    s = VECTORS
    rng = np.random.default_rng(s["seed"])
    rows, zeros = [], 0
    for h, _, f2 in modmag.reflections():
        exact = modmag.SCALE * f2
        amplitude, sigma, weak = weak_row(exact, 0.02 * exact + s["c"], rng, lambda o, v: o < v)
        rows.append((h, amplitude, sigma))
        zeros += weak
    modmag.write_int(os.path.join(OUT, s["name"] + ".int"), header(SCRIPT, PACKAGES, comment="!"), 1, rows)
    pcr = modmag.control(modmag.START, True)
    pcr = pcr.replace(header(modmag.SCRIPT, modmag.PACKAGES, comment="!"), header(SCRIPT, PACKAGES, comment="!"))
    pcr = pcr.replace("single-crystal F2", "amplitudes with the weak rows as F = 0")
    with open(os.path.join(OUT, s["name"] + ".pcr"), "w") as fh:
        fh.write(pcr)
    with open(os.path.join(OUT, s["name"] + "_expected.txt"), "w") as fh:
        fh.write(header(SCRIPT, PACKAGES) + "\n")
        fh.write(f"# {len(rows)} reflections, {zeros} of them written as F = 0\n")
        fh.write("# param name value (the model of the data)\n")
        for k, n in modmag.NAMES.items():
            fh.write(f"param {n} {modmag.MODEL[k]:.8g}\n")
    print(f"{s['name']}: {len(rows)} reflections, {zeros} as F = 0")


def main():
    write_vectors_set()
    for s in SETS:
        xs = structure(s)
        rows, zeros = observations(s, xs)
        with open(os.path.join(OUT, s["name"] + ".int"), "w") as fh:
            fh.write(header(SCRIPT, PACKAGES, comment="!") + "\n")
            fh.write("(3i4,2f12.4,i4,3f8.4)\n")
            fh.write(f"{s['wavelength']:8.5f} 1 0\n")
            for h, amplitude, sigma in rows:
                fh.write(f"{h[0]:4d}{h[1]:4d}{h[2]:4d}{amplitude:12.4f}{sigma:12.4f}   1"
                         "  0.0000  0.0000  0.0000\n")
        with open(os.path.join(OUT, s["name"] + ".pcr"), "w") as fh:
            fh.write(control(s))
        with open(os.path.join(OUT, s["name"] + "_expected.txt"), "w") as fh:
            fh.write(header(SCRIPT, PACKAGES) + "\n")
            fh.write(f"# {len(rows)} reflections, {zeros} of them written as F = 0\n")
            fh.write("# param name value (the model of the data)\n")
            values = model_values(s)
            for n in refined_names(s):
                fh.write(f"param {n} {values[n]:.8g}\n")
        print(f"{s['name']}: {len(rows)} reflections, {zeros} as F = 0")


if __name__ == "__main__":
    main()
