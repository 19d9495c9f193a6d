"""Integrated X-ray intensities of cimetidine for the simulated-annealing
search of qd2k: the solved structure of objcryst-fox's Cimetidine.xml (its
atoms placed by python3-pyobjcryst from the file's molecule, centre and
quaternion; Biso 3 as the file gives), cctbx structure factors (direct
summation, the International Tables Gaussians and the Cu K-alpha f', f'' of
the suite's tables) of every unique reflection with d >= D_MIN that is not
systematically absent, observed exactly, sigma = 0.02 F2 + 1.

The search works on the Z-matrix of the package's cime.fhz
(refinement/rigid_body/tests/data/cimetidine.txt), whose bond lengths and
angles differ a little from the solution's; the script fits that Z-matrix
(centre, orientation, the free torsions, the other torsions as cime.fhz has
them) to the solution's atoms by least squares and reports the fit: its
largest and r.m.s. atom distances and its RF2 against the intensities, the
floor of what the search can reach. The RF2 of random configurations is
reported as well, the level a failed search stays near.

Writes examples/cimetidine_anneal/:
  cimetidine_anneal.int   the observations
  cimetidine_anneal.pcr   the control file of the search: the molecule's
                          centre, boxed over [0, 1/2) with periodic
                          boundaries (a shift by half a cell vector leaves
                          every intensity of P 1 21/a 1 unchanged), Theta
                          over [0, pi], Phi and Chi over [0, 2 pi) and the
                          free torsions over [0, 2 pi), periodic; a random
                          start; the scale factor following the observations
  cimetidine_fit.pcr      the same search started from the fitted Z-matrix
                          for one cold temperature
  cimetidine_placement.pcr  the search of the centre and orientation alone,
                          the torsions held at the fit's, from a random start
and programs/qd2k/tests/data/cimetidine_anneal_expected.txt: the solution's
atoms ("atom label x y z", fractional, labelled as the control file labels the
molecule's atoms) and cell ("cell"), the fitted Z-matrix values
("fit name value"), the fit's distances and RF2 and the random RF2s
("rf2 fit value", "rf2 random min median"), the operators of
P 1 21/a 1 ("op" and the twelve numbers of the rotation rows and
translation), and a few configurations drawn over the whole boxes (angles
beyond pi included), each with its RF2 and the atoms the Z-matrix places
("config k" and the values in the order of the limits lines, "config_rf2 k
value", "config_atom k label x y z").

    /usr/bin/python3 tools/qd2k/cimetidine_anneal_data.py
"""
import gzip
import math
import os
import sys
import tempfile

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, ".."))
sys.path.insert(0, os.path.join(HERE, "..", "structure_factors"))
from fixture_header import header  # noqa: E402
from pcr_text import anneal_schedule, cycles_head, limits, pattern_block, phase_head, space_group  # noqa: E402
from make_sf_fixtures import scatterer_data  # noqa: E402
from rigid_body_patterns import cr_orth, orientation, zmatrix_to_cartesian  # noqa: E402

from cctbx import adptbx, crystal, miller, xray  # noqa: E402
from cctbx.array_family import flex  # noqa: E402
from scipy.optimize import least_squares  # noqa: E402

SCRIPT = "tools/qd2k/cimetidine_anneal_data.py"
PACKAGES = ["python3-cctbx", "python3-pyobjcryst", "objcryst-fox", "python3-scipy"]
ROOT = os.path.join(HERE, "..", "..")
OUT = os.path.join(ROOT, "examples", "cimetidine_anneal")
EXPECTED = os.path.join(ROOT, "programs", "qd2k", "tests", "data", "cimetidine_anneal_expected.txt")
ZMATRIX = os.path.join(ROOT, "refinement", "rigid_body", "tests", "data", "cimetidine.txt")
SOLUTION = "/usr/share/doc/objcryst-fox/example/Cimetidine.xml.gz"
SYMBOL = "P 1 21/a 1"
LAMBDA = 1.5209
D_MIN = 2.0
BISO = 3.0
RAD = math.pi / 180.0
# Torsions about the chain's bonds (1-based atom numbers of the Z-matrix):
# the ring and the linear cyano group keep the torsions of cime.fhz. Atoms 4
# and 7 hang on the same bond C3-N2 and share one parameter, the torsion of
# atom 7 being that of atom 4 plus 180 degrees.
FREE = [(4, 7), (5,), (8,), (9,), (10,), (11,), (12,), (13,)]
N_CONFIGS = 3


