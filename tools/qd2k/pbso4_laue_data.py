"""White-beam (Laue) intensities of PbSO4 for qd2k: the structure and the
correction models of tools/intensities/make_laue_fixtures.py (neutron
scattering lengths of the suite's tables, F^2 from cctbx), every unique
reflection of the sin(theta)/lambda range observed one to three times at
random equivalents, wavelengths and detector angles, with harmonic groups (a
partner (2h 2k 2l) at lambda/2, its line negative, above the observation that
measures both) and observations outside the wavelength band:

    Iobs = scale * 4 (d/lambda)^2 * F(lambda) * E(nu) * y * F^2

F the exponential of Chebyshev polynomials (numpy chebval), E the Chebyshev
efficiency over cos(nu), y the Shelx-like extinction of cctbx (Ext1 5: y
down to about 0.6).

Writes examples/pbso4_laue/:
  laue_a.hkl, laue_b.hkl        the exact observations, in two files
  laue_a_noisy.hkl, laue_b_noisy.hkl
                                the same with Gaussian noise of their sigma
                                (seeded) on every measured group
  flux.dat                      a fixed spectrum histogram ("!", XY and TIT lines)
  laue_hist_a.hkl, laue_hist_b.hkl
                                the exact observations with the spectrum of
                                flux.dat (numpy interp) in place of F
  pbso4_laue.pcr                the control file of the model
  pbso4_laue_hist.pcr           the same on the fixed histogram
and programs/qd2k/tests/data/pbso4_laue_expected.txt: per observation of the
exact files in their order, set, h k l, lambda, F, E, y, F^2 and Icalc
(partners on their own line); the unique list of cctbx's merge_equivalents
of |F| over the observations inside the band (asu indices, |F|); the same
Icalc for the fixed-histogram files (whose band is the histogram's).

    /usr/bin/python3 tools/qd2k/pbso4_laue_data.py
"""
import os
import sys

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, ".."))
sys.path.insert(0, os.path.join(HERE, "..", "intensities"))
from fixture_header import header  # noqa: E402
from pcr_text import ATOM_HEADING, cycles_head, pattern_block, phase_head, space_group  # noqa: E402
import make_laue_fixtures as lf  # noqa: E402  (changes to the repository root)

from cctbx import miller  # noqa: E402
from cctbx.array_family import flex  # noqa: E402

SCRIPT = "tools/qd2k/pbso4_laue_data.py"
PACKAGES = ["python3-cctbx", "python3-numpy"]
OUT = os.path.join("examples", "pbso4_laue")
# The fixtures' model with an extinction strong enough to be refined.
MODEL = dict(lf.MODEL, ext1=5.0)
HIST_LAMBDA = np.linspace(0.6, 2.4, 37)
HIST_FLUX = 1.0 + 0.8 * np.exp(-((HIST_LAMBDA - 1.2) / 0.5) ** 2)


def observations(xs, rng):
    uc, sg = xs.unit_cell(), xs.space_group()
    ms = miller.build_set(xs.crystal_symmetry(), anomalous_flag=False, d_min=0.5 / lf.STL_MAX,
                          d_max=0.5 / lf.STL_MIN)
    uniq = [h for h in ms.indices() if not sg.is_sys_absent(h) and lf.STL_MIN <= uc.stol(h) <= lf.STL_MAX]

    def equivalent(h):
        eq = [tuple(e.h()) for e in miller.sym_equiv_indices(sg, h).indices()]
        eq += [tuple(-v for v in e) for e in eq]
        return eq[rng.integers(len(eq))]

    groups = []
    for h in uniq:
        for _ in range(int(rng.integers(1, 4))):
            groups.append([lf.Obs(equivalent(h), float(rng.uniform(0.85, 1.95)), float(rng.uniform(0.0, 40.0)))])
    small = [h for h in uniq if uc.stol(h) <= lf.STL_MAX / 2 and not sg.is_sys_absent(tuple(2 * v for v in h))]
    for i in rng.choice(len(small), size=8, replace=False):
        h = small[i]
        lam, nu = float(rng.uniform(1.7, 1.95)), float(rng.uniform(0.0, 40.0))
        groups.append([lf.Obs(tuple(2 * v for v in h), lam / 2, nu, partner=True), lf.Obs(h, lam, nu)])
    groups = [groups[i] for i in rng.permutation(len(groups))]
    # Outside the band: never computed, never counted.
    groups += [[lf.Obs(uniq[3], 0.7, 12.0)], [lf.Obs(uniq[7], 2.3, 12.0)]]
    half = len(groups) // 2
    return [groups[:half], groups[half:]]


