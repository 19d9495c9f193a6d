#!/usr/bin/python3
"""Magnetic structure factors of a few magnetic structures, computed by brute
force over their commensurate supercells, for the magnetic kernels' tests.

Each model is given twice:
- as the kernels read it: the operators of the phase with their magnetic
  matrices and phases, the atoms with their Fourier coefficients (or helix,
  cone and spherical parameters), the propagation vectors;
- physically: every magnetic atom of one chemical cell with its Fourier
  coefficient S (complex, Cartesian, Bohr magnetons), so that the moment of
  the atom in the cell at lattice vector R is m = Re(S exp(-2 pi i k.R)).
  These are written out by hand from the magnetic structure (the operators
  above play no part), expanded into the supercell and checked against the
  expected magnetic group by python3-spglib's get_magnetic_symmetry_dataset.

Two helices (Hel 2, k = (0,0,1/7)) of either chirality and the conical
user model (Jbt 5) are summed over their 1x1x7 and 1x1x6 supercells,
the cone's rotating component turning by 2 pi (k.r + Phase).

For every listed reflection (integer indices H and vector index n, Q = H +
k_n) the script forms M(Q) = 0.26954 sum f m exp(2 pi i Q.r) / N over the N
cells of the supercell, with f = occ exp(-B s^2) <j0>(s) from
python3-periodictable's magnetic_ff, and M_perp = M - e (e.M) with the
Cartesian frame of python3-cctbx's unit cell (x along a, z along c*).
Printed: M in components along the unit vectors of a, b, c and |M_perp|^2.

Run once; the output is committed as
refinement/structure_factors/tests/data/magnetic_sf_oracle.txt.
"""
import itertools
import math
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from fixture_header import header  # noqa: E402

import numpy as np  # noqa: E402
import periodictable as pt  # noqa: E402
import spglib  # noqa: E402
from cctbx import uctbx  # noqa: E402

P_MAG = 0.26954200863838196


def j0_coeffs(element, charge):
    return tuple(getattr(pt.elements, element).ion[charge].magnetic_ff[charge].j0)


def j0(c, s2):
    return c[0] * math.exp(-c[1] * s2) + c[2] * math.exp(-c[3] * s2) + c[4] * math.exp(-c[5] * s2) + c[6]


class Cell:
    def __init__(self, params):
        self.params = params
        uc = uctbx.unit_cell(params)
        self.O = np.array(uc.orthogonalization_matrix()).reshape(3, 3)  # frac -> Cartesian
        self.Finv = np.linalg.inv(self.O)
        self.B = np.array(uc.fractionalization_matrix()).reshape(3, 3).T  # Q frac -> Cartesian (1/A)
        self.L = np.array(params[:3])

    def to_axes(self, v):
        """Cartesian vector -> components along the unit vectors of a, b, c."""
        return self.L * (self.Finv @ v)

    def from_axes(self, v):
        return self.O @ (np.asarray(v) / self.L)


def rot(text):
    """A rotation written as 'x,y,z' rows -> integer matrix."""
    m = np.zeros((3, 3), dtype=int)
    for i, row in enumerate(text.split(",")):
        row = row.replace("-", "+-")
        for term in row.split("+"):
            if not term:
                continue
            sgn = -1 if term.startswith("-") else 1
            m[i, "xyz".index(term[-1])] = sgn
    return m


def supercell_sf(cell, k, atoms, q, ncell):
    """M(Q)/N over the supercell ncell; atoms: (frac, S_cart, occ, biso, j0)."""
    qc = cell.B @ q
    s2 = float(qc @ qc) / 4.0
    m_tot = np.zeros(3, dtype=complex)
    n = 0
    for r in itertools.product(*[range(x) for x in ncell]):
        R = np.array(r, dtype=float)
        n += 1
        for frac, S, occ, biso, c in atoms:
            m = np.real(np.asarray(S) * np.exp(-2j * math.pi * (k @ R)))
            p = P_MAG * occ * math.exp(-biso * s2) * j0(c, s2)
            m_tot += p * m * np.exp(2j * math.pi * (q @ (np.asarray(frac) + R)))
    m_tot /= n
    e = qc / np.linalg.norm(qc)
    perp = m_tot - e * (e @ m_tot)
    return s2, m_tot, float(np.sum(np.abs(perp) ** 2))


