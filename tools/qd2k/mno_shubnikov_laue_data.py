"""White-beam (Laue) intensities of MnO in its magnetic space group C_c2/c
for qd2k: the phase of tools/qd2k/mno_shubnikov_phase.py (spglib's magnetic
dataset of the type-II order, moments of 4.6 Bohr magnetons along
[1,1,-2], k = (1/2,1/2,1/2)) measured on a white neutron beam.

Every reflection (H K L) of the monoclinic cell is the scattering vector
Q = H a* + K b* + L c* of spglib's standard cell, which is the cubic
(h k l) = (K + L/2, -K + L/2, H + L/2): L even gives a nuclear reflection,
its F^2 from cctbx (F m -3 m, Mn -0.373 and O 0.5803 in 10^-12 cm), L odd a
magnetic satellite, its |M_perp|^2 summed over the 2x2x2 cubic supercell as
in tools/qd2k/mno_magnetic_pattern.py (<j0> of Mn2+ from
python3-periodictable). F^2 is their sum; the script checks that the four
operators of 2/m give every reflection the same F^2. Each unique reflection
with 0.08 <= sin(theta)/lambda <= 0.5 is observed once or twice at random
equivalents, wavelengths and detector angles, with a flat spectrum, a flat
detector efficiency and no extinction:

    Iobs = scale * 4 (d/lambda)^2 * F^2,   sigma = 0.02 Iobs + 0.5

The same white beam on the two-domain antiferromagnet of
tools/qd2k/afm_domains_sxtal_data.py (P-1, MAGDOM domains of populations
0.7 and 0.3, its numpy F^2 of nuclear and both domains' magnetic parts):
every reflection of that script observed once, at a random sign.

Writes programs/qd2k/tests/data/:
  mno_laue.hkl           the observations
  mno_laue.pcr           the control file of the model (scale, moment refined)
  mno_laue_expected.txt  per observation in the order of the file: h k l,
                         lambda, nuclear F^2, magnetic F^2 and Icalc
  afm_laue.hkl, afm_laue.pcr
                         the domains' observations and their control file,
                         started off the model as the single-crystal one

    /usr/bin/python3 tools/qd2k/mno_shubnikov_laue_data.py
"""
import itertools
import math
import os
import sys

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, ".."))
from fixture_header import header  # noqa: E402
from pcr_text import cycles_head, pattern_block, phase_head  # noqa: E402
import mno_shubnikov_phase as shub  # noqa: E402
import afm_domains_sxtal_data as afm  # noqa: E402

import periodictable as pt  # noqa: E402
from cctbx import crystal, miller, uctbx, xray  # noqa: E402
from cctbx.array_family import flex  # noqa: E402
from cctbx.eltbx import xray_scattering  # noqa: E402

SCRIPT = "tools/qd2k/mno_shubnikov_laue_data.py"
PACKAGES = ["python3-cctbx", "python3-spglib", "python3-numpy", "python3-periodictable"]
LAUE_HEAD = """!   Information about Laue patterns
! Laue_Sets   Inc_Spect. Abs_Model  Det_Eff  SinTheta/L(min)   SinTheta/L(max)    Delta(SinT/Lamb)"""
OUT = os.path.join(HERE, "..", "..", "programs", "qd2k", "tests", "data")
A = shub.A
B_MN, B_O = -0.373, 0.5803
P_MAG = 0.26954200863838196
J0 = tuple(pt.elements.Mn.ion[2].magnetic_ff[2].j0)
SCALE = 2.5
STL_MIN, STL_MAX, DELTA = 0.08, 0.5, 0.01
LMIN, LMAX, LNORM = 0.8, 2.0, 1.3
K_VEC = np.array([0.5, 0.5, 0.5])


def j0(s2):
    c = J0
    return c[0] * math.exp(-c[1] * s2) + c[2] * math.exp(-c[3] * s2) + c[4] * math.exp(-c[5] * s2) + c[6]


def nuclear_f2(indices):
    """cctbx's |F|^2 of integer cubic indices (F m -3 m, four MnO)."""
    cs = crystal.symmetry(unit_cell=(A, A, A, 90, 90, 90), space_group_symbol="F m -3 m")
    sc = flex.xray_scatterer()
    sc.append(xray.scatterer(label="Mn", site=(0, 0, 0), b=shub.BISO_MN, occupancy=1.0, scattering_type="Mn"))
    sc.append(xray.scatterer(label="O", site=(0.5, 0.5, 0.5), b=shub.BISO_O, occupancy=1.0, scattering_type="O"))
    xs = xray.structure(crystal_symmetry=cs, scatterers=sc)
    xs.scattering_type_registry(custom_dict={"Mn": xray_scattering.gaussian(B_MN),
                                             "O": xray_scattering.gaussian(B_O)})
    ms = miller.set(cs, flex.miller_index(indices), anomalous_flag=True)
    return [abs(f) ** 2 for f in ms.structure_factors_from_scatterers(xs, algorithm="direct").f_calc().data()]


