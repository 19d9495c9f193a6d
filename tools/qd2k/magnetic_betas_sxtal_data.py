"""Single-crystal neutron F^2 of magnetic phases whose atoms vibrate
anisotropically, for qd2k: the magnetic kinds whose atom lines carry
beta11, beta22 and beta33 themselves.

The antiferromagnet of afm_domains_sxtal_data.py (imported from it): Fe at
0,0,0 carrying m and Fe at 1/2,1/2,1/2 carrying -m in the tetragonal cell
a = 4.2, c = 6.1 A, one domain, the moment m = (Mx, 0, Mz) in the a-c plane.
Only the magnetic reflections (h + k + l odd) are observed, with
sin(theta)/lambda <= 0.8. Each Fe vibrates with betas beta11 != beta22 !=
beta33 (no cross terms), the phase describes the cell in P 1 with the two
atoms given.

For every reflection:

    M   = 0.26954 sum m_j f(s) DW_j(h) exp(2 pi i h.r_j)   (numpy)
          DW_j cctbx's adptbx.debye_waller_factor_u_star of the betas as
          u_star = beta / (2 pi^2), f = <j0> of Fe3+ (python3-periodictable)
    F2  = |M - e (e.M)|^2,   e the unit scattering vector (Cartesian)
    F2obs = SCALE F2 + Gaussian noise of sigma = 0.01 SCALE F2 + 0.05 (seeded)

Kinds (the control files' phase and atom lines):

    jbt1   Jbt 1: moments by Cartesian components, the betas on the third
           atom line (Ix Iy Iz beta11 beta22 beta33 MagPh)
    spher  Jbt -1: the same moments in spherical form (Rm, Rphi, Rtheta:
           the length, phi = 0 and theta from c), the length and theta
           refined
    basis  Jbt 10, Isy -2: moments by two basis functions (along a and c,
           coefficients C1 and C2), atoms with moment and betas (N_t 3);
           the nuclear parts of the observed reflections are zero

The control files refine Mx, Mz and the three betas (the two atoms share
codes, the moment of Fe2 with negative codes) from a start off the model;
the scale is fixed (it is one with the moment's length).

Writes programs/qd2k/tests/data/:
  magnetic_betas.int     the noisy observations
and per kind K:
  K_betas.pcr            the control file, started from a moved model
  K_betas_model.pcr      the same at the model, nothing refined
  K_betas_expected.txt   the model's values of the refined parameters by
                         name, then per reflection h k l,
                         sin(theta)/lambda and F2 (without the scale)

    /usr/bin/python3 tools/qd2k/magnetic_betas_sxtal_data.py
"""
import math
import os
import sys

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, ".."))
sys.path.insert(0, HERE)
from pcr_text import pattern_block, phase_head  # noqa: E402
import afm_domains_sxtal_data as afm  # noqa: E402

from cctbx import adptbx  # noqa: E402

SCRIPT = "tools/qd2k/magnetic_betas_sxtal_data.py"
PACKAGES = ["python3-cctbx", "python3-numpy", "python3-periodictable"]
DATA = os.path.join(HERE, "..", "..", "programs", "qd2k", "tests", "data")

SCALE = 2.5
SEED = 136
S_MAX = 0.8
REL_SIGMA = 0.01
MODEL = {"Mx": 3.2, "Mz": 2.1, "b11": 0.0060, "b22": 0.0042, "b33": 0.0030}
START = {"Mx": 2.8, "Mz": 2.5, "b11": 0.0, "b22": 0.0085, "b33": 0.0065}
CODES = {"Mx": 11.0, "Mz": 21.0, "b11": 31.0, "b22": 41.0, "b33": 51.0}
SITES = ((0.0, 0.0, 0.0), (0.5, 0.5, 0.5))


def betas(v):
    return v["b11"], v["b22"], v["b33"]


def magnetic_f2(h, v):
    qc = np.array(h, dtype=float) / np.array([afm.A, afm.A, afm.C])
    dw = adptbx.debye_waller_factor_u_star(h, afm.u_star(betas(v)))
    mu = np.array([v["Mx"], 0.0, v["Mz"]])
    return math.sqrt(float(qc @ qc) / 4.0), afm.perp2(h, [(r, dw * sign * mu) for sign, r in zip((1.0, -1.0), SITES)])


