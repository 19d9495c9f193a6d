"""Constant-wavelength patterns of two rigid-body phases for qd2k, each with
the control file of its model (examples/rigid_body):

  tls_so4     PbSO4, D1A neutrons (1.909 A), with SO4 as a TLS group about S:
              the oxygens at spherical internal coordinates from S that
              reproduce the atoms of the PbSO4 example, T, L and S tensors
              compatible with the mirror that holds S, O1 and O2; the
              displacement tensors of the group atoms from
              mmtbx.tls.tools.uaniso_from_tls_one_group;
  cimetidine  cimetidine in the P 1 21/a 1 cell and at the wavelength
              (1.52904 A) of the Cimetidine-powder example of objcryst-fox,
              X-rays, as the Z-matrix molecule of that package's cime.fhz
              (refinement/rigid_body/tests/data/cimetidine.txt), at a centre
              and in an orientation chosen here.

The group atoms are placed as the suite places them: M = Rz(Phi) Ry(Theta)
Rz(Chi) applied to the internal Cartesian position, the Z-matrix built atom
after atom (atom 1 at the origin, atom 2 on x, atom 3 in the x-y plane, a
torsion taken in (-180, 180] and turning the other way round from the usual
sense), the Cartesian frame of the cell with a along x and b in the x-y plane. Every
atom is expanded by the operators of the group (an atom on a mirror twice,
with half occupancy, as the structure factors sum it), and cctbx's F of
every scattering vector of the sphere gives its own peak: a pseudo-Voigt of
FWHM H, H^2 = U tan^2 + V tan + W, mixing Shape1, with the intensity Scale
|F|^2 Lp, on a flat background.

Writes examples/rigid_body/<name>.dat (the exact pattern), <name>_noisy.dat
(Poisson counts, seeded), X, Y, sigma columns after comment lines (sigma the
square root of the exact count), and <name>.pcr.

    /usr/bin/python3 tools/qd2k/rigid_body_patterns.py
"""
import math
import os
import sys

import numpy as np

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, ".."))
sys.path.insert(0, os.path.join(here, "..", "structure_factors"))
sys.path.insert(0, os.path.join(here, "..", "rigid_body"))
from fixture_header import header  # noqa: E402
from cw_data import lorentz, pseudo_voigt_pattern, write_pattern  # noqa: E402
from make_sf_fixtures import scatterer_data  # noqa: E402
from make_rigid_fixtures import ry, rz  # noqa: E402

from cctbx import adptbx, crystal, miller, sgtbx, uctbx, xray  # noqa: E402
from cctbx.array_family import flex  # noqa: E402
from mmtbx.tls import tools as tls_tools  # noqa: E402

root = os.path.join(here, "..", "..")
out_dir = os.path.join(root, "examples", "rigid_body")
RAD = math.pi / 180.0


def orientation(theta, phi, chi):
    return rz(phi) @ ry(theta) @ rz(chi)


def cr_orth(cell):
    """Fractional to Cartesian as the refinement has it: a along x, b in the
    x-y plane."""
    a, b, c, al, be, ga = cell
    ca, cb, cg = (math.cos(x * RAD) for x in (al, be, ga))
    sb, sg = math.sin(be * RAD), math.sin(ga * RAD)
    cas = (cb * cg - ca) / (sb * sg)
    sas = math.sqrt(max(0.0, 1.0 - cas * cas))
    return np.array([[a, b * cg, c * cb], [0.0, b * sg, -c * sb * cas], [0.0, 0.0, c * sb * sas]])


def spherical(r, theta, phi):
    return r * np.array([math.sin(theta) * math.cos(phi), math.sin(theta) * math.sin(phi), math.cos(theta)])


def reduced(t):
    t = math.fmod(t, 360.0)
    return t - 360.0 if t > 180.0 else (t + 360.0 if t <= -180.0 else t)


def zmatrix_to_cartesian(z):
    """z: per atom (N1, d, N2, bond angle, N3, torsion), angles in degrees."""
    x = np.zeros((len(z), 3))
    if len(z) > 1:
        x[1] = (z[1][1], 0.0, 0.0)
    if len(z) > 2:
        n1, d, _, a = z[2][:4]
        if n1 == 1:
            x[2] = (d * math.cos(a * RAD), d * math.sin(a * RAD), 0.0)
        else:
            x[2] = (x[1][0] + d * math.cos((180.0 - a) * RAD), d * math.sin((180.0 - a) * RAD), 0.0)
    for k in range(3, len(z)):
        n1, d, n2, a, n3, t = z[k]
        t = reduced(t)
        pa, pb, pc = x[n1 - 1], x[n2 - 1], x[n3 - 1]
        u = (pb - pa) / np.linalg.norm(pb - pa)
        n = np.cross(pb - pa, pc - pb)
        n /= np.linalg.norm(n)
        m = np.cross(n, u)
        ca = math.cos(a * RAD)
        sa2 = abs(1.0 - ca * ca)
        ct = math.cos(t * RAD)
        tor = d * math.sqrt(abs(sa2 - sa2 * ct * ct)) * (-1.0 if t < 0.0 else 1.0)
        x[k] = pa + d * ca * u + d * math.sqrt(sa2) * ct * m + tor * n
    return x


