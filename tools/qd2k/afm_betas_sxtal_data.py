"""Single-crystal neutron F^2 of the tetragonal antiferromagnet of
examples/afm_domains_sxtal with anisotropic displacements, for qd2k.

The crystal and its two 90 degree magnetic domains are those of
afm_domains_sxtal_data.py (imported from it): Fe at 0,0,0 and 1/2,1/2,1/2
carrying +m and -m along a (domain 1, population 0.7) or b (domain 2), O
at 0,0,+-z and 1/2,1/2,1/2+-z. Every atom vibrates anisotropically, with
betas (exp(-h' beta h)) of the tetragonal sites: beta11 = beta22, beta33,
no cross terms; no isotropic B.

For every reflection h, k, l >= 0 with sin(theta)/lambda <= 0.6:

    F_N  cctbx's direct structure factor of the six atoms of the cell in
         P 1 with the suite's scattering lengths (Fe 0.945, O 0.5803) as
         constant form factors and the betas as u_star = beta / (2 pi^2)
    M_d  = 0.26954 sum m_d f(s) DW(h) exp(2 pi i h.r) over the two Fe, DW
         cctbx's adptbx.debye_waller_factor_u_star of the site,
         f = <j0> of Fe3+ (python3-periodictable), M_perp = M - e (e.M)
    F2   = |F_N|^2 + 0.7 |M_perp,1|^2 + 0.3 |M_perp,2|^2,  F2obs = 2.5 F2

The control file describes the crystal in the magnetic group P-1 (BNS 2.4)
with the domains as MAGDOM lines: O1 and O2 with N_t 2 (betas line), Fe1
and Fe2 with N_t 3 (moment and betas lines). It refines the scale, the
moment, z of O, the population of domain 1 and beta11, beta22, beta33 of
the oxygens and of the irons (the two atoms of a kind sharing codes), from
a start off the model.

Writes programs/qd2k/tests/data/:
  afm_betas.int            the exact observations
  afm_betas.pcr            the control file, started from a moved model
  afm_betas_model.pcr      the same at the model, nothing refined
  afm_betas_expected.txt   the model's values of the refined parameters by
                           name, then per reflection h k l,
                           sin(theta)/lambda and F2 (without the scale)

    /usr/bin/python3 tools/qd2k/afm_betas_sxtal_data.py
"""
import math
import os
import sys

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, ".."))
sys.path.insert(0, HERE)
from pcr_text import pattern_block  # noqa: E402
import afm_domains_sxtal_data as afm  # noqa: E402

from cctbx import adptbx, crystal, miller, xray  # noqa: E402
from cctbx.array_family import flex  # noqa: E402
from cctbx.eltbx import xray_scattering  # noqa: E402

SCRIPT = "tools/qd2k/afm_betas_sxtal_data.py"
PACKAGES = ["python3-cctbx", "python3-numpy", "python3-periodictable"]
DATA = os.path.join(HERE, "..", "..", "programs", "qd2k", "tests", "data")

# beta11, beta22, beta33 of each kind (beta11 = beta22 on the fourfold axis).
BETAS = {"Fe": (0.0060, 0.0060, 0.0030), "O": (0.0110, 0.0110, 0.0040)}
START_BETAS = {"Fe": (0.0050, 0.0052, 0.0024), "O": (0.0090, 0.0095, 0.0050)}
START = {"Scale1": 2.3, "Rx": 3.7, "Pop": 0.6, "Z": 0.325}
MODEL = {"Scale1": afm.SCALE, "Rx": afm.MOMENT, "Pop": afm.POPULATIONS[0], "Z": afm.Z_O}
# Refinement codes of the betas of each kind.
BETA_CODES = {"O": (51.0, 61.0, 71.0), "Fe": (81.0, 91.0, 101.0)}
NAMES = ("Scale1", "Rx_Fe1", "Z_O1", "Pop_MagD_1", "bet11_O1", "bet22_O1", "bet33_O1", "bet11_Fe1", "bet22_Fe1",
         "bet33_Fe1")


def structure(z):
    cs = crystal.symmetry(unit_cell=(afm.A, afm.A, afm.C, 90, 90, 90), space_group_symbol="P 1")
    sc = flex.xray_scatterer()
    for n, (el, r) in enumerate(afm.atoms(z)):
        sc.append(xray.scatterer(label=f"{el}{n}", site=r, u=afm.u_star(BETAS[el]), occupancy=1.0,
                                 scattering_type=el))
    xs = xray.structure(crystal_symmetry=cs, scatterers=sc)
    xs.scattering_type_registry(custom_dict={el: xray_scattering.gaussian(b) for el, b in afm.LENGTHS.items()})
    return cs, xs


