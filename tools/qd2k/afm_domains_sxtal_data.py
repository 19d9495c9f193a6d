"""Single-crystal neutron F^2 of a tetragonal antiferromagnet with two 90
degree magnetic domains, for qd2k.

The crystal: a body-centred cell a = b = 4.2, c = 6.1 A of Fe at 0,0,0 and
1/2,1/2,1/2 and O at 0,0,+-z and 1/2,1/2,1/2+-z. The magnetic structure
(k = 0 of the primitive cell) puts +m on the Fe at the origin and -m on the
Fe at the body centre, along a in domain 1 and along b in domain 2 (the
first turned by the fourfold axis along c), with populations 0.7 and 0.3.
The control file describes it in the magnetic group P-1 (BNS 2.4: the
centre keeps the moments) with the two domains as MAGDOM lines.

For every reflection h, k, l >= 0 with sin(theta)/lambda <= 0.6 the script
sums over the atoms of the primitive cell, with numpy:

    F_N = sum b exp(-B s^2) exp(2 pi i Q.r)
    M_d = 0.26954 sum m_d f(s) exp(-B s^2) exp(2 pi i Q.r),  M_perp = M - e (e.M)
    F2  = |F_N|^2 + 0.7 |M_perp,1|^2 + 0.3 |M_perp,2|^2

with f = <j0> of Fe3+ from python3-periodictable's magnetic_ff, the
neutron scattering lengths of the suite's table (Fe 0.945, O 0.5803, in
10^-12 cm), e the unit vector of the scattering vector in the Cartesian
frame of the tetragonal cell. Observed: F2obs = scale F2 (no extinction),
sigma = 0.03 F2obs + 0.05.

Writes examples/afm_domains_sxtal/:
  afm_domains.int        the exact observations
  afm_domains_noisy.int  the same with Gaussian noise of their sigma (seeded)
  afm_domains.pcr        the control file, started from a moved model
and programs/qd2k/tests/data/:
  afm_domains_expected.txt   the model's values of the refined parameters by
                             name, then per reflection h k l,
                             sin(theta)/lambda, |F_N|^2, |M_perp|^2 of both
                             domains and the observed F2obs of both files
  afm_domains_agreement.txt  the agreement factors of the noisy data against
                             the model (RF2, RF2w, RF, Chi2 over the
                             observed reflections, no refined parameter), by
                             weighting scheme: sigma^2 alone (0) and
                             sigma^2 + 0.01 ((2 Gcal + Gobs)/3)^2 (2)

    /usr/bin/python3 tools/qd2k/afm_domains_sxtal_data.py
"""
import math
import os
import sys

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, ".."))
from fixture_header import header  # noqa: E402
from pcr_text import cycles_head, pattern_block, phase_head  # noqa: E402

import periodictable as pt  # noqa: E402

SCRIPT = "tools/qd2k/afm_domains_sxtal_data.py"
PACKAGES = ["python3-numpy", "python3-periodictable"]
ROOT = os.path.join(HERE, "..", "..")
OUT = os.path.join(ROOT, "examples", "afm_domains_sxtal")
DATA = os.path.join(ROOT, "programs", "qd2k", "tests", "data")

A, C = 4.2, 6.1
LAMBDA = 0.9
S_MAX = 0.6
P_MAG = 0.26954200863838196
LENGTHS = {"Fe": 0.945, "O": 0.5803}
BISO = {"Fe": 0.4, "O": 0.6}
MOMENT = 4.0
POPULATIONS = (0.7, 0.3)
SCALE = 2.5
Z_O = 0.33
# The moved start.
START = {"Scale1": 2.2, "Rx": 3.4, "Pop": 0.5, "Z": 0.318}
NAMES = ("Scale1", "Rx_Fe1", "Z_O1", "Pop_MagD_1")


def j0_coefficients():
    return tuple(pt.elements.Fe.ion[3].magnetic_ff[3].j0)


def j0(c, s2):
    return c[0] * math.exp(-c[1] * s2) + c[2] * math.exp(-c[3] * s2) + c[4] * math.exp(-c[5] * s2) + c[6]