def spglib_check(cell, k, atoms, ncell, expected, others=()):
    """others: positions of non-magnetic atoms that fix the crystal's group."""
    lattice = (cell.O @ np.diag(ncell)).T
    pos, nums, mom = [], [], []
    for r in itertools.product(*[range(x) for x in ncell]):
        R = np.array(r, dtype=float)
        for frac, S, _, _, _ in atoms:
            pos.append((np.asarray(frac) + R) / np.asarray(ncell))
            nums.append(1)
            mom.append(np.real(np.asarray(S) * np.exp(-2j * math.pi * (k @ R))))
        for frac in others:
            pos.append((np.asarray(frac) + R) / np.asarray(ncell))
            nums.append(2)
            mom.append(np.zeros(3))
    ds = spglib.get_magnetic_symmetry_dataset((lattice, pos, nums, mom), symprec=1e-4, mag_symprec=1e-3)
    got = spglib.get_magnetic_spacegroup_type(ds["uni_number"])["bns_number"]
    if got != expected:
        sys.stderr.write(f"spglib: {got} expected {expected}\n")
        sys.exit(1)
    return got


def emit(model, out):
    cell = model["cell"]
    out.append(f"model {model['name']} jbt {model['jbt']} hel {model.get('hel', 0)} icent {model['icent']} "
               f"lattice {model['lattice']} nvk {len(model['kvecs'])} sign {model.get('sign', 'N')} "
               f"bns {model['bns']}")
    out.append("cell " + " ".join(f"{x:.6f}" for x in cell.params))
    for kv, eq in model["kvecs"]:
        out.append("kvec " + " ".join(f"{x:.8f}" for x in kv) + f" {eq}")
    for r, t, mags in model["ops"]:
        line = "op " + " ".join(str(x) for x in rot(r).flatten()) + " " + " ".join(f"{x:.6f}" for x in t)
        for mm, ph in mags:
            line += " | " + " ".join(str(x) for x in rot(mm).flatten()) + f" {ph:.6f}"
        out.append(line)
    for a in model["katoms"]:
        out.append("atom " + " ".join(str(x) for x in a[:4]) + " " + " ".join(f"{x:.6f}" for x in a[4:]))
    for j0c in model["j0"]:
        out.append("j0 " + " ".join(f"{x:.6f}" for x in j0c))
    k = [np.array(kv) for kv, _ in model["kvecs"]] or [np.zeros(3)]
    for (h, n) in model["refls"]:
        kk = k[n - 1] if n > 0 else np.zeros(3)
        q = np.array(h, dtype=float) + kk
        if "sf" in model:
            s2, m, perp2 = model["sf"](q, n)
        else:
            s2, m, perp2 = supercell_sf(cell, kk if n > 0 else np.zeros(3), model["phys"](n), q, model["ncell"])
        ma = cell.to_axes(m)
        out.append(f"refl {h[0]} {h[1]} {h[2]} {n} {s2:.8e} " +
                   " ".join(f"{x:.8e}" for x in np.real(ma)) + " " +
                   " ".join(f"{x:.8e}" for x in np.imag(ma)) + f" {perp2:.8e}")


def mno():
    cell = Cell((4.445, 4.445, 4.445, 90, 90, 90))
    j0c = j0_coeffs("Mn", 2)
    s = 4.6 * np.array([1.0, 1.0, -2.0]) / math.sqrt(6.0)
    k = np.array([0.5, 0.5, 0.5])
    centring = [(0, 0, 0), (0, 0.5, 0.5), (0.5, 0, 0.5), (0.5, 0.5, 0)]

    def phys(n):
        return [(t, s * np.exp(-2j * math.pi * (k @ np.array(t))).real, 1.0, 0.4, j0c) for t in centring]

    spglib_check(cell, k, phys(1), (2, 2, 2), "15.90")
    sa = cell.to_axes(s)
    return dict(
        name="MnO", bns="15.90", cell=cell, jbt=1, icent=2, lattice=4, kvecs=[((0.5, 0.5, 0.5), 1)],
        ops=[("x,y,z", (0, 0, 0), [("x,y,z", 0.0)])],
        # label, mag set, vek, species; x y z Biso Occ, columns 6-12, betas
        katoms=[("Mn", 1, 1, 1, 0, 0, 0, 0.4, 0.5, sa[0], sa[1], sa[2], 0, 0, 0, 0, 0, 0, 0, 0, 0, 0)],
        j0=[j0c], phys=phys, ncell=(2, 2, 2),
        refls=[((0, 0, 0), 1), ((1, 1, -1), 1), ((1, 1, 1), 1), ((0, 2, 0), 1), ((1, 1, -3), 1), ((-2, -2, 0), 1),
               ((0, 0, -2), 1), ((1, -1, 1), 1)])