def expanded(symbol, cell, atoms, radiation):
    """An xray.structure in P 1 of every operator image of the atoms
    (label, species, fractional site, Biso, occupancy, u_cart or None)."""
    group = sgtbx.space_group_info(symbol).group()
    uc = uctbx.unit_cell(cell)
    scatterers, registry = [], {}
    for label, species, site, biso, occ, u_cart in atoms:
        gauss, fp, fdp = scatterer_data(radiation, species)
        registry[species] = gauss
        u_star = None if u_cart is None else np.array(adptbx.u_cart_as_u_star(uc, tuple(u_cart)))
        for op in group.all_ops():
            r = np.array(op.r().as_double()).reshape(3, 3)
            xyz = r @ np.array(site) + np.array(op.t().as_double())
            if u_star is None:
                sc = xray.scatterer(label=label, site=tuple(xyz), u=adptbx.b_as_u(biso), occupancy=occ,
                                    scattering_type=species)
            else:
                u = u_star
                m = np.array([[u[0], u[3], u[4]], [u[3], u[1], u[5]], [u[4], u[5], u[2]]])
                m = r @ m @ r.T
                sc = xray.scatterer(label=label, site=tuple(xyz),
                                    u=(m[0][0], m[1][1], m[2][2], m[0][1], m[0][2], m[1][2]),
                                    occupancy=occ, scattering_type=species)
            sc.fp, sc.fdp = fp, fdp
            scatterers.append(sc)
    cs = crystal.symmetry(unit_cell=uc, space_group_symbol="P 1")
    xs = xray.structure(crystal_symmetry=cs, scatterers=flex.xray_scatterer(scatterers))
    xs.scattering_type_registry(custom_dict=registry)
    return cs, xs


def peaks_of(cs, xs, lam, t_max):
    """(2theta, |F|^2) of every scattering vector of the sphere."""
    d_min = lam / (2.0 * math.sin(math.radians(0.5 * min(t_max + 30.0, 179.0))))
    ms = miller.build_set(cs, anomalous_flag=True, d_min=d_min)
    fc = ms.structure_factors_from_scatterers(xs, algorithm="direct").f_calc()
    return [(2.0 * math.degrees(math.asin(lam / (2.0 * d))), abs(f) ** 2)
            for f, d in zip(fc.data(), fc.d_spacings().data())]


def f(v, w=9, p=5):
    return f"{v:{w}.{p}f}"