def solution():
    """Cell, labels, species and fractional sites of the solved structure."""
    import pyobjcryst.globals as globals_
    import pyobjcryst.io as io

    with gzip.open(SOLUTION, "rb") as f, tempfile.NamedTemporaryFile(suffix=".xml") as tmp:
        tmp.write(f.read())
        tmp.flush()
        io.xml_cryst_file_load_all_object(tmp.name)
    c = globals_.gCrystalRegistry[0]
    cell = tuple(float(v) for v in c.GetLatticePar())
    cell = cell[:3] + tuple(v / RAD for v in cell[3:])
    comps = c.GetScatteringComponentList()
    atoms = []
    for i in range(len(comps)):
        s = comps[i]
        atoms.append((s.mpScattPow.GetSymbol(), np.array([s.mX, s.mY, s.mZ])))
    return cell, atoms


def zmatrix():
    z = []
    with open(ZMATRIX) as fx:
        for ln in fx:
            w = ln.split()
            if w and w[0] == "zatom":
                # The angles as the control file holds them: radians to five decimals.
                z.append([w[1], w[2], int(w[3]), float(w[4]), int(w[5]), round(float(w[6]) * RAD, 5) / RAD,
                          int(w[7]), round(float(w[8]) * RAD, 5) / RAD])
    return z


def placed(z, cell, p):
    """Fractional sites of the Z-matrix with p = centre, Theta, Phi, Chi
    (radians) and the free torsions (radians)."""
    z = [list(a) for a in z]
    for (atoms, t) in zip(FREE, p[6:]):
        base = z[atoms[0] - 1][7]
        for a in atoms:
            z[a - 1][7] = (t / RAD) + (z[a - 1][7] - base)
    x = zmatrix_to_cartesian([a[2:] for a in z])
    m = orientation(p[3], p[4], p[5])
    inv = np.linalg.inv(cr_orth(cell))
    return [np.array(p[:3]) + inv @ (m @ v) for v in x]


def structure(cell, species, sites):
    cs = crystal.symmetry(unit_cell=cell, space_group_symbol=SYMBOL)
    sc, registry = flex.xray_scatterer(), {}
    for k, (t, x) in enumerate(zip(species, sites)):
        gauss, fp, fdp = scatterer_data("xray", t)
        registry[t] = gauss
        s = xray.scatterer(label=f"M{k + 1}", site=tuple(x), u=adptbx.b_as_u(BISO), occupancy=1.0, scattering_type=t)
        s.fp, s.fdp = fp, fdp
        sc.append(s)
    xs = xray.structure(crystal_symmetry=cs, scatterers=sc)
    xs.scattering_type_registry(custom_dict=registry)
    return xs


def intensities(xs, ms):
    return np.array([abs(v) ** 2 for v in ms.structure_factors_from_scatterers(xs, algorithm="direct").f_calc().data()])


def rf2(obs, calc):
    """The annealing cost: the calculated values scaled to the observed sum."""
    calc = calc * obs.sum() / calc.sum()
    return 100.0 * np.abs(obs - calc).sum() / obs.sum()


