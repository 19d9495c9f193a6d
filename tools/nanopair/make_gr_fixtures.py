"""Fixtures of the pair-distribution calculation: G(r) of nickel (neutrons,
Biso) and of PbSO4 (X-rays, anisotropic U) summed over every pair of the
cell that cctbx expands to P1, with U projected along each pair through
cctbx adptbx, each pair a unit-area Gaussian of the program's width rule;
the same curves low-passed by a numpy FFT for QMAX; the lattice
translations of a triclinic cell by a numpy enumeration; and the distances
within PbSO4's asymmetric unit from cctbx's cell.

    /usr/bin/python3 tools/nanopair/make_gr_fixtures.py

writes the jobs and the expected curves under programs/nanopair/pdf/tests/data.
"""
import math
import os
import sys

import numpy as np
from cctbx import adptbx, crystal, xray
from cctbx.array_family import flex
from cctbx.eltbx import tiny_pse

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))
from fixture_header import header  # noqa: E402

SCRIPT = "tools/nanopair/make_gr_fixtures.py"
OUT = os.path.join(HERE, "..", "..", "programs", "nanopair", "pdf", "tests", "data")
PACKAGES = ["python3-cctbx", "python3-numpy"]

# Coherent neutron lengths (fm / 10) of the program's element table for the
# one neutron case: a single element, so the weights cancel in any case.
NEUTRON = {"Ni": 1.03}

NI = dict(
    name="ni_neutron", title="Nickel", cell=(3.52387, 3.52387, 3.52387, 90, 90, 90), group="F m -3 m",
    atoms=[("Ni", "Ni", (0.0, 0.0, 0.0), 0.45, None)], radiation="N",
    rmin=0.5, step=0.01, rmax=20.0, damp=0.03, broad=0.01, deltas=(1.2, 0.0), rcut=3.0, sratio=0.9,
    sphsize=(3, 60.0), qmax=26.0, supcel=None)

PBSO4 = dict(
    name="pbso4_xray", title="PbSO4", cell=(8.482, 5.398, 6.959, 90, 90, 90), group="P n m a",
    atoms=[("Pb", "Pb", (0.1879, 0.25, 0.1671), 1.4, (0.017, 0.021, 0.019, 0.0, -0.002, 0.0)),
           ("S", "S", (0.0654, 0.25, 0.6845), 0.7, (0.008, 0.010, 0.009, 0.0, 0.001, 0.0)),
           ("O1", "O", (0.9080, 0.25, 0.5953), 1.8, (0.025, 0.030, 0.020, 0.0, -0.004, 0.0)),
           ("O2", "O", (0.1935, 0.25, 0.5438), 1.6, (0.020, 0.028, 0.030, 0.0, 0.003, 0.0)),
           ("O3", "O", (0.0812, 0.0271, 0.8086), 1.4, (0.030, 0.020, 0.027, 0.006, 0.004, -0.005))],
    radiation="X", rmin=1.0, step=0.01, rmax=15.0, damp=0.04, broad=0.02, deltas=(0.5, 0.3), rcut=3.0,
    sratio=0.8, sphsize=(5, 40.0), qmax=22.0, supcel=None)


def write_job(case, path):
    lines = [header(SCRIPT, PACKAGES, comment="!"),
             "PATTERN_1  1.0", "TITLE  %s" % case["title"],
             "JOBTYPE  %s" % ("Neutrons" if case["radiation"] == "N" else "X-rays"),
             "PDF_RANGE  %.4f  %.4f  %.4f" % (case["rmin"], case["step"], case["rmax"]),
             "SCALE_FACTOR  1.0", "DAMP  %.4f" % case["damp"], "BROAD  %.4f" % case["broad"],
             "PHASE_1  1.0", "TITLE  %s" % case["title"],
             "CELL  %.5f %.5f %.5f %.3f %.3f %.3f" % case["cell"], "SPGR  %s" % case["group"]]
    for label, species, x, b, u in case["atoms"]:
        lines.append("ATOM  %s  %s  %.5f %.5f %.5f  %.4f" % (label, species, x[0], x[1], x[2], b))
        if u is not None:
            lines.append("U_IJ  %.5f %.5f %.5f %.5f %.5f %.5f" % u)
    lines += ["DELTAS  %.4f  %.4f" % case["deltas"], "RCUT  %.3f" % case["rcut"], "SRATIO  %.3f" % case["sratio"],
              "SPHSIZE  %d  %.3f" % case["sphsize"]]
    with open(path, "w") as f:
        f.write("\n".join(lines) + "\n")