def control_file(title, line, data, lam, cthm, wdt, t_range, nref, background, phase, jtyp, atoms, symbol,
                 profile, cell, furth):
    """A control file of one pattern and one rigid-body phase."""
    t_min, step, t_max = t_range
    scale, scode, shape1, u, v, w = profile
    natoms = sum(1 for a in atoms.splitlines() if a and a[0] != " " and a[0] != "!")
    furth_lines = sum(1 for ln in furth.splitlines() if not ln.startswith("!"))
    return f"""COMM {title}
{line}
! Files => DAT-file: {data},  PCR-file: {data[:-4]}
!Job Npr Nph Nba Nex Nsc Nor Dum Iwg Ilo Ias Res Ste Nre Cry Uni Cor Opt Aut
{jtyp:4d}   5   1   0   0   0   0   0   0   0   0   0   0   0   0   0   0   0   0
!
!Ipr Ppl Ioc Mat Pcr Ls1 Ls2 Ls3 NLI Prf Ins Rpa Sym Hkl Fou Sho Ana
   0   0   1   0   1   0   0   0   0   3  10   0   0   0   0   0   0
!
! Lambda1  Lambda2    Ratio    Bkpos    Wdt    Cthm     muR   AsyLim   Rpolarz  2nd-muR -> Patt# 1
 {lam:8.6f} {lam:8.6f}  0.00000   70.000 {wdt:7.4f}  {cthm:6.4f}  0.0000    0.00    0.0000  0.0000
!
!NCY  Eps  R_at  R_an  R_pr  R_gl     Thmin       Step       Thmax    PSD    Sent0
 30  0.01  1.00  1.00  1.00  1.00 {t_min:10.4f} {step:10.6f} {t_max:10.4f}   0.000   0.000
!
{nref:8d}    !Number of refined parameters
!
!  Zero    Code    SyCos    Code   SySin    Code  Lambda     Code MORE ->Patt# 1
  0.00000    0.0  0.00000    0.0  0.00000    0.0 {lam:8.6f}    0.00   0
!   Background coefficients/codes  for Pattern#  1  (Polynomial of 6th degree)
     {background:7.3f}       0.000       0.000       0.000       0.000       0.000
        0.00        0.00        0.00        0.00        0.00        0.00
!-------------------------------------------------------------------------------
!  Data for PHASE number:   1
!-------------------------------------------------------------------------------
{phase}
!
!Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth       ATZ    Nvk Npr More
{natoms:4d}   0   0 0.0 0.0 1.0   4   0   0   0{furth_lines:4d}          0.000   0   5   0
!
{symbol:<25s}<--Space group symbol
!Atom   Typ       x        y        z         B      Occ       P6     THETA     PHI  Spc
!    r/xc/rho the/yc/phi phi/zc/z   X0       Y0       Z0      CHI    P16:SAT   DEG  KIND
{atoms}!-------> Profile Parameters for Pattern #  1
!  Scale        Shape1      Bov      Str1      Str2      Str3   Strain-Model
  {scale:10.6f}   {shape1:7.5f}   0.00000   0.00000   0.00000   0.00000       0
  {scode:10.5f}     0.000     0.000     0.000     0.000     0.000
!       U         V          W           X          Y        GauSiz   LorSiz Size-Model
   {u:8.6f}  {v:9.6f}   {w:8.6f}   0.000000   0.000000   0.000000   0.000000    0
      0.000      0.000      0.000      0.000      0.000      0.000      0.000
!     a          b         c        alpha      beta       gamma      #Cell Info
 {cell[0]:10.6f} {cell[1]:10.6f} {cell[2]:10.6f} {cell[3]:10.6f} {cell[4]:10.6f} {cell[5]:10.6f}
    0.00000    0.00000    0.00000    0.00000    0.00000    0.00000
!  Pref1    Pref2      Asy1     Asy2     Asy3     Asy4
  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000
     0.00     0.00     0.00     0.00     0.00     0.00
{furth}"""


def atom_lines(label, typ, xyz, b, occ, p678, codes1, internal, codes2, spc=0):
    """The four lines of a rigid-body atom: x y z B occ P6 Theta Phi (or N1
    N2 N3) with their codes, then the internal coordinates, X0 Y0 Z0 Chi
    with theirs."""
    s = f"{label:<6s} {typ:<4s} " + "".join(f(v) for v in (*xyz, b, occ, *p678)) + f"{spc:4d}\n"
    s += "             " + "".join(f"{c:9.2f}" for c in codes1) + "\n"
    s += "   " + "".join(f(v) for v in internal) + "     0     0\n"
    s += "             " + "".join(f"{c:9.2f}" for c in codes2) + "\n"
    return s


