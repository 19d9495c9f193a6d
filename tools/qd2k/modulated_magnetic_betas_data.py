"""Single-crystal neutron F^2 of a modulated magnetic phase (Jbt 15) given
by operators with their time reversal (Isy 2), whose oxygens vibrate
anisotropically, for qd2k.

The tetragonal cell a = 4.2, c = 6.1 A described in P 1 (the one operator
"SYMM x,y,z +1"): Fe1 at 0,0,0 carrying m and Fe2 at 1/2,1/2,1/2 carrying
-m, m = (Mx, 0, Mz), both on the propagation vector k = (0,0,0) of the
magnetic reflections; O1 at 0,0,z and O2 at 1/2,1/2,1/2+z, without moment,
vibrating with betas beta11 != beta22 != beta33 (no cross terms, the two
sharing them). The nuclear structure is body-centred: the reflections with
h + k + l even are nuclear (ivk 0), those with h + k + l odd magnetic
(ivk 1); sin(theta)/lambda <= 0.7.

For every reflection, with numpy:

    F_N = sum b DW_j(h) exp(2 pi i h.r_j)        (h + k + l even)
    M   = 0.26954 sum m_j f(s) exp(-B s^2) exp(2 pi i h.r_j)   (odd)
    F2  = |F_N|^2, or |M - e (e.M)|^2
    F2obs = SCALE F2 + Gaussian noise of sigma = 0.01 SCALE F2 + 0.05 (seeded)

DW_j is cctbx's adptbx.debye_waller_factor_u_star of the betas as
u_star = beta / (2 pi^2) for the oxygens, exp(-B s^2) for the irons; b the
neutron scattering lengths of the suite's table (Fe 0.945, O 0.5803, in
10^-12 cm); f = <j0> of Fe3+ (python3-periodictable); e the unit
scattering vector (Cartesian).

The control file refines Mx, Mz and the three betas (the moment of Fe2
and the betas of O2 by the codes of Fe1 and O1) from a start off the
model; the scale is fixed.

Writes programs/qd2k/tests/data/:
  modmag_betas.int            the noisy observations
  modmag_betas.pcr            the control file, started from a moved model
  modmag_betas_model.pcr      the same at the model, nothing refined
  modmag_betas_expected.txt   the model's values of the refined parameters
                              by name, then per reflection h k l,
                              sin(theta)/lambda and F2 (without the scale)

    /usr/bin/python3 tools/qd2k/modulated_magnetic_betas_data.py
"""
import math
import os
import sys

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, ".."))
sys.path.insert(0, HERE)
from fixture_header import header  # noqa: E402
from pcr_text import pattern_block  # noqa: E402
import afm_domains_sxtal_data as afm  # noqa: E402

from cctbx import adptbx  # noqa: E402

SCRIPT = "tools/qd2k/modulated_magnetic_betas_data.py"
PACKAGES = ["python3-cctbx", "python3-numpy", "python3-periodictable"]
DATA = os.path.join(HERE, "..", "..", "programs", "qd2k", "tests", "data")

SCALE = 2.5
SEED = 1536
S_MAX = 0.7
REL_SIGMA = 0.01
Z_O = 0.2
B_FE = 0.4
MODEL = {"Mx": 3.2, "Mz": 2.1, "b11": 0.0090, "b22": 0.0060, "b33": 0.0040}
START = {"Mx": 2.8, "Mz": 2.5, "b11": 0.0050, "b22": 0.0090, "b33": 0.0060}
CODES = {"Mx": 11.0, "Mz": 21.0, "b11": 31.0, "b22": 41.0, "b33": 51.0}
FE = ((0.0, 0.0, 0.0), (0.5, 0.5, 0.5))
O = ((0.0, 0.0, Z_O), (0.5, 0.5, 0.5 + Z_O))
# The listing names positions 6 and 8 of a modulated phase as those of a
# moment in polar form whatever they hold.
NAMES = {"Mx": "Rmom_Fe1", "Mz": "PhRGB_Fe1", "b11": "bet11_O1", "b22": "bet22_O1", "b33": "bet33_O1"}


def f2_of(h, v):
    """sin(theta)/lambda and F2 of the reflection h (nuclear or magnetic by
    the parity of h + k + l)."""
    q = np.array(h, dtype=float)
    qc = q / np.array([afm.A, afm.A, afm.C])
    s2 = float(qc @ qc) / 4.0
    dw_fe = math.exp(-B_FE * s2)
    if sum(h) % 2 == 0:
        fn = 0j
        for r in FE:
            fn += afm.LENGTHS["Fe"] * dw_fe * np.exp(2j * math.pi * (q @ np.array(r)))
        dw = adptbx.debye_waller_factor_u_star(h, afm.u_star((v["b11"], v["b22"], v["b33"])))
        for r in O:
            fn += afm.LENGTHS["O"] * dw * np.exp(2j * math.pi * (q @ np.array(r)))
        return math.sqrt(s2), abs(fn) ** 2
    mu = np.array([v["Mx"], 0.0, v["Mz"]])
    return math.sqrt(s2), afm.perp2(h, [(r, dw_fe * sign * mu) for sign, r in zip((1.0, -1.0), FE)])


def reflections():
    rows = []
    hmax, lmax = int(2 * S_MAX * afm.A) + 1, int(2 * S_MAX * afm.C) + 1
    for h in range(hmax + 1):
        for k in range(hmax + 1):
            for l in range(lmax + 1):
                if (h, k, l) == (0, 0, 0):
                    continue
                s, f2 = f2_of((h, k, l), MODEL)
                if s <= S_MAX and f2 > 1e-6:
                    rows.append(((h, k, l), s, f2))
    return rows