def magnetic_f2(q):
    """|M_perp|^2 per cubic cell of the satellite at cubic q (half-odd indices)."""
    s_dir = shub.S_DIR
    centring = [np.array(c) for c in [(0, 0, 0), (0, 0.5, 0.5), (0.5, 0, 0.5), (0.5, 0.5, 0)]]
    s2 = 0.25 * float(q @ q) / A ** 2
    p = P_MAG * math.exp(-shub.BISO_MN * s2) * j0(s2)
    m = np.zeros(3, dtype=complex)
    for r in itertools.product(range(2), repeat=3):
        for c in centring:
            pos = c + np.array(r, dtype=float)
            mom = shub.MOMENT * s_dir * math.cos(2.0 * math.pi * float(K_VEC @ pos))
            m += p * mom * np.exp(2j * math.pi * float(q @ pos))
    m /= 8.0
    e = q / np.linalg.norm(q)
    perp = m - e * (e @ m)
    return float(np.sum(np.abs(perp) ** 2))


def cubic(hkl, basis):
    """The cubic indices of the monoclinic reflection (the scattering vector
    in units of the cubic reciprocal cell)."""
    q = np.array(hkl, dtype=float) @ np.linalg.inv(basis).T
    c = q * A
    assert np.allclose(c, [hkl[1] + hkl[2] / 2, -hkl[1] + hkl[2] / 2, hkl[0] + hkl[2] / 2], atol=1e-9)
    return c


def parts(hkl, basis):
    """Nuclear and magnetic F^2 of a monoclinic reflection."""
    c = cubic(hkl, basis)
    if hkl[2] % 2 == 0:
        h = tuple(int(round(v)) for v in c)
        if len({v % 2 for v in h}) != 1:  # not on the F lattice
            return 0.0, 0.0
        return nuclear_f2([h])[0], 0.0
    h = c - K_VEC
    hi = tuple(int(round(v)) for v in h)
    if len({v % 2 for v in hi}) != 1:
        return 0.0, 0.0
    return 0.0, magnetic_f2(c)


def equivalents(hkl):
    h, k, l = hkl
    return [(h, k, l), (-h, k, -l), (-h, -k, -l), (h, -k, l)]


def write_hkl(name, obs):
    """Observations (h, lambda, nu, d, Icalc) in the Laue file layout."""
    with open(os.path.join(OUT, name), "w") as fh:
        fh.write(header(SCRIPT, PACKAGES, comment="!") + "\n")
        fh.write("!   h   k   l      Iobs      Sigma   X1   d   X3   Nu   Lambda  X6  X7\n")
        for h, lam, nu, d, ic in obs:
            fh.write(f"{h[0]:4d}{h[1]:4d}{h[2]:4d} {ic:14.5f} {0.02 * ic + 0.5:10.5f}  0.0 {d:10.6f} 0.0 "
                     f"{nu:9.4f} {lam:9.6f} 0.0 0.0\n")
        fh.write("   0   0   0\n")


def laue_section(name, stl_min, stl_max):
    """The Laue lines of a control file on one file: flat spectrum and
    efficiency (Chebyshev terms 0)."""
    zeros = "".join(f"{0.0:12.5f}" for _ in range(6))
    return [*LAUE_HEAD.split("\n"), f"{1:10d}{1:10d}{0:10d}{1:10d}{stl_min:17.5f}{stl_max:17.5f}{DELTA:17.5f}",
            "!   List of Intensity files:", f"     {name}", "!", f"{LMIN:15.5f}{LMAX:15.5f}{LNORM:15.5f}", "!",
            *[zeros] * 10, "!", "! Detector efficiency coefficients", zeros, zeros]


def afm_laue(rng):
    """The two-domain antiferromagnet on the white beam."""
    rows = afm.reflections()
    obs = []
    for h, s, _, _, f2 in rows:
        h = h if rng.integers(2) else tuple(-v for v in h)
        # Every reflection within reach of its wavelength (sin(theta) <= 0.95).
        lam = round(float(rng.uniform(0.85, min(1.95, 0.95 / s))), 6)
        nu = round(float(rng.uniform(0.0, 40.0)), 4)
        d = 0.5 / s
        obs.append((h, lam, nu, d, afm.SCALE * 4.0 * (d / lam) ** 2 * f2))
    write_hkl("afm_laue.hkl", obs)
    lines = afm.control(afm.START, True).split("\n")
    job = lines.index("!Job Npr Nph Nba Nex Nsc Nor Dum Iwg Ilo Ias Res Ste Nre Cry Uni Cor Opt Aut")
    # Aut 0: the codes as given (Fe2 tied to the opposite of Fe1).
    lines[job + 1] = "   1   0   1   0   0   0   0   0   0   0   0   0   0   0   1  10   0   0   0"
    lines[1] = header(SCRIPT, PACKAGES, comment="!")
    lines[0] = "COMM Tetragonal antiferromagnet, two 90 degree domains, on a white neutron beam"
    out = lines.index("!Ipr Ppl Ioc Mat Pcr Ls1 Ls2 Ls3 NLI Prf Ins Rpa Sym Hkl Fou Sho Ana")
    smax = max(s for _, s, _, _, _ in rows)
    lines[out + 2:out + 2] = laue_section("afm_laue.hkl", 0.05, round(smax + 0.005, 3))
    with open(os.path.join(OUT, "afm_laue.pcr"), "w") as fh:
        fh.write("\n".join(lines))