def tls_so4():
    cell = (8.482, 5.398, 6.959, 90.0, 90.0, 90.0)
    lam, cthm, wdt = 1.909, 0.0, 8.0
    t_range = (10.0, 0.05, 120.0)
    profile_uvw = (0.15, -0.4, 0.35)
    shape1, scale, background = 0.5, 1.5, 200.0
    s_site = np.array((0.063, 0.25, 0.684))
    oxygens = [("S2", (0.908, 0.25, 0.595), 0.5), ("S3", (0.194, 0.25, 0.543), 0.5),
               ("S4", (0.081, 0.027, 0.809), 1.0)]
    # T in A^2, L in rad^2, S in rad A (S11 S22 S33 S12 S13 S23 S21 S31 S32),
    # all compatible with the mirror normal to b through S.
    t = [0.010, 0.016, 0.012, 0.0, 0.002, 0.0]
    lt = [0.004, 0.006, 0.005, 0.0, 0.001, 0.0]
    st = [0.0, 0.0, 0.0, 0.002, 0.0, 0.001, -0.0015, 0.0, 0.0005]
    # The group turned by Theta about b, the normal of the mirror (Phi = Chi
    # = 0): the internal coordinates of the oxygens in the group frame.
    theta = 0.3
    m = orientation(theta, 0.0, 0.0)
    orth = cr_orth(cell)
    internal = []
    for label, site, occ in oxygens:
        d = np.array(site) - s_site
        d -= np.round(d)
        v = m.T @ (orth @ d)
        r = float(np.linalg.norm(v))
        internal.append((label, occ, round(r, 5), round(math.acos(v[2] / r), 5), round(math.atan2(v[1], v[0]), 5)))
    # The placed group and its displacements about S.
    inv = np.linalg.inv(orth)
    placed = [("S1", "S", tuple(s_site), np.zeros(3), 0.5)]
    for label, occ, r, th, ph in internal:
        v = m @ spherical(r, th, ph)
        placed.append((label, "O", tuple(s_site + inv @ v), v, occ))
    s_rows = [st[0], st[3], st[4], st[6], st[1], st[5], st[7], st[8], st[2]]
    tlso = tls_tools.tlso(t=tuple(t), l=tuple(x / RAD / RAD for x in lt), s=tuple(x / RAD for x in s_rows),
                          origin=(0.0, 0.0, 0.0))
    us = tls_tools.uaniso_from_tls_one_group(tlso=tlso, sites_cart=flex.vec3_double([tuple(p[3]) for p in placed]),
                                             zeroize_trace=False)
    atoms = [("Pb", "PB", (0.188, 0.25, 0.167), 1.4, 0.5, None)]
    for (label, species, site, _, occ), u in zip(placed, us):
        atoms.append((label, species, site, 0.0, occ, u))
    cs, xs = expanded("P n m a", cell, atoms, "neutron")
    peaks = peaks_of(cs, xs, lam, t_range[2])
    # Refined: Xo, Zo, Theta (1-3), T11 T22 T33 (4-6), L11 L22 L33 (7-9),
    # the scale (10).
    block = "Pb     PB      0.18800  0.25000  0.16700  1.40000  0.50000  0.00000  0.00000  0.00000   0\n"
    block += "                0.00     0.00     0.00     0.00     0.00     0.00\n"
    block += atom_lines("S1", "S", (0.0, 0.25, 0.0), 0.0, 0.5, (5.0, theta, 0.0), (0, 0, 0, 0, 0, 0, 31.0, 0),
                        (0.0, 0.0, 0.0, s_site[0], 0.25, s_site[2], 0.0, 0.0), (0, 0, 0, 11.0, 0, 21.0, 0))
    for label, occ, r, th, ph in internal:
        block += atom_lines(label, "O", (0.0, 0.0, 0.0), 0.0, occ, (0.0, 0.0, 0.0), (0,) * 8,
                            (r, th, ph, 0.0, 0.0, 0.0, 0.0, 0.0), (0, 0, 0))
    names = ["T11", "T22", "T33", "T12", "T13", "T23", "L11", "L22", "L33", "L12", "L13", "L23",
             "S11", "S22", "S33", "S12", "S13", "S23", "S21", "S31", "S32"]
    values = t + lt + st
    codes = [41.0, 51.0, 61.0, 0, 0, 0, 71.0, 81.0, 91.0] + [0.0] * 12
    furth = "! TLS parameters:\n" + "".join(f"{n}      {v:14.6f}{c:14.2f}\n" for n, v, c in zip(names, values, codes))
    comments = [f"PbSO4 with SO4 as a TLS group about S, neutrons {lam} A; T {t}; L (rad^2) {lt};"
                f" S (rad A; S11 S22 S33 S12 S13 S23 S21 S31 S32) {st}",
                f"U {profile_uvw[0]} V {profile_uvw[1]} W {profile_uvw[2]}; Shape1 {shape1}; scale {scale}; Wdt {wdt}"]
    return ("tls_so4", "PbSO4 with SO4 as a TLS group about S, neutrons", cell, lam, cthm, wdt, t_range,
            profile_uvw, shape1, scale, background, peaks, "PbSO4 TLS", 1, block, "P n m a", 10, 101.0, furth,
            comments)