def mnf2():
    cell = Cell((4.8734, 4.8734, 3.3099, 90, 90, 90))
    j0c = j0_coeffs("Mn", 2)
    m = 4.8 * np.array([0.0, 0.0, 1.0])

    def phys(n):
        return [((0, 0, 0), m, 1.0, 0.3, j0c), ((0.5, 0.5, 0.5), -m, 1.0, 0.3, j0c)]

    xf = 0.305
    fluorine = [(xf, xf, 0), (-xf, -xf, 0), (0.5 + xf, 0.5 - xf, 0.5), (0.5 - xf, 0.5 + xf, 0.5)]
    spglib_check(cell, np.zeros(3), phys(0), (1, 1, 1), "136.499", fluorine)
    # The eight proper operators of P4_2/mnm with the sign that maps the
    # moment of the origin onto that of the image site (time reversal on
    # the operators joining the two sites with the same proper part).
    ops = []
    proper = [("x,y,z", (0, 0, 0)), ("-x,-y,z", (0, 0, 0)), ("-y,x,z", (0.5, 0.5, 0.5)), ("y,-x,z", (0.5, 0.5, 0.5)),
              ("-x,y,-z", (0.5, 0.5, 0.5)), ("x,-y,-z", (0.5, 0.5, 0.5)), ("y,x,-z", (0, 0, 0)), ("-y,-x,-z", (0, 0, 0))]
    sites = {(0.0, 0.0, 0.0): m, (0.5, 0.5, 0.5): -m}
    for r, t in proper:
        R = rot(r)
        image = tuple(float(x) % 1.0 for x in (R @ np.zeros(3) + np.array(t)))
        theta = 1 if np.allclose(R @ m, sites[image]) else -1
        mm = r if theta > 0 else ",".join(row[1:] if row.startswith("-") else "-" + row for row in r.split(","))
        ops.append((r, t, [(mm, 0.0)]))
    return dict(
        name="MnF2", bns="136.499", cell=cell, jbt=1, icent=2, lattice=1, kvecs=[], ops=ops,
        katoms=[("Mn", 1, 0, 1, 0, 0, 0, 0.3, 0.125, 0, 0, 4.8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0)],
        j0=[j0c], phys=phys, ncell=(1, 1, 1),
        refls=[((1, 0, 0), 0), ((0, 1, 0), 0), ((1, 1, 1), 0), ((2, 1, 0), 0), ((0, 0, 1), 0), ((1, 2, 1), 0),
               ((3, 0, 1), 0), ((1, 0, 2), 0)])


def fe(direction, name):
    cell = Cell((2.8665, 2.8665, 2.8665, 90, 90, 90))
    j0c = j0_coeffs("Fe", 3)
    m = 2.2 * np.asarray(direction, dtype=float) / np.linalg.norm(direction)

    def phys(n):
        return [((0, 0, 0), m, 1.0, 0.35, j0c), ((0.5, 0.5, 0.5), m, 1.0, 0.35, j0c)]

    bns = {"Fe001": "139.537", "Fe111": "166.101"}[name]
    spglib_check(cell, np.zeros(3), phys(0), (1, 1, 1), bns)
    ma = cell.to_axes(m)
    return dict(
        name=name, bns=bns, cell=cell, jbt=1, icent=2, lattice=2, kvecs=[],
        ops=[("x,y,z", (0, 0, 0), [("x,y,z", 0.0)])],
        katoms=[("Fe", 1, 0, 1, 0, 0, 0, 0.35, 0.5, ma[0], ma[1], ma[2], 0, 0, 0, 0, 0, 0, 0, 0, 0, 0)],
        j0=[j0c], phys=phys, ncell=(1, 1, 1),
        refls=[((1, 1, 0), 0), ((0, 0, 2), 0), ((1, 1, 2), 0), ((2, 0, 0), 0), ((2, 1, 1), 0), ((2, 2, 2), 0),
               ((3, 1, 0), 0)])