def main():
    os.makedirs(OUT, exist_ok=True)
    cell, atoms = solution()
    z = zmatrix()
    species = [a[1] for a in z]
    assert [s.upper() for s, _ in atoms] == [t.upper() for t in species], (atoms, species)
    known = [x for _, x in atoms]
    xs = structure(cell, species, known)
    ms = miller.build_set(xs.crystal_symmetry(), anomalous_flag=False, d_min=D_MIN)
    sg = xs.space_group()
    ms = ms.select(flex.bool([not sg.is_sys_absent(h) for h in ms.indices()]))
    obs = intensities(xs, ms)

    # The Z-matrix fitted to the solution, from a start near it: the centre
    # at the solution's first atom, the orientation from the frame of the
    # solution's atoms 1-3, the free torsions as cime.fhz has them.
    orth = cr_orth(cell)

    def residual(p):
        return np.concatenate([orth @ (a - b) for a, b in zip(placed(z, cell, p), known)])

    best = None
    rng = np.random.default_rng(11)
    for trial in range(20):
        p0 = np.concatenate([known[0], rng.uniform([0, 0, 0], [math.pi, 2 * math.pi, 2 * math.pi]),
                             [z[a[0] - 1][7] * RAD for a in FREE]])
        r = least_squares(residual, p0)
        if best is None or r.cost < best.cost:
            best = r
    p = best.x
    fit = placed(z, cell, p)
    dist = [float(np.linalg.norm(orth @ (a - b))) for a, b in zip(fit, known)]
    fit_rf2 = rf2(obs, intensities(structure(cell, species, fit), ms))

    # The lowest cost near the fit: the Z-matrix refined against the
    # intensities (least squares on the differences of the scaled intensities).
    def misfit(q):
        calc = intensities(structure(cell, species, placed(z, cell, q)), ms)
        return obs - calc * obs.sum() / calc.sum()

    q = least_squares(misfit, p, diff_step=1e-4).x
    floor = placed(z, cell, q)
    floor_rf2 = rf2(obs, intensities(structure(cell, species, floor), ms))
    floor_dist = max(float(np.linalg.norm(orth @ (a - b))) for a, b in zip(floor, known))
    randoms = []
    for trial in range(100):
        q = np.concatenate([rng.uniform(0, 0.5, 3), rng.uniform([0, 0, 0], [math.pi, 2 * math.pi, 2 * math.pi]),
                            rng.uniform(0, 2 * math.pi, len(FREE))])
        randoms.append(rf2(obs, intensities(structure(cell, species, placed(z, cell, q)), ms)))
    randoms.sort()

    # Values of the control file: the first atom's centre reduced into
    # [0, 1/2) by the half-cell shifts; angles reduced into their boxes.
    def reduced(v, r):
        return v - r * math.floor(v / r)

    names = ["Xo", "Yo", "Zo", "Theta", "Phi", "Chi"] + [f"Tor{a[0]}" for a in FREE]
    values = [reduced(v, 0.5) for v in p[:3]] + [p[3], reduced(p[4], 2 * math.pi), reduced(p[5], 2 * math.pi)]
    values += [reduced(t, 2 * math.pi) for t in p[6:]]
    lines_int = [header(SCRIPT, PACKAGES, comment="!"), "(3i4,2f14.4,i4,3f8.4)", f"{LAMBDA:8.4f} 0 0"]
    for h, v in zip(ms.indices(), obs):
        lines_int.append(f"{h[0]:4d}{h[1]:4d}{h[2]:4d}{v:14.4f}{0.02 * v + 1.0:14.4f}   1  0.0000  0.0000  0.0000")
    with open(os.path.join(OUT, "cimetidine_anneal.int"), "w") as fh:
        fh.write("\n".join(lines_int) + "\n")
    with open(os.path.join(OUT, "cimetidine_anneal.pcr"), "w") as fh:
        fh.write(control_file(cell, z, names))
    with open(os.path.join(OUT, "cimetidine_fit.pcr"), "w") as fh:
        fh.write(control_file(cell, z, names, dict(zip(names, values)), cold=True))
    with open(os.path.join(OUT, "cimetidine_placement.pcr"), "w") as fh:
        fh.write(control_file(cell, z, names, dict(zip(names, values)), free=names[:6]))
    with open(EXPECTED, "w") as fh:
        fh.write(header(SCRIPT, PACKAGES) + "\n")
        fh.write(f"# {len(obs)} reflections to d = {D_MIN} A; the Z-matrix fitted to the solution: largest distance "
                 f"{max(dist):.3f} A, r.m.s. {math.sqrt(np.mean(np.square(dist))):.3f} A, RF2 {fit_rf2:.2f} %; "
                 f"random configurations: RF2 from {randoms[0]:.1f} %, median {randoms[len(randoms) // 2]:.1f} %\n")
        fh.write("cell " + " ".join(f"{v:.6f}" for v in cell) + "\n")
        for k, (_, x) in enumerate(atoms):
            fh.write(f"atom M{k + 1} {x[0]:.6f} {x[1]:.6f} {x[2]:.6f}\n")
        for n, v in zip(names, values):
            fh.write(f"fit {n} {v:.5f}\n")
        fh.write(f"dist fit {max(dist):.4f}\n")
        fh.write(f"rf2 fit {fit_rf2:.4f}\n")
        fh.write(f"dist floor {floor_dist:.4f}\n")
        fh.write(f"rf2 floor {floor_rf2:.4f}\n")
        fh.write(f"rf2 random {randoms[0]:.4f} {randoms[len(randoms) // 2]:.4f}\n")
        for op in sg.all_ops():
            r = op.r().as_double()
            t = op.t().as_double()
            fh.write("op " + " ".join(f"{v:g}" for v in r) + " " + " ".join(f"{v:g}" for v in t) + "\n")
        # Configurations over the whole boxes, the values as the control
        # file holds them (five decimals).
        draw = np.random.default_rng(29)
        for k in range(1, N_CONFIGS + 1):
            c = np.round(np.concatenate([draw.uniform(0, 0.5, 3), [draw.uniform(0, math.pi)],
                                         draw.uniform(0, 2 * math.pi, 2 + len(FREE))]), 5)
            sites = placed(z, cell, c)
            fh.write(f"config {k} " + " ".join(f"{v:.5f}" for v in c) + "\n")
            fh.write(f"config_rf2 {k} {rf2(obs, intensities(structure(cell, species, sites), ms)):.4f}\n")
            for j, x in enumerate(sites):
                fh.write(f"config_atom {k} M{j + 1} {x[0]:.6f} {x[1]:.6f} {x[2]:.6f}\n")
    print(f"{len(obs)} reflections; fit: largest {max(dist):.3f} A, RF2 {fit_rf2:.2f} %; "
          f"refined against the intensities: largest {floor_dist:.3f} A, RF2 {floor_rf2:.2f} %; "
          f"random RF2 min {randoms[0]:.1f} median {randoms[len(randoms) // 2]:.1f}")
    print(" ".join(f"{n}={v:.4f}" for n, v in zip(names, values)))