def reflections():
    rows = []
    hmax, lmax = int(2 * S_MAX * afm.A) + 1, int(2 * S_MAX * afm.C) + 1
    for h in range(hmax + 1):
        for k in range(hmax + 1):
            for l in range(lmax + 1):
                if (h + k + l) % 2 == 0:
                    continue
                s, f2 = magnetic_f2((h, k, l), MODEL)
                if s <= S_MAX and f2 > 1e-6:
                    rows.append(((h, k, l), s, f2))
    return rows


def spherical(v):
    """The moment of Fe1 in spherical form: length, phi, theta (degrees)."""
    return math.hypot(v["Mx"], v["Mz"]), 0.0, math.degrees(math.atan2(v["Mx"], v["Mz"]))


def moment_line_atoms(v, code, spherical_form):
    """The four lines of each Fe of the layout of Jbt 1 (components) or -1
    (spherical form); the moment of Fe2 is that of Fe1 reversed."""
    lines = []
    for n, (sign, r) in enumerate(zip((1.0, -1.0), SITES), 1):
        c = {k: code(x) for k, x in CODES.items()}
        if spherical_form:
            m, phi, theta = spherical(v)
            moment = (sign * m, phi, theta)
            codes = (sign * c["Mx"], 0.0, c["Mz"])
        else:
            moment = (sign * v["Mx"], 0.0, sign * v["Mz"])
            codes = (sign * c["Mx"], 0.0, sign * c["Mz"])
        lines += [
            f"Fe{n}    MFE3   1  0 " + "".join(f"{x:8.5f}" for x in r) + " 0.00000  1.00000" +
            "".join(f"{x:10.5f}" if spherical_form else f"{x:8.3f}" for x in moment),
            "                      0.00    0.00    0.00    0.00     0.00" + "".join(f"{x:8.2f}" for x in codes),
            "     0.000   0.000   0.000" + "".join(f"{v[k]:8.5f}" for k in ("b11", "b22", "b33")) + "  0.00000",
            "      0.00    0.00    0.00" + "".join(f"{c[k]:8.2f}" for k in ("b11", "b22", "b33")) + "     0.00",
        ]
    return lines


def basis_atoms(v, code):
    """The six lines of each Fe of the crystal and magnetic layout."""
    lines = []
    for n, (sign, r) in enumerate(zip((1.0, -1.0), SITES), 1):
        c = {k: sign * code(x) if k in ("Mx", "Mz") else code(x) for k, x in CODES.items()}
        lines += [
            f"Fe{n}    MFE3      1  0 " + "".join(f"{x:10.5f}" for x in r) + "   0.00000   1.00000    3    0",
            "                            0.00      0.00      0.00      0.00      0.00",
            f"  {sign * v['Mx']:10.5f}{sign * v['Mz']:10.5f}" + "   0.00000" * 5,
            f"  {c['Mx']:10.2f}{c['Mz']:10.2f}" + "      0.00" * 5,
            "  " + "".join(f"{v[k]:10.5f}" for k in ("b11", "b22", "b33")) + "   0.00000" * 3,
            "  " + "".join(f"{c[k]:10.2f}" for k in ("b11", "b22", "b33")) + "      0.00" * 3,
        ]
    return lines