def cimetidine():
    fixture = os.path.join(root, "refinement", "rigid_body", "tests", "data", "cimetidine.txt")
    z = []
    with open(fixture) as fx:
        for ln in fx:
            w = ln.split()
            if w and w[0] == "zatom":
                z.append((w[1], w[2], int(w[3]), float(w[4]), int(w[5]), float(w[6]), int(w[7]), float(w[8])))
    # The cell and wavelength of the Cimetidine-powder example of objcryst-fox.
    cell = (10.3942, 18.819, 6.82503, 90.0, 106.437, 90.0)
    lam, cthm, wdt = 1.52904, 0.8, 10.0
    t_range = (8.0, 0.02, 60.0)
    profile_uvw = (0.02, -0.02, 0.012)
    shape1, scale, background = 0.4, 0.002, 300.0
    biso = 2.5
    centre = (0.2749, 0.3708, 0.3170)
    theta, phi, chi = 1.1, -0.6, 2.3
    # The angles as the control file holds them: radians to five decimals.
    z = [(lab, typ, n1, d, n2, round(ang * RAD, 5) / RAD, n3, round(tor * RAD, 5) / RAD)
         for lab, typ, n1, d, n2, ang, n3, tor in z]
    x = zmatrix_to_cartesian([a[2:] for a in z])
    m = orientation(theta, phi, chi)
    inv = np.linalg.inv(cr_orth(cell))
    atoms = []
    for a, v in zip(z, x):
        atoms.append((a[0], a[1], tuple(np.array(centre) + inv @ (m @ v)), biso, 1.0, None))
    cs, xs = expanded("P 1 21/a 1", cell, atoms, "xray")
    peaks = peaks_of(cs, xs, lam, t_range[2])
    # Refined: the centre (1-3), Theta, Phi, Chi (4-6), the torsions of N7,
    # C8 and C9 (7-9), the scale (10).
    block = ""
    for k, (label, typ, n1, d, n2, ang, n3, tor) in enumerate(z):
        lab = f"M{k + 1}"
        internal = (d, ang * RAD, tor * RAD, 0.0, 0.0, 0.0, 0.0, 0.0)
        if k == 0:
            block += atom_lines(lab, typ, (0.0, 0.0, 0.0), biso, 1.0, (4.0, theta, phi),
                                (0, 0, 0, 0, 0, 0, 41.0, 51.0),
                                (0.0, 0.0, 0.0, *centre, chi, 0.0), (0, 0, 0, 11.0, 21.0, 31.0, 61.0))
        else:
            code = {7: 71.0, 8: 81.0, 9: 91.0}.get(k + 1, 0.0)
            block += atom_lines(lab, typ, (0.0, 0.0, 0.0), biso, 1.0, (float(n1), float(n2), float(n3)), (0,) * 8,
                                internal, (0, 0, code))
    comments = [f"cimetidine as the Z-matrix of objcryst-fox's cime.fhz, X-rays {lam} A, Cthm {cthm}; centre {centre};"
                f" Theta {theta} Phi {phi} Chi {chi} (radians); Biso {biso}",
                f"U {profile_uvw[0]} V {profile_uvw[1]} W {profile_uvw[2]}; Shape1 {shape1}; scale {scale}; Wdt {wdt}"]
    return ("cimetidine", "Cimetidine as a Z-matrix molecule, X-rays", cell, lam, cthm, wdt, t_range, profile_uvw,
            shape1, scale, background, peaks, "Cimetidine", 0, block, "P 1 21/a 1", 10, 101.0, "", comments)


def main():
    os.makedirs(out_dir, exist_ok=True)
    line = header("tools/qd2k/rigid_body_patterns.py", ["python3-cctbx", "python3-numpy"], comment="!")
    for (name, title, cell, lam, cthm, wdt, t_range, uvw, shape1, scale, background, peaks, phase, jtyp, block,
         symbol, nref, scode, furth, comments), seed in zip((tls_so4(), cimetidine()), (5501, 5502)):
        t_min, step, t_max = t_range
        t = t_min + step * np.arange(int(round((t_max - t_min) / step)) + 1)
        exact = pseudo_voigt_pattern(t, [(pos, scale * f2 * lorentz(pos, cthm)) for pos, f2 in peaks], background,
                                     uvw[0], uvw[1], uvw[2], shape1, wdt)
        comments = comments + [f"{len(peaks)} scattering vectors, background {background}",
                               f"{len(t)} points from {t_min} to {t_max} degrees"]
        write_pattern(os.path.join(out_dir, name + ".dat"), line, comments, t, exact, exact)
        noisy = np.random.default_rng(seed).poisson(exact).astype(float)
        write_pattern(os.path.join(out_dir, name + "_noisy.dat"), line, comments, t, noisy, exact)
        pcr = control_file(title, line, name + ".dat", lam, cthm, wdt, t_range, nref, background, phase, jtyp, block,
                           symbol, (scale, scode, shape1, *uvw), cell, furth)
        with open(os.path.join(out_dir, name + ".pcr"), "w") as out:
            out.write(pcr)
        print(f"{name}: {len(peaks)} scattering vectors, {len(t)} points, top {exact.max():.0f}")


if __name__ == "__main__":
    main()