def structure(case):
    sym = crystal.symmetry(unit_cell=case["cell"], space_group_symbol=case["group"])
    scatterers = []
    for label, species, x, b, u in case["atoms"]:
        if u is None:
            s = xray.scatterer(label=label, site=x, u=adptbx.b_as_u(b), scattering_type=species)
        else:
            s = xray.scatterer(label=label, site=x, u=adptbx.u_cif_as_u_star(sym.unit_cell(), u),
                               scattering_type=species)
        scatterers.append(s)
    xs = xray.structure(crystal_symmetry=sym, scatterers=flex.xray_scatterer(scatterers))
    return xs.expand_to_p1()


def weight(case, element):
    if case["radiation"] == "N":
        return NEUTRON[element]
    return float(tiny_pse.table(element).atomic_number())


def envelope(r, d, n):
    x = r / d
    c = [1.0 - (k / n) * (1.5 + 0.5 * (k - 1) * (k - 2) / ((n - 1) * (n - 2))) for k in range(n - 1)]
    return np.exp(-x) * sum(c[k] * x ** k / math.factorial(k) for k in range(n - 1))


def p1_cell(case):
    """The P1 cell of the case: orthogonalisation, Cartesian sites, Cartesian
    U tensors, scattering weights and the cell."""
    p1 = structure(case)
    uc = p1.unit_cell()
    orth = np.array(uc.orthogonalization_matrix()).reshape(3, 3)
    cart = np.array(p1.sites_frac()) @ orth.T
    ucart = []
    for s in p1.scatterers():
        if s.flags.use_u_aniso():
            u = adptbx.u_star_as_u_cart(uc, s.u_star)
        else:
            u = (s.u_iso, s.u_iso, s.u_iso, 0.0, 0.0, 0.0)
        ucart.append(np.array([[u[0], u[3], u[4]], [u[3], u[1], u[5]], [u[4], u[5], u[2]]]))
    w = np.array([weight(case, s.scattering_type) for s in p1.scatterers()])
    return orth, cart, ucart, w, uc


def pair_peaks(case, rmax):
    """For every pair of P1 atoms (i, j): the amplitude, the distances to the
    images of j within rmax + 3 and the FWHM of each peak."""
    orth, cart, ucart, w, uc = p1_cell(case)
    cutoff = rmax + 3.0
    reach = [int(math.ceil(cutoff / l)) + 1 for l in uc.parameters()[:3]]
    grid = np.mgrid[-reach[0]:reach[0] + 1, -reach[1]:reach[1] + 1, -reach[2]:reach[2] + 1].reshape(3, -1).T
    shift = grid.astype(float) @ orth.T
    mean_b = w.mean()
    d1, d2 = case["deltas"]
    for i in range(len(w)):
        for j in range(len(w)):
            vec = cart[j] - cart[i] + shift
            dist = np.sqrt((vec ** 2).sum(axis=1))
            keep = (dist > 0.1) & (dist <= cutoff)
            vec, dist = vec[keep], dist[keep]
            unit = vec / dist[:, None]
            u2 = np.einsum("ni,ij,nj->n", unit, ucart[i] + ucart[j], unit)
            q = 1.0 + case["broad"] ** 2 * dist ** 2 - d1 / dist - d2 / dist ** 2
            fwhm = 2.35482 * np.sqrt(u2 * q)
            fwhm = np.where(dist < case["rcut"], fwhm * case["sratio"], fwhm)
            yield w[i] * w[j] / mean_b ** 2, dist, fwhm


def grid_and_density(case, rmax):
    """The r grid from rmin by step to rmax, the atom count of the P1 cell and
    its number density."""
    uc = structure(case).unit_cell()
    n_atoms = len(structure(case).scatterers())
    npts = int(round((rmax - case["rmin"]) / case["step"])) + 1
    return case["rmin"] + case["step"] * np.arange(npts), n_atoms, n_atoms / uc.volume()