def histogram_spectrum(lam, _c):
    return float(np.interp(lam, HIST_LAMBDA, HIST_FLUX))


def fill(xs, sets, spectrum, band=(lf.LMIN, lf.LMAX, lf.LNORM)):
    """Icalc of every observation (0 outside the band), the group totals as
    FOBS of the closing line, sigma 0.02 I + 0.5. The band is that of the
    Chebyshev arguments too (a fixed histogram spans its own wavelengths,
    normalised at their middle)."""
    uc = xs.unit_cell()
    saved = lf.spectrum, lf.LMIN, lf.LMAX, lf.LNORM
    lf.spectrum = spectrum
    lf.LMIN, lf.LMAX, lf.LNORM = band
    try:
        for groups in sets:
            for g in groups:
                for o, f2 in zip(g, lf.f2_of(xs, [o.h for o in g])):
                    o.f2 = f2
                    o.ic = lf.icalc(uc, o, f2, MODEL) if lf.LMIN <= o.lam <= lf.LMAX else 0.0
                total = sum(o.ic for o in g)
                for o in g:
                    o.fobs, o.sigma = (-1.0, 1.0) if o.partner else (total, 0.02 * total + 0.5)
    finally:
        lf.spectrum, lf.LMIN, lf.LMAX, lf.LNORM = saved


def write_hkl(xs, name, groups, noise=None):
    uc = xs.unit_cell()
    with open(os.path.join(OUT, name), "w") as fh:
        fh.write(header(SCRIPT, PACKAGES, comment="!") + "\n")
        fh.write("!   h   k   l      Iobs      Sigma   X1   d   X3   Nu   Lambda  X6  X7\n")
        for g in groups:
            for o in g:
                fobs = o.fobs
                if noise is not None and not o.partner:
                    fobs = o.fobs + o.sigma * float(noise.standard_normal())
                line = lf.laue_line(uc, o)
                if fobs != o.fobs:
                    line = f"{o.h[0]:4d}{o.h[1]:4d}{o.h[2]:4d} {fobs:14.5f}" + line[27:]
                fh.write(line)
        fh.write("   0   0   0\n")


def write_histogram():
    with open(os.path.join(OUT, "flux.dat"), "w") as fh:
        fh.write(header(SCRIPT, PACKAGES, comment="!") + "\n")
        fh.write("TITLE  incident flux of the white beam\n")
        fh.write("XYDATA\n")
        fh.write("! lambda   flux\n")
        for a, b in zip(HIST_LAMBDA, HIST_FLUX):
            fh.write(f"{a:10.5f} {b:12.6f}\n")


def write_expected(xs, sets, hist_icalc):
    uc = xs.unit_cell()
    rows = [(n + 1, o) for n, groups in enumerate(sets) for g in groups for o in g]
    path = os.path.join("programs", "qd2k", "tests", "data", "pbso4_laue_expected.txt")
    with open(path, "w") as fh:
        fh.write(header(SCRIPT, PACKAGES) + "\n")
        fh.write("# obs set h k l lambda F E y F2 Icalc Icalc_fixed_histogram (0 outside the band)\n")
        for (n, o), ich in zip(rows, hist_icalc):
            inside = lf.LMIN <= o.lam <= lf.LMAX
            f = lf.spectrum(o.lam, MODEL["cheb"])
            e = lf.efficiency(o.lam, o.nu, MODEL["eff"])
            y = lf.extinction(uc, o.h, o.lam, o.f2, MODEL["ext1"]) if inside else 1.0
            fh.write("obs %d %d %d %d %.6f %.9g %.9g %.9g %.9g %.9g %.9g\n" % (n, *o.h, o.lam, f, e, y, o.f2, o.ic, ich))
        inside = [o for _, o in rows if lf.LMIN <= o.lam <= lf.LMAX]
        ms = miller.set(xs.crystal_symmetry(), flex.miller_index([o.h for o in inside]), anomalous_flag=False)
        ma = miller.array(ms, data=flex.double([o.f2 ** 0.5 for o in inside])).map_to_asu()
        merged = ma.merge_equivalents().array()
        fh.write("# merged h k l |F| (merge_equivalents of the %d observations inside the band)\n" % len(inside))
        for h, f in zip(merged.indices(), merged.data()):
            fh.write("merged %d %d %d %.9g\n" % (*h, f))


def six(values):
    return "".join(f"{v:12.5f}" for v in values)