def control(kind, v, refined):
    """The control file of a kind with the values v (keys of MODEL);
    refined: with the refinement codes (else none, the model calculated
    once)."""
    code = (lambda c: c) if refined else (lambda c: 0.0)  # noqa: E731
    lines = afm.job_head(SCRIPT, PACKAGES, "Tetragonal antiferromagnet with anisotropic atoms: magnetic F2 of a single "
                         "crystal", 0, 30 if refined else 1, len(CODES) if refined else 0)
    if kind in ("jbt1", "spher"):
        spherical_form = kind == "spher"
        lines += [
            *phase_head("Fe antiferromagnet, anisotropic atoms, moments " +
                        ("in spherical form" if spherical_form else "by components"), 2,
                        jbt=-1 if spherical_form else 1, isy=-1),
            "P 1                      <--Space group symbol for hkl generation",
            "!Nsym Cen Laue MagMat",
            "   1   1   1   1",
            "!",
            "SYMM  x,y,z",
            "MSYM  u,v,w,0.0",
            "!Atom   Typ  Mag Vek    X      Y      Z       Biso    Occ" +
            ("      Rm      Rphi  Rtheta" if spherical_form else "      Rx      Ry      Rz"),
            "!     Im   Iphi   Itheta  beta11  beta22  beta33    MagPh" if spherical_form else
            "!     Ix     Iy     Iz    beta11  beta22  beta33    MagPh",
            *moment_line_atoms(v, code, spherical_form),
        ]
    elif kind == "basis":
        lines += [
            *phase_head("Fe antiferromagnet, anisotropic atoms, moments by basis functions", 2, jbt=10, isy=-2),
            "P 1                      <--Space group symbol for hkl generation",
            "! Nsym   Cen  Laue Ireps N_Bas",
            "     1     1     1     1     2",
            "! Real(0)-Imaginary(1) indicator for Ci",
            "  0  0",
            "!",
            "SYMM x,y,z",
            "BASR  1 0 0  0 0 1",
            "!Atom   Typ    Mag Vek      X         Y         Z       Biso      Occ    N_type  Spc",
            *basis_atoms(v, code),
        ]
    lines += pattern_block((afm.A, afm.A, afm.C, 90.0, 90.0, 90.0), scale=SCALE)
    # The largest sin(theta)/lambda observed (Thmax) and the plot range, to
    # the digits a rewritten control file keeps.
    top = max(s for _, s, _ in reflections())
    lines[lines.index("!NCY  Eps  R_at  R_an  R_pr  R_gl") + 1] = (
        f"{30 if refined else 1:3d}  0.10  1.00  1.00  1.00  1.00      0.0000   0.000000 {top:10.4f}   0.000   0.000")
    lines += ["!  2Th1/TOF1    2Th2/TOF2  Pattern to plot", f"       0.000{top:12.4f}       1"]
    return "\n".join(lines) + "\n"


def write_kind(kind, rows, names, model=None):
    with open(os.path.join(DATA, f"{kind}_betas.pcr"), "w") as fh:
        fh.write(control(kind, START, True))
    with open(os.path.join(DATA, f"{kind}_betas_model.pcr"), "w") as fh:
        fh.write(control(kind, MODEL, False))
    with open(os.path.join(DATA, f"{kind}_betas_expected.txt"), "w") as fh:
        afm.write_params(fh, SCRIPT, PACKAGES, list(names.values()),
                         {name: (model or MODEL)[key] for key, name in names.items()})
        afm.write_f2(fh, rows)


def main():
    os.makedirs(DATA, exist_ok=True)
    rows = reflections()
    noise = np.random.default_rng(SEED)
    obs = []
    for _, _, f2 in rows:
        sigma = REL_SIGMA * SCALE * f2 + 0.05
        obs.append((SCALE * f2 + sigma * float(noise.standard_normal()), sigma))
    afm.write_int(os.path.join(DATA, "magnetic_betas.int"), SCRIPT, PACKAGES, [h for h, _, _ in rows], obs)
    betas = {"b11": "bet11_Fe1", "b22": "bet22_Fe1", "b33": "bet33_Fe1"}
    write_kind("jbt1", rows, {"Mx": "Rx_Fe1", "Mz": "Rz_Fe1", **betas})
    # The listing names positions 13-15 of a phase of basis functions C7-C9
    # whatever they hold.
    m, _, theta = spherical(MODEL)
    write_kind("spher", rows, {"Mx": "Rmom_Fe1", "Mz": "RThet_Fe1", **betas}, {**MODEL, "Mx": m, "Mz": theta})
    write_kind("basis", rows, {"Mx": "C1_Fe1", "Mz": "C2_Fe1", "b11": "C7_Fe1", "b22": "C8_Fe1", "b33": "C9_Fe1"})


if __name__ == "__main__":
    main()