def atom_lines(v, code):
    """The lines of the four atoms in the layout of a modulated phase."""
    c = {k: code(x) for k, x in CODES.items()}
    lines = []
    for n, (sign, r) in enumerate(zip((1.0, -1.0), FE), 1):
        lines += [
            f"Fe{n}  MFE3   1  1 " + "".join(f"{x:10.5f}" for x in r) + f"{B_FE:10.5f}   1.00000    1    0",
            "                          0.00      0.00      0.00      0.00      0.00",
            "".join(f"{x:10.5f}" for x in (sign * v["Mx"], 0.0, sign * v["Mz"], 0.0, 0.0, 0.0, 0.0)),
            "".join(f"{x:10.2f}" for x in (sign * c["Mx"], 0.0, sign * c["Mz"], 0.0, 0.0, 0.0, 0.0)),
        ]
    for n, r in enumerate(O, 1):
        lines += [
            f"O{n}   O      0  0 " + "".join(f"{x:10.5f}" for x in r) + "   0.00000   1.00000    2    0",
            "                          0.00      0.00      0.00      0.00      0.00",
            "".join(f"{v[k]:10.5f}" for k in ("b11", "b22", "b33")) + "   0.00000" * 3,
            "".join(f"{c[k]:10.2f}" for k in ("b11", "b22", "b33")) + "      0.00" * 3,
        ]
    return lines


def control(v, refined):
    """The control file with the values v (keys of MODEL); refined: with the
    refinement codes (else none, the model calculated once)."""
    code = (lambda c: c) if refined else (lambda c: 0.0)  # noqa: E731
    ncy = 30 if refined else 1
    lines = [
        *afm.job_head(SCRIPT, PACKAGES, "Modulated magnetic phase by operators with time reversal, anisotropic "
                      "oxygens: single-crystal F2", 0, ncy, len(CODES) if refined else 0),
        "!-------------------------------------------------------------------------------",
        "!  Data for PHASE number:   1  ==> Current R_Bragg for Pattern#  1:     0.00",
        "!-------------------------------------------------------------------------------",
        "Fe antiferromagnet as a modulated magnetic phase, anisotropic oxygens",
        "!",
        "!Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth       ATZ    Nvk Npr More",
        "   4   0   0 0.0 0.0 1.0  15   4   2   0   0          0.000   1   0   0",
        "!",
        "P 1                      <--Space group symbol for hkl generation",
        "!Nsym Cen Laue DepMat MagMat",
        "   1   1   1   0   1",
        "SYMM  x,y,z  +1",
        "!Atom   Typ    Mag Vek      X         Y         Z       Biso      Occ    N_type Nki",
        *atom_lines(v, code),
    ]
    lines += pattern_block((afm.A, afm.A, afm.C, 90.0, 90.0, 90.0), scale=SCALE)
    lines += [
        "! Propagation vectors:",
        "   0.0000000   0.0000000   0.0000000      Propagation Vector  1",
        "    0.000000    0.000000    0.000000",
    ]
    # The largest sin(theta)/lambda observed (Thmax) and the plot range, to
    # the digits a rewritten control file keeps.
    top = max(s for _, s, _ in reflections())
    lines[lines.index("!NCY  Eps  R_at  R_an  R_pr  R_gl") + 1] = (
        f"{ncy:3d}  0.10  1.00  1.00  1.00  1.00      0.0000   0.000000 {top:10.4f}   0.000   0.000")
    lines += ["!  2Th1/TOF1    2Th2/TOF2  Pattern to plot", f"       0.000{top:12.4f}       1"]
    return "\n".join(lines) + "\n"


def write_int(path, head, itypdata, rows):
    """The observations file of rows (h, value, sigma), each with its
    vector number (1 for the magnetic rows, 0 for the nuclear ones); head
    its first line, itypdata 0 for F2, 1 for F."""
    with open(path, "w") as fh:
        fh.write(head + "\n")
        fh.write("(3i4,i4,2f14.4,i4,3f8.4)\n")
        fh.write(f"{afm.LAMBDA:8.4f} {itypdata} 0\n")
        fh.write("1\n")
        fh.write("1  0.0 0.0 0.0\n")
        for h, o, sigma in rows:
            fh.write(f"{h[0]:4d}{h[1]:4d}{h[2]:4d}{sum(h) % 2:4d}{o:14.4f}{sigma:14.4f}   1"
                     "  0.0000  0.0000  0.0000\n")


def main():
    os.makedirs(DATA, exist_ok=True)
    rows = reflections()
    noise = np.random.default_rng(SEED)
    sigmas = [REL_SIGMA * SCALE * f2 + 0.05 for _, _, f2 in rows]
    observed = [(h, SCALE * f2 + s * float(noise.standard_normal()), s) for (h, _, f2), s in zip(rows, sigmas)]
    write_int(os.path.join(DATA, "modmag_betas.int"), header(SCRIPT, PACKAGES, comment="!"), 0, observed)
    with open(os.path.join(DATA, "modmag_betas.pcr"), "w") as fh:
        fh.write(control(START, True))
    with open(os.path.join(DATA, "modmag_betas_model.pcr"), "w") as fh:
        fh.write(control(MODEL, False))
    with open(os.path.join(DATA, "modmag_betas_expected.txt"), "w") as fh:
        afm.write_params(fh, SCRIPT, PACKAGES, list(NAMES.values()), {n: MODEL[k] for k, n in NAMES.items()})
        afm.write_f2(fh, rows)


if __name__ == "__main__":
    main()