def control(names, spectrum_lines, n_refined, title, vary):
    x = {label: (x, y, z, b, occ) for label, _, x, y, z, b, occ in lf.ATOMS}
    codes = {"Pb": (31.0, 0.0, 0.0), "O3": (0.0, 0.0, 41.0)}
    atoms = []
    for label, species, *_ in lf.ATOMS:
        px, py, pz, b, occ = x[label]
        c = codes.get(label, (0.0, 0.0, 0.0))
        atoms.append(f"{label:<6} {species:<6} {px:8.5f} {py:8.5f} {pz:8.5f} {b:8.5f} {occ:9.5f}   0   0   0    0")
        atoms.append(f"              {c[0]:8.2f} {c[1]:8.2f} {c[2]:8.2f}     0.00      0.00")
    line = header(SCRIPT, PACKAGES, comment="!")
    return "\n".join([
        f"COMM {title}",
        line,
        "!Job Npr Nph Nba Nex Nsc Nor Dum Iwg Ilo Ias Res Ste Nre Cry Uni Cor Opt Aut",
        "   1   0   1   0   0   0   0   0   0   0   0   0   0   0   1  10   0   0   1",
        "!",
        "!Ipr Ppl Ioc Mat Pcr Ls1 Ls2 Ls3 NLI Prf Ins Rpa Sym Hkl Fou Sho Ana",
        "   0   0   1   0   1   0   0   0   0   1   0   0   0   0   5   0   0",
        "!   Information about Laue patterns",
        "! Laue_Sets   Inc_Spect. Abs_Model  Det_Eff  SinTheta/L(min)   SinTheta/L(max)    Delta(SinT/Lamb)",
        f"{len(names):10d}{spectrum_lines[0]:10d}{0:10d}{1:10d}{lf.STL_MIN:17.5f}{lf.STL_MAX:17.5f}{lf.DELTA:17.5f}",
        "!   List of Intensity files:",
    ] + [f"     {n}" for n in names] + [vary, "!"] + spectrum_lines[1:] + [
        "!",
        "! Detector efficiency coefficients",
        six(MODEL["eff"] + [0.0] * 4),
        six([0.0] * 6),
        *cycles_head(10, n_refined),
        *phase_head("PbSO4", 5, more=0),
        space_group(),
        ATOM_HEADING,
    ] + atoms + pattern_block(lf.CELL, scale=MODEL["scale"], scale_code=11.0, ext1=MODEL["ext1"],
                              ext1_code=21.0) + [""])


def main():
    os.makedirs(OUT, exist_ok=True)
    rng = np.random.default_rng(5050)
    xs = lf.structure()
    sets = observations(xs, rng)
    fill(xs, sets, lf.spectrum)
    noise = np.random.default_rng(5051)
    for name, groups in zip(("laue_a", "laue_b"), sets):
        write_hkl(xs, name + ".hkl", groups)
        write_hkl(xs, name + "_noisy.hkl", groups, noise)
    exact_icalc = [o.ic for groups in sets for g in groups for o in g]
    lo, hi = float(HIST_LAMBDA[0]), float(HIST_LAMBDA[-1])
    fill(xs, sets, histogram_spectrum, (lo, hi, 0.5 * (lo + hi)))
    for name, groups in zip(("laue_hist_a", "laue_hist_b"), sets):
        write_hkl(xs, name + ".hkl", groups)
    hist_icalc = [o.ic for groups in sets for g in groups for o in g]
    fill(xs, sets, lf.spectrum)
    assert [o.ic for groups in sets for g in groups for o in g] == exact_icalc
    write_expected(xs, sets, hist_icalc)
    write_histogram()
    cheb = [f"{lf.LMIN:15.5f}{lf.LMAX:15.5f}{lf.LNORM:15.5f}", "!"]
    coeffs = MODEL["cheb"] + [0.0] * 57
    cheb += [six(coeffs[6 * i:6 * i + 6]) for i in range(10)]
    title = "PbSO4 on a white beam: Laue intensities calculated from the model"
    with open(os.path.join(OUT, "pbso4_laue.pcr"), "w") as fh:
        fh.write(control(["laue_a.hkl", "laue_b.hkl"], [1] + cheb, 7, title, "VARY flux_2 eff_1"))
    with open(os.path.join(OUT, "pbso4_laue_hist.pcr"), "w") as fh:
        fh.write(control(["laue_hist_a.hkl", "laue_hist_b.hkl"], [2, "W_HISTOGRAM  flux.dat"], 5,
                         title + ", fixed spectrum", "VARY eff_1"))


if __name__ == "__main__":
    main()