def atoms(z):
    """(element, fractional position) of the primitive cell."""
    return [("Fe", (0.0, 0.0, 0.0)), ("Fe", (0.5, 0.5, 0.5)), ("O", (0.0, 0.0, z)), ("O", (0.0, 0.0, -z)),
            ("O", (0.5, 0.5, 0.5 + z)), ("O", (0.5, 0.5, 0.5 - z))]


def moments(domain):
    """Moments (Cartesian, Bohr magnetons) of the two Fe of a domain."""
    axis = np.array([1.0, 0.0, 0.0]) if domain == 1 else np.array([0.0, 1.0, 0.0])
    return [MOMENT * axis, -MOMENT * axis]


def structure_factors(h, z):
    q = np.array(h, dtype=float)
    qc = q / np.array([A, A, C])  # Cartesian, 1/A (tetragonal axes along x, y, z)
    s2 = float(qc @ qc) / 4.0
    fn = 0j
    for el, r in atoms(z):
        fn += LENGTHS[el] * math.exp(-BISO[el] * s2) * np.exp(2j * math.pi * (q @ np.array(r)))
    dws = [math.exp(-BISO[el] * s2) for el, _ in atoms(z)[:2]]
    return math.sqrt(s2), abs(fn) ** 2, magnetic_perp2(h, z, dws)


def u_star(beta):
    """cctbx's u_star of the diagonal betas (beta11, beta22, beta33)."""
    b = tuple(beta) + (0.0, 0.0, 0.0)
    return tuple(x / (2.0 * math.pi ** 2) for x in b)


def perp2(h, sites):
    """|M_perp|^2 at h of the Fe moments of sites, (position, moment times
    its displacement factor) each, with the form factor <j0> of Fe3+."""
    q = np.array(h, dtype=float)
    qc = q / np.array([A, A, C])
    f = j0(j0_coefficients(), float(qc @ qc) / 4.0)
    e = qc / np.linalg.norm(qc)
    m = np.zeros(3, dtype=complex)
    for r, mu in sites:
        m += P_MAG * f * mu * np.exp(2j * math.pi * (q @ np.array(r)))
    mp = m - e * (e @ m)
    return float(np.sum(np.abs(mp) ** 2))


def magnetic_perp2(h, z, dws):
    """|M_perp|^2 of both domains at h, the two Fe taking the displacement
    factors dws."""
    return [perp2(h, [(r, dw * mu) for (_, r), mu, dw in zip(atoms(z)[:2], moments(d), dws)]) for d in (1, 2)]


def reflections():
    rows = []
    hmax, lmax = int(2 * S_MAX * A) + 1, int(2 * S_MAX * C) + 1
    for h in range(hmax + 1):
        for k in range(hmax + 1):
            for l in range(lmax + 1):
                if (h, k, l) == (0, 0, 0):
                    continue
                s, fn2, perp2 = structure_factors((h, k, l), Z_O)
                if s > S_MAX:
                    continue
                f2 = fn2 + POPULATIONS[0] * perp2[0] + POPULATIONS[1] * perp2[1]
                if f2 < 1e-6:
                    continue  # absent in both domains
                rows.append(((h, k, l), s, fn2, perp2, f2))
    return rows


def observations(rows, noise=None):
    obs = []
    for _, _, _, _, f2 in rows:
        o = SCALE * f2
        sigma = 0.03 * o + 0.05
        if noise is not None:
            o += sigma * float(noise.standard_normal())
        obs.append((o, 0.03 * SCALE * f2 + 0.05))
    return obs


def write_int(path, script, packages, hkls, obs):
    """The observations (F2obs, sigma) of the reflections hkls."""
    with open(path, "w") as fh:
        fh.write(header(script, packages, comment="!") + "\n")
        fh.write("(3i4,2f14.4,i4,3f8.4)\n")
        fh.write(f"{LAMBDA:8.4f} 0 0\n")
        for h, (o, sigma) in zip(hkls, obs):
            fh.write(f"{h[0]:4d}{h[1]:4d}{h[2]:4d}{o:14.4f}{sigma:14.4f}   1  0.0000  0.0000  0.0000\n")