def main():
    rng = np.random.default_rng(12126)
    model = shub.magnetic_model()
    basis = model["basis"]
    uc = uctbx.unit_cell(tuple(model["lengths"]) + tuple(model["angles"]))
    top = 8
    unique = {}
    for hkl in itertools.product(range(-top, top + 1), repeat=3):
        s = uc.stol(hkl) if any(hkl) else 0.0
        if not STL_MIN <= s <= STL_MAX or (hkl[0] + hkl[1]) % 2:
            continue
        key = min(equivalents(hkl))
        unique.setdefault(key, hkl)
    assert uc.stol((top, 0, 0)) > STL_MAX and uc.stol((0, top, 0)) > STL_MAX and uc.stol((0, 0, top)) > STL_MAX
    obs = []
    for key in sorted(unique):
        nf, mf = parts(key, basis)
        for e in equivalents(key):  # the magnetic group's Laue class 2/m
            ne, me = parts(e, basis)
            assert abs(ne - nf) < 1e-9 * max(1.0, nf) and abs(me - mf) < 1e-9 * max(1.0, mf), (key, e)
        if nf + mf < 1e-6:
            continue
        for _ in range(int(rng.integers(1, 3))):
            eq = equivalents(key)
            h = eq[int(rng.integers(len(eq)))]
            lam = round(float(rng.uniform(0.85, 1.95)), 6)
            nu = round(float(rng.uniform(0.0, 40.0)), 4)
            d = uc.d(h)
            ic = SCALE * 4.0 * (d / lam) ** 2 * (nf + mf)
            obs.append((h, lam, nu, d, nf, mf, ic))
    obs = [obs[i] for i in rng.permutation(len(obs))]
    assert any(o[5] > 0 for o in obs) and any(o[4] > 0 for o in obs)

    line = header(SCRIPT, PACKAGES, comment="!")
    write_hkl("mno_laue.hkl", [(h, lam, nu, d, ic) for h, lam, nu, d, _, _, ic in obs])
    with open(os.path.join(OUT, "mno_laue_expected.txt"), "w") as fh:
        fh.write(header(SCRIPT, PACKAGES) + "\n")
        fh.write("# h k l lambda F2_nuclear F2_magnetic Icalc, in the order of mno_laue.hkl\n")
        for h, lam, _, _, nf, mf, ic in obs:
            fh.write("%d %d %d %.6f %.9g %.9g %.9g\n" % (*h, lam, nf, mf, ic))

    occ, r = model["occ"], model["r_unit"]
    lines = [
        "COMM MnO in its magnetic space group C_c2/c on a white neutron beam",
        line,
        "!Job Npr Nph Nba Nex Nsc Nor Dum Iwg Ilo Ias Res Ste Nre Cry Uni Cor Opt Aut",
        "   1   0   1   0   0   0   0   0   0   0   0   0   0   0   1  10   0   0   1",
        "!",
        "!Ipr Ppl Ioc Mat Pcr Ls1 Ls2 Ls3 NLI Prf Ins Rpa Sym Hkl Fou Sho Ana",
        "   0   0   1   0   1   0   0   0   0   1   0   0   0   0   0   0   0",
        *laue_section("mno_laue.hkl", STL_MIN, STL_MAX),
        *cycles_head(10, 2),
        *phase_head("MnO nuclear and magnetic, Shubnikov group C_c2/c", 2, jbt=10, isy=2, more=0),
        shub.SYMMETRY.rstrip("\n"),
        "!Atom   Typ    Mag Vek      X         Y         Z       Biso      Occ    N_type  Spc",
        f"Mn     MMN2      1  0    0.00000   0.00000   0.00000 {shub.BISO_MN:10.5f} {occ['Mn']:9.5f}    1    0",
        "                            0.00      0.00      0.00      0.00      0.00",
        f" {r[0]:11.6f} {r[1]:11.6f} {r[2]:11.6f}   0.00000   0.00000   0.00000   0.00000",
        "        21.00      0.00      0.00      0.00      0.00      0.00      0.00",
        f"O      O         0  0    0.00000   0.50000   0.25000 {shub.BISO_O:10.5f} {occ['O']:9.5f}    0    0",
        "                            0.00      0.00      0.00      0.00      0.00",
        *pattern_block(list(model["lengths"]) + list(model["angles"]), scale=SCALE, scale_code=11.0),
        "",
    ]
    with open(os.path.join(OUT, "mno_laue.pcr"), "w") as fh:
        fh.write("\n".join(lines))
    afm_laue(np.random.default_rng(12127))
    print(len(unique), "unique,", len(obs), "observations,", sum(1 for o in obs if o[5] > 0), "magnetic")


if __name__ == "__main__":
    main()