def f9(v):
    return f"{v:9.5f}"


def control_file(cell, z, names, start=None, free=None, cold=False):
    """The control file of the search. The atom lines hold a start at the
    cell origin with the torsions of cime.fhz: the random start replaces
    every parameter of the limits lines. With start (the values by name),
    the atom lines hold it instead. Only the parameters named in free (all
    by default) are searched, the others keep the atom lines' values. cold:
    the search starts from the atom lines for one cold temperature."""
    free = free or names
    nfree = len(free)
    v = start or {}
    code = {n: 10.0 * (k + 1) + 1.0 for k, n in enumerate(free)}
    lines = [
        "COMM Cimetidine single crystal: simulated annealing of the molecule's position, orientation and torsions",
        header(SCRIPT, PACKAGES, comment="!"),
        "!Job Npr Nph Nba Nex Nsc Nor Dum Iwg Ilo Ias Res Ste Nre Cry Uni Cor Opt Aut",
        f"   0   0   1   0   0   0   0   0   0   0   0   0   0  {nfree:2d}   3   0   0   0   0",
        "!",
        "!Ipr Ppl Ioc Mat Pcr Ls1 Ls2 Ls3 NLI Prf Ins Rpa Sym Hkl Fou Sho Ana",
        "   0   0   1   0   1   0   0   0   0   1   0   0   0   0   0   0   0",
        *cycles_head(1, nfree),
        *phase_head("Cimetidine", len(z), jbt=4, jtyp=0),
        space_group(SYMBOL),
        "!Atom   Typ       x        y        z         B      Occ       P6     THETA     PHI  Spc",
        "!    r/xc/rho the/yc/phi phi/zc/z   X0       Y0       Z0      CHI    P16:SAT   DEG  KIND",
    ]
    torsion_code = {}
    for k, atoms in enumerate(FREE):
        for a in atoms:
            torsion_code[a] = code.get(f"Tor{atoms[0]}", 0.0)
    torsion_of = {a: (f"Tor{atoms[0]}", z[a - 1][7] - z[atoms[0] - 1][7]) for atoms in FREE for a in atoms}
    for k, (label, typ, n1, d, n2, ang, n3, tor) in enumerate(z):
        lab = f"M{k + 1}"
        if start and k + 1 in torsion_of:
            tor = v[torsion_of[k + 1][0]] / RAD + torsion_of[k + 1][1]
        if k == 0:
            p678 = (4.0, v.get("Theta", 0.0), v.get("Phi", 0.0))
            codes1 = (0, 0, 0, 0, 0, 0, code.get("Theta", 0.0), code.get("Phi", 0.0))
            internal = (0.0, 0.0, 0.0, v.get("Xo", 0.0), v.get("Yo", 0.0), v.get("Zo", 0.0), v.get("Chi", 0.0), 0.0)
            codes2 = (0, 0, 0, *(code.get(n, 0.0) for n in ("Xo", "Yo", "Zo", "Chi")))
        else:
            p678 = (float(n1), float(n2), float(n3))
            codes1 = (0,) * 8
            internal = (d, ang * RAD, tor * RAD, 0.0, 0.0, 0.0, 0.0, 0.0)
            codes2 = (0, 0, torsion_code.get(k + 1, 0.0))
        lines.append(f"{lab:<6s} {typ:<4s} " + "".join(f9(v) for v in (0.0, 0.0, 0.0, BISO, 1.0, *p678)) + "   0")
        lines.append("             " + "".join(f"{c:9.2f}" for c in codes1))
        lines.append("   " + "".join(f9(v) for v in internal) + "     0     0")
        lines.append("             " + "".join(f"{c:9.2f}" for c in codes2))
    lines += pattern_block(cell)
    rows = []
    for n in free:
        if n in ("Xo", "Yo", "Zo"):
            rows.append((n, 0.0, 0.5, 0.05, 1))
        elif n == "Theta":
            rows.append((n, 0.0, math.pi, 0.3, 0))
        else:
            rows.append((n, 0.0, 2 * math.pi, 0.6, 1))
    lines += limits(rows)
    lines += anneal_schedule(t_ini=0.01, num_temps=1, num_th_cyc=1, init_conf=1) if cold else anneal_schedule()
    return "\n".join(lines) + "\n"


if __name__ == "__main__":
    main()