def job_head(script, packages, comment, iwg, cycles, refined_count):
    """The lines of a single-crystal job down to the cycles' block."""
    return [
        "COMM " + comment,
        header(script, packages, comment="!"),
        "!Job Npr Nph Nba Nex Nsc Nor Dum Iwg Ilo Ias Res Ste Nre Cry Uni Cor Opt Aut",
        f"   1   0   1   0   0   0   0   0 {iwg:3d}   0   0   0   0   0   1   0   0   0   0",
        "!",
        "!Ipr Ppl Ioc Mat Pcr Ls1 Ls2 Ls3 NLI Prf Ins Rpa Sym Hkl Fou Sho Ana",
        "   0   0   1   0   1   0   0   0   0   1   0   0   0   0   0   0   0",
        *cycles_head(cycles, refined_count),
    ]


def control_head(script, packages, comment, title, v, code, iwg, cycles, refined_count):
    """The control file down to the atom heading: the job, the crystal in
    P-1 (BNS 2.4) and the two domains as MAGDOM lines, with the population
    v["Pop"] of domain 1 and its code code(41)."""
    domains = [
        "COMMANDS",
        f"MAGDOM  u,v,w,0.0 : {v['Pop']:6.4f} {code(41.0):5.2f}",
        f"MAGDOM -v,u,w,0.0 : {1.0 - v['Pop']:6.4f}  0.00",
        "END_COMMANDS",
    ]
    return [
        *job_head(script, packages, comment, iwg, cycles, refined_count),
        *phase_head(title, 4, jbt=10, isy=2, commands=domains),
        "P-1  number:  2.4   <--Magnetic Space Group (BNS symbol & number)",
        "Transform to standard:  a,b,c;0,0,0   <--Basis transformation from current to standard",
        "Parent Space Group: P-1  IT_number:     2   <--Non-magnetic Parent Group",
        "Transform from Parent:  a,b,c;0,0,0   <--Basis transformation from parent to current",
        "   Nsym   Cen  N_Clat  N_Ant",
        "     1     2     0     0",
        "! Nsym operators of the reduced set",
        "SYMM_1  x,y,z,+1",
        "!Atom   Typ    Mag Vek      X         Y         Z       Biso      Occ    N_type  Spc",
    ]


def write_params(fh, script, packages, names, model):
    """The head of an expected file: the model's value of each refined
    parameter by name."""
    fh.write(header(script, packages) + "\n")
    fh.write("# param name value (the model of the data)\n")
    for n in names:
        fh.write(f"param {n} {model[n]:.8g}\n")


def write_f2(fh, rows):
    """The tail of an expected file: h k l, sin(theta)/lambda and F2 of each
    reflection of rows, (h, s, F2) each."""
    fh.write("# refl h k l sin(theta)/lambda F2 (without the scale)\n")
    for h, s, f2 in rows:
        fh.write(f"refl {h[0]} {h[1]} {h[2]} {s:.8f} {f2:.8e}\n")


def control(v, refined, iwg=0):
    """The control file with the values v (keys of START); refined: with
    the refinement codes (else none, the model calculated once)."""
    code = (lambda c: c) if refined else (lambda c: 0.0)  # noqa: E731
    lines = control_head(SCRIPT, PACKAGES, "Tetragonal antiferromagnet, two 90 degree domains: neutron F2 of a single "
                         "crystal", "Fe-O antiferromagnet, moments in the tetragonal plane", v, code, iwg,
                         15 if refined else 1, len(NAMES) if refined else 0) + [
        f"Fe1    MFE3      1  0    0.00000   0.00000   0.00000   {BISO['Fe']:7.5f}   0.50000    1    0",
        "                            0.00      0.00      0.00      0.00      0.00",
        f"   {v['Rx']:9.5f}   0.00000   0.00000   0.00000   0.00000   0.00000   0.00000",
        f"{code(21.0):12.2f}      0.00      0.00      0.00      0.00      0.00      0.00",
        f"Fe2    MFE3      1  0    0.50000   0.50000   0.50000   {BISO['Fe']:7.5f}   0.50000    1    0",
        "                            0.00      0.00      0.00      0.00      0.00",
        f"   {-v['Rx']:9.5f}   0.00000   0.00000   0.00000   0.00000   0.00000   0.00000",
        f"{0.0 - code(21.0):12.2f}      0.00      0.00      0.00      0.00      0.00      0.00",
        f"O1     O         0  0    0.00000   0.00000   {v['Z']:7.5f}   {BISO['O']:7.5f}   1.00000    0    0",
        f"                            0.00      0.00 {code(31.0):9.2f}      0.00      0.00",
        f"O2     O         0  0    0.50000   0.50000   {0.5 + v['Z']:7.5f}   {BISO['O']:7.5f}   1.00000    0    0",
        f"                            0.00      0.00 {code(31.0):9.2f}      0.00      0.00",
    ] + pattern_block((A, A, C, 90.0, 90.0, 90.0), scale=v["Scale1"], scale_code=code(11.0))
    return "\n".join(lines) + "\n"