def monoclinic():
    """P2_1'/c' with a general site, moments given in spherical form."""
    cell = Cell((5.21, 6.37, 7.12, 90, 108.4, 90))
    j0c = j0_coeffs("Co", 2)
    rm, rphi, rtheta = 3.1, 35.0, 62.0
    u = rm * np.array([math.sin(math.radians(rtheta)) * math.cos(math.radians(rphi)),
                       math.sin(math.radians(rtheta)) * math.sin(math.radians(rphi)),
                       math.cos(math.radians(rtheta))])
    x = np.array([0.13, 0.27, 0.31])
    # Moment components along the cell vectors transform with det(R) R
    # (axial), times -1 under the primed 2_1.
    mf = np.linalg.inv(cell.O) @ u
    two = rot("-x,y,-z")
    m2 = -(two @ mf)  # 2_1' : -x, y+1/2, -z+1/2

    def cart(v):
        return cell.O @ v

    def phys(n):
        return [(x, cart(mf), 1.0, 0.5, j0c), (two @ x + np.array([0, 0.5, 0.5]), cart(m2), 1.0, 0.5, j0c),
                (-x, cart(mf), 1.0, 0.5, j0c), (-(two @ x) + np.array([0, 0.5, 0.5]), cart(m2), 1.0, 0.5, j0c)]

    spglib_check(cell, np.zeros(3), phys(0), (1, 1, 1), "14.79")
    return dict(
        name="MonoclinicSph", bns="14.79", cell=cell, jbt=-1, icent=2, lattice=1, kvecs=[],
        ops=[("x,y,z", (0, 0, 0), [("x,y,z", 0.0)]), ("-x,y,-z", (0, 0.5, 0.5), [("x,-y,z", 0.0)])],
        katoms=[("Co", 1, 0, 1, x[0], x[1], x[2], 0.5, 1.0, rm, rphi, rtheta, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0)],
        j0=[j0c], phys=phys, ncell=(1, 1, 1),
        refls=[((1, 0, 0), 0), ((0, 1, 1), 0), ((1, 1, 0), 0), ((1, 2, -1), 0), ((2, 1, 1), 0), ((0, 0, 2), 0),
               ((-1, 1, 2), 0), ((2, 3, -2), 0)])


def cone():
    """The conical user model: every atom of the cell listed, the axis
    (Phi, Theta) of the first atom, k = (0,0,1/6) and its opposite."""
    cell = Cell((5.1, 5.1, 4.3, 90, 90, 90))
    j0c = j0_coeffs("Fe", 3)
    mom, phic, phi_a, theta_a = 3.0, 40.0, 20.0, 30.0
    u = np.array([math.sin(math.radians(theta_a)) * math.cos(math.radians(phi_a)),
                  math.sin(math.radians(theta_a)) * math.sin(math.radians(phi_a)), math.cos(math.radians(theta_a))])
    e1 = np.cross(u, [1.0, 0.0, 0.0])
    e1 /= np.linalg.norm(e1)
    e2 = np.cross(u, e1)
    k = np.array([0.0, 0.0, 1.0 / 6.0])
    sites = [((0.0, 0.0, 0.0), 0.0), ((0.5, 0.5, 0.5), 0.1)]

    def moments(n):
        """Atoms of the 1x1x6 supercell with their real moments (phase in
        cycles: the rotation angle is 2 pi (k.(r + R) + Phase))."""
        return sites

    def phys(n):
        return [(x, None, 1.0, 0.3, j0c, ph) for x, ph in sites]

    def sf(q, n):
        qc = cell.B @ q
        s2 = float(qc @ qc) / 4.0
        m_tot = np.zeros(3, dtype=complex)
        for z in range(6):
            R = np.array([0.0, 0.0, float(z)])
            for x, ph in sites:
                r = np.asarray(x) + R
                th = 2.0 * math.pi * (float(k @ r) + ph)
                m = mom * (math.cos(math.radians(phic)) * u +
                           math.sin(math.radians(phic)) * (e1 * math.cos(th) + e2 * math.sin(th)))
                p = P_MAG * math.exp(-0.3 * s2) * j0(j0c, s2)
                m_tot += p * m * np.exp(2j * math.pi * float(q @ r))
        m_tot /= 6.0
        e = qc / np.linalg.norm(qc)
        perp = m_tot - e * (e @ m_tot)
        return s2, m_tot, float(np.sum(np.abs(perp) ** 2))

    katoms = [("Fe1", 0, 0, 1, 0, 0, 0, 0.3, 1.0, mom, phic, 0.0, phi_a, theta_a, 0, 0, 0, 0, 0, 0, 0, 0),
              ("Fe2", 0, 0, 1, 0.5, 0.5, 0.5, 0.3, 1.0, mom, phic, 0.1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0)]
    return dict(name="ConeUser", bns="", cell=cell, jbt=5, icent=1, lattice=1, sign="Y",
                kvecs=[((0.0, 0.0, 1.0 / 6.0), 0), ((0.0, 0.0, -1.0 / 6.0), 0)], ops=[], katoms=katoms,
                j0=[j0c], phys=phys, ncell=(1, 1, 6), sf=sf,
                refls=[((1, 1, 0), 0), ((0, 0, 2), 0), ((1, 0, 1), 0), ((1, 0, 0), 1), ((1, 0, 0), 2),
                       ((0, 1, 1), 1), ((1, 1, 0), 2), ((0, 0, 1), 1), ((2, 1, 0), 1)])