def reflections():
    cs, xs = structure(afm.Z_O)
    hkl = [r[0] for r in afm.reflections()]
    ms = miller.set(cs, flex.miller_index(hkl), anomalous_flag=True)
    fn = ms.structure_factors_from_scatterers(xs, algorithm="direct").f_calc().data()
    rows = []
    for i, h in enumerate(hkl):
        qc = np.array(h, dtype=float) / np.array([afm.A, afm.A, afm.C])
        s2 = float(qc @ qc) / 4.0
        dws = [adptbx.debye_waller_factor_u_star(h, afm.u_star(BETAS[el])) for el, _ in afm.atoms(afm.Z_O)[:2]]
        perp2 = afm.magnetic_perp2(h, afm.Z_O, dws)
        f2 = abs(fn[i]) ** 2 + afm.POPULATIONS[0] * perp2[0] + afm.POPULATIONS[1] * perp2[1]
        rows.append((h, math.sqrt(s2), f2))
    return rows


def atom_lines(label, typ, mag, xyz, occ, n_t, xyz_codes, moment, moment_code, beta, codes):
    lines = [
        f"{label:<6s} {typ:<4s}   {mag:4d}  0 " + "".join(f"{v:10.5f}" for v in xyz) +
        f"   0.00000{occ:10.5f}{n_t:5d}    0",
        "                      " + "".join(f"{v:10.2f}" for v in xyz_codes) + "      0.00      0.00",
    ]
    if n_t == 3:
        lines += [f"  {moment:10.5f}" + "   0.00000" * 6, f"  {moment_code:10.2f}" + "      0.00" * 6]
    lines += ["  " + "".join(f"{v:10.5f}" for v in tuple(beta) + (0.0, 0.0, 0.0)),
              "  " + "".join(f"{v:10.2f}" for v in tuple(codes) + (0.0, 0.0, 0.0))]
    return lines


def control(v, betas, refined):
    """The control file with the values v (keys of START) and betas by kind;
    refined: with the refinement codes (else none, the model calculated
    once)."""
    code = (lambda c: c) if refined else (lambda c: 0.0)  # noqa: E731
    bc = {el: tuple(code(c) for c in BETA_CODES[el]) for el in BETA_CODES}
    z = v["Z"]
    lines = afm.control_head(SCRIPT, PACKAGES, "Tetragonal antiferromagnet with anisotropic displacements: neutron F2 "
                             "of a single crystal", "Fe-O antiferromagnet, anisotropic atoms", v, code, 0,
                             30 if refined else 1, len(NAMES) if refined else 0) + [
        *atom_lines("Fe1", "MFE3", 1, (0.0, 0.0, 0.0), 0.5, 3, (0.0, 0.0, 0.0), v["Rx"], code(21.0),
                    betas["Fe"], bc["Fe"]),
        *atom_lines("Fe2", "MFE3", 1, (0.5, 0.5, 0.5), 0.5, 3, (0.0, 0.0, 0.0), -v["Rx"], -code(21.0),
                    betas["Fe"], bc["Fe"]),
        *atom_lines("O1", "O", 0, (0.0, 0.0, z), 1.0, 2, (0.0, 0.0, code(31.0)), 0.0, 0.0, betas["O"], bc["O"]),
        *atom_lines("O2", "O", 0, (0.5, 0.5, 0.5 + z), 1.0, 2, (0.0, 0.0, code(31.0)), 0.0, 0.0, betas["O"],
                    bc["O"]),
    ] + pattern_block((afm.A, afm.A, afm.C, 90.0, 90.0, 90.0), scale=v["Scale1"], scale_code=code(11.0))
    return "\n".join(lines) + "\n"


def main():
    os.makedirs(DATA, exist_ok=True)
    rows = reflections()
    obs = [(o, 0.03 * o + 0.05) for o in (afm.SCALE * f2 for _, _, f2 in rows)]
    afm.write_int(os.path.join(DATA, "afm_betas.int"), SCRIPT, PACKAGES, [h for h, _, _ in rows], obs)
    with open(os.path.join(DATA, "afm_betas.pcr"), "w") as fh:
        fh.write(control(START, START_BETAS, True))
    with open(os.path.join(DATA, "afm_betas_model.pcr"), "w") as fh:
        fh.write(control(MODEL, BETAS, False))
    model = {"Scale1": afm.SCALE, "Rx_Fe1": afm.MOMENT, "Z_O1": afm.Z_O, "Pop_MagD_1": afm.POPULATIONS[0]}
    for el in ("O", "Fe"):
        for name, b in zip(("bet11", "bet22", "bet33"), BETAS[el]):
            model[f"{name}_{el}1"] = b
    with open(os.path.join(DATA, "afm_betas_expected.txt"), "w") as fh:
        afm.write_params(fh, SCRIPT, PACKAGES, NAMES, model)
        afm.write_f2(fh, rows)


if __name__ == "__main__":
    main()