def agreement(rows, obs, scheme):
    """RF2, RF2w, RF and Chi2 of the observations against the model, over
    the reflections with Gobs >= 0 (Rmub 0), no refined parameter."""
    s1 = s2 = s3 = sw = 0.0
    n = 0
    for (_, _, _, _, f2), (o, sigma) in zip(rows, obs):
        if o < 0.0:
            continue
        g = SCALE * f2
        v = sigma * sigma
        if scheme == 2:
            v += 0.01 * ((2.0 * g + o) / 3.0) ** 2
        n += 1
        s1 += abs(o - g)
        s2 += abs(math.sqrt(o) - math.sqrt(g))
        s3 += (o - g) ** 2 / v
        sw += o * o / v
    sum_obs = sum(o for o, _ in obs if o >= 0.0)
    sum_sqrt = sum(math.sqrt(o) for o, _ in obs if o >= 0.0)
    return n, 100.0 * s1 / sum_obs, 100.0 * math.sqrt(s3 / sw), 100.0 * s2 / sum_sqrt, s3 / n


def main():
    os.makedirs(OUT, exist_ok=True)
    rows = reflections()
    exact = observations(rows)
    noisy = observations(rows, np.random.default_rng(53))
    hkls = [r[0] for r in rows]
    write_int(os.path.join(OUT, "afm_domains.int"), SCRIPT, PACKAGES, hkls, exact)
    write_int(os.path.join(OUT, "afm_domains_noisy.int"), SCRIPT, PACKAGES, hkls, noisy)
    with open(os.path.join(OUT, "afm_domains.pcr"), "w") as fh:
        fh.write(control(START, True))
    at_model = {"Scale1": SCALE, "Rx": MOMENT, "Pop": POPULATIONS[0], "Z": Z_O}
    with open(os.path.join(DATA, "afm_domains_model.pcr"), "w") as fh:
        fh.write(control(at_model, False))
    model = {"Scale1": SCALE, "Rx_Fe1": MOMENT, "Z_O1": Z_O, "Pop_MagD_1": POPULATIONS[0]}
    with open(os.path.join(DATA, "afm_domains_expected.txt"), "w") as fh:
        write_params(fh, SCRIPT, PACKAGES, NAMES, model)
        fh.write("# refl h k l sin(theta)/lambda |F_N|^2 |M_perp|^2(domain 1) |M_perp|^2(domain 2) "
                 "F2obs(exact) F2obs(noisy)\n")
        for (h, s, fn2, perp2, _), (o, _), (on, _) in zip(rows, exact, noisy):
            fh.write(f"refl {h[0]} {h[1]} {h[2]} {s:.8f} {fn2:.8e} {perp2[0]:.8e} {perp2[1]:.8e} "
                     f"{o:.4f} {on:.4f}\n")
    # The agreement factors from the values as the data file holds them.
    written = [(round(o, 4), round(s, 4)) for o, s in noisy]
    with open(os.path.join(DATA, "afm_domains_agreement.txt"), "w") as fh:
        fh.write(header(SCRIPT, PACKAGES) + "\n")
        fh.write("# scheme Iwg nobs RF2 RF2w RF Chi2 (noisy data against the model)\n")
        for scheme in (0, 2):
            n, rf2, rf2w, rf, chi2 = agreement(rows, written, scheme)
            fh.write(f"scheme {scheme} {n} {rf2:.6f} {rf2w:.6f} {rf:.6f} {chi2:.6f}\n")


if __name__ == "__main__":
    main()