def helix(chirality):
    """Two helices in a P1 cell, k = (0,0,1/7) and its opposite: moments
    m_R and m_I normal to the axis (Phi, Theta), turned by Chi; the other
    chirality conjugates the imaginary part."""
    cell = Cell((4.0, 4.0, 5.0, 90, 90, 90))
    j0c = j0_coeffs("Mn", 2)
    k = np.array([0.0, 0.0, 1.0 / 7.0])
    atoms = [((0.0, 0.0, 0.0), 2.5, 2.5, 0.0, 0.0, 0.0, 0.0), ((0.5, 0.5, 0.5), 2.5, 1.5, 30.0, 40.0, 60.0, 0.15)]
    sign = 1.0 if chirality == "R" else -1.0

    def vectors(mr, mi, chi, phi, theta):
        c, p, t = math.radians(chi), math.radians(phi), math.radians(theta)
        et = np.array([math.cos(t) * math.cos(p), math.cos(t) * math.sin(p), -math.sin(t)])
        ep = np.array([-math.sin(p), math.cos(p), 0.0])
        return mr * (math.cos(c) * et + math.sin(c) * ep), mi * (-math.sin(c) * et + math.cos(c) * ep)

    def phys(n):
        out = []
        for x, mr, mi, chi, phi, theta, magph in atoms:
            vr, vi = vectors(mr, mi, chi, phi, theta)
            s_k = (vr + 1j * sign * vi) * np.exp(-2j * math.pi * magph)
            out.append((x, s_k if n == 1 else np.conj(s_k), 1.0, 0.4, j0c))
        return out

    def sf(q, n):
        return supercell_sf(cell, k if n == 1 else -k, phys(n), q, (1, 1, 7))

    katoms = [("Mn" + str(i + 1), 1, -1, 1, *x, 0.4, 1.0, mr, mi, chi, phi, theta, 0.0, magph, 0, 0, 0, 0, 0, 0)
              for i, (x, mr, mi, chi, phi, theta, magph) in enumerate(atoms)]
    return dict(name="Helix" + chirality, bns="", cell=cell, jbt=1, hel=2, icent=1, lattice=1, sign="Y",
                kvecs=[((0.0, 0.0, 1.0 / 7.0), 0), ((0.0, 0.0, -1.0 / 7.0), 0)],
                ops=[("x,y,z", (0, 0, 0), [("x,y,z", 0.0)])], katoms=katoms, j0=[j0c], phys=phys, ncell=(1, 1, 7),
                sf=sf, refls=[((0, 0, 0), 1), ((0, 0, 0), 2), ((1, 0, 0), 1), ((1, 1, 0), 2), ((0, 1, 1), 1),
                              ((1, 0, 1), 2), ((1, 1, 1), 1), ((2, 1, 0), 2)])


def main():
    out = [header("tools/magnetic/magnetic_sf_oracle.py",
                  ["python3-numpy", "python3-periodictable", "python3-cctbx", "python3-spglib"])]
    out.append("# model: kernel input (operators with magnetic matrices, atoms: label mag vek species x y z Biso Occ")
    out.append("# columns 6-12 betas), then refl: h k l n s2 ReM(3) ImM(3) |Mperp|^2, M along the unit axes")
    for model in (mno(), mnf2(), fe((0, 0, 1), "Fe001"), fe((1, 1, 1), "Fe111"), monoclinic(), cone(), helix("R"), helix("L")):
        emit(model, out)
    print("\n".join(out))


if __name__ == "__main__":
    main()