def g_of_r(case):
    r, n_atoms, rho0 = grid_and_density(case, case["rmax"])
    s_sum = np.zeros(len(r))
    for amp, dist, fwhm in pair_peaks(case, case["rmax"]):
        for dd, ff in zip(dist, fwhm):
            s_sum += amp * 0.93943727 / ff * np.exp(-2.7725887 * (r - dd) ** 2 / ff ** 2)
    g = s_sum / n_atoms / r - 4.0 * math.pi * rho0 * r
    g *= np.exp(-(case["damp"] * r) ** 2 / 2.0)
    g *= envelope(r, case["sphsize"][1], case["sphsize"][0])
    return r, g


def low_pass(g, qmax, step):
    n = len(g)
    m = 2 * n - 1
    c = np.zeros(m, dtype=complex)
    c[:n] = g
    kmax = int(math.ceil(qmax * step * m / (2.0 * math.pi)))
    f = np.fft.fft(c)
    freq = np.fft.fftfreq(m, d=1.0 / m)
    f[np.abs(freq) >= kmax - 1] = 0.0
    return np.fft.ifft(f).real[:n]


def translations():
    cell = (5.1, 6.3, 7.2, 78.0, 95.0, 111.0)
    uc = crystal.symmetry(unit_cell=cell, space_group_symbol="P 1").unit_cell()
    orth = np.array(uc.orthogonalization_matrix()).reshape(3, 3)
    diag = max(np.linalg.norm(orth @ np.array(v, dtype=float)) for v in
               [(1, 1, 1), (-1, 1, 1), (1, -1, 1), (1, 1, -1)])
    rmin, rmax = 14.0, 18.0
    lo = max(rmin - diag, 0.1)
    hi = rmax + diag
    n = [int(math.floor(hi / l + 0.5)) + 2 for l in cell[:3]]
    out = [0.0]
    for i in range(-n[0], n[0] + 1):
        for j in range(-n[1], n[1] + 1):
            for k in range(-n[2], n[2] + 1):
                v = orth @ np.array((i, j, k), dtype=float)
                l2 = float(v @ v)
                if lo * lo <= l2 <= hi * hi:
                    out.append(l2)
    out.sort()
    return cell, rmin, rmax, out


def intra_distances(case):
    """The distances between the atoms of the asymmetric unit, i < j, from
    cctbx's cell (no lattice translation)."""
    uc = crystal.symmetry(unit_cell=case["cell"], space_group_symbol=case["group"]).unit_cell()
    atoms = case["atoms"]
    out = []
    for i in range(len(atoms)):
        for j in range(i + 1, len(atoms)):
            out.append((atoms[i][0], atoms[j][0], uc.distance(atoms[i][2], atoms[j][2])))
    return out


def main():
    os.makedirs(OUT, exist_ok=True)
    with open(os.path.join(OUT, "pbso4_intra.txt"), "w") as f:
        f.write(header(SCRIPT, PACKAGES) + "\n")
        f.write("# label1 label2 distance (angstrom) within the asymmetric unit of pbso4_xray.vdf\n")
        for a, b, d in intra_distances(PBSO4):
            f.write("%s %s %.6f\n" % (a, b, d))
    for case in (NI, PBSO4):
        write_job(case, os.path.join(OUT, case["name"] + ".vdf"))
        r, g = g_of_r(case)
        gt = low_pass(g, case["qmax"], case["step"])
        with open(os.path.join(OUT, case["name"] + "_gr.txt"), "w") as f:
            f.write(header(SCRIPT, PACKAGES) + "\n")
            f.write("# qmax %.4f\n" % case["qmax"])
            f.write("# r  G  G low-passed to qmax\n")
            for a, b, c in zip(r, g, gt):
                f.write("%.5f %.8e %.8e\n" % (a, b, c))
    cell, rmin, rmax, lengths = translations()
    with open(os.path.join(OUT, "translations.txt"), "w") as f:
        f.write(header(SCRIPT, PACKAGES) + "\n")
        f.write("# cell, rmin, rmax, then the squared lengths of the translations in ascending order\n")
        f.write(" ".join("%.4f" % v for v in cell) + " %.3f %.3f\n" % (rmin, rmax))
        for v in lengths:
            f.write("%.6f\n" % v)


if __name__ == "__main__":
    main()
