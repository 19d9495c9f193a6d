"""What the constant-wavelength pattern scripts share: the pseudo-Voigt
peaks of the refinement (FWHM H, H^2 = U tan^2 + V tan + W, mixing Shape1,
reaching the points within Wdt widths) and the data file qd2k reads (X, Y,
sigma columns after comment lines starting with "!"), and the opening and
profile lines of a one-phase control file."""
import math

import numpy as np


def pseudo_voigt_pattern(t, peaks, background, u, v, w, shape1, wdt):
    """The pattern at the 2theta values t (degrees) of the peaks (2theta,
    integrated intensity) on a flat background."""
    y = np.full_like(t, background)
    for pos, intensity in peaks:
        tan = math.tan(math.radians(0.5 * pos))
        near, omega = pseudo_voigt_peak(t, pos, math.sqrt(u * tan * tan + v * tan + w), shape1, wdt)
        y[near] += intensity * omega
    return y


def pseudo_voigt_peak(t, pos, h, eta, wdt):
    """The points of t within wdt FWHM h of pos, and there the normalised
    pseudo-Voigt of mixing eta."""
    x2 = ((t - pos) / h) ** 2
    near = x2 <= wdt * wdt
    omega = (eta * 0.63661977 / (1.0 + 4.0 * x2[near])
             + (1.0 - eta) * 0.93943727 * np.exp(-2.7725887 * x2[near])) / h
    return near, omega


def tch_fwhm_eta(hg, hl):
    """The total FWHM and mixing of the pseudo-Voigt of profile 7 from its
    Gaussian and Lorentzian FWHM (the five-term polynomial of the width)."""
    h5 = (hg ** 5 + 2.69269 * hg ** 4 * hl + 2.42843 * hg ** 3 * hl ** 2 + 4.47163 * hg ** 2 * hl ** 3
          + 0.07842 * hg * hl ** 4 + hl ** 5)
    h = h5 ** 0.2
    q = hl / h
    return h, max(1.0e-6, ((0.11116 * q - 0.47719) * q + 1.36603) * q)


def lorentz(pos, cthm=0.0):
    """The intensity factor of a reflection at 2theta pos (degrees):
    (1 + Cthm cos^2 2theta) / (2 sin^2 theta cos theta)."""
    th = math.radians(0.5 * pos)
    return (1.0 + cthm * math.cos(2.0 * th) ** 2) / (2.0 * math.sin(th) ** 2 * math.cos(th))


def write_counts(path, header_line, comments, t, counts, exact, x_format):
    """Writes the counts at t (X in x_format, Y, sigma the square root of
    exact) after the header line and the comment lines; no column line."""
    with open(path, "w") as out:
        out.write(header_line + "\n")
        for c in comments:
            out.write("! " + c + "\n")
        for ti, yi, ei in zip(t, counts, exact):
            out.write(f"{ti:{x_format}} {yi:10.1f} {np.sqrt(ei):9.4f}\n")


def write_pattern(path, header_line, comments, t, values, exact):
    """Writes the pattern values at t, sigma the square root of exact."""
    with open(path, "w") as out:
        out.write(header_line + "\n")
        for c in comments:
            out.write("! " + c + "\n")
        out.write("! 2theta (deg)  counts  sigma\n")
        for ti, yi, ei in zip(t, values, exact):
            out.write(f"{ti:10.3f} {yi:14.5f} {np.sqrt(ei):12.5f}\n")


def control_head(title, header_line, code, job, lam, wdt, cthm, t_min, step, t_max, n_refined, background,
                 bck_code, phase_name):
    """The opening of a one-pattern, one-phase constant-wavelength control
    file (job 0 X-rays, 1 neutrons), from its title to the phase's name:
    the data file code.dat, 20 cycles, a flat background with its code."""
    return f"""COMM {title}
{header_line}
! Files => DAT-file: {code}.dat,  PCR-file: {code}
!Job Npr Nph Nba Nex Nsc Nor Dum Iwg Ilo Ias Res Ste Nre Cry Uni Cor Opt Aut
{job:4d}   5   1   0   0   0   0   0   0   0   0   0   0   0   0   0   0   0   0
!
!Ipr Ppl Ioc Mat Pcr Ls1 Ls2 Ls3 NLI Prf Ins Rpa Sym Hkl Fou Sho Ana
   0   0   1   0   1   0   0   0   0   3  10   0   0   0   0   0   0
!
! Lambda1  Lambda2    Ratio    Bkpos    Wdt    Cthm     muR   AsyLim   Rpolarz  2nd-muR -> Patt# 1
 {lam:8.6f} {lam:8.6f}  0.00000   70.000 {wdt:7.4f}  {cthm:6.4f}  0.0000    0.00    0.0000  0.0000
!
!NCY  Eps  R_at  R_an  R_pr  R_gl     Thmin       Step       Thmax    PSD    Sent0
 20  0.01  1.00  1.00  1.00  1.00   {t_min:9.4f}   {step:8.6f}  {t_max:9.4f}   0.000   0.000
!
{n_refined:8d}    !Number of refined parameters
!
!  Zero    Code    SyCos    Code   SySin    Code  Lambda     Code MORE ->Patt# 1
  0.00000    0.0  0.00000    0.0  0.00000    0.0 {lam:8.6f}    0.00   0
!   Background coefficients/codes  for Pattern#  1  (Polynomial of 6th degree)
     {background:7.3f}       0.000       0.000       0.000       0.000       0.000
{bck_code:12.2f}        0.00        0.00        0.00        0.00        0.00
!-------------------------------------------------------------------------------
!  Data for PHASE number:   1
!-------------------------------------------------------------------------------
{phase_name}
"""


def neutron_peaks(cs, atoms, lam, t_max):
    """Every scattering vector of the sphere up to 10 degrees past t_max as a
    peak (2theta, F^2): cctbx's neutron structure factors with the suite's
    scattering lengths of the structure of the atoms (label, species,
    position, Biso, ...) in the crystal symmetry cs."""
    from cctbx import adptbx, miller, xray
    from cctbx.array_family import flex
    from make_sf_fixtures import scatterer_data

    scatterers, registry = flex.xray_scatterer(), {}
    for label, species, r, biso, *_ in atoms:
        registry[species] = scatterer_data("neutron", species)[0]
        scatterers.append(xray.scatterer(label=label, site=r, u=adptbx.b_as_u(biso), occupancy=1.0,
                                         scattering_type=species))
    xs = xray.structure(crystal_symmetry=cs, scatterers=scatterers)
    xs.scattering_type_registry(custom_dict=registry)
    d_min = lam / (2.0 * math.sin(math.radians(0.5 * min(t_max + 10.0, 178.0))))
    ms = miller.build_set(cs, anomalous_flag=True, d_min=d_min)
    fc = ms.structure_factors_from_scatterers(xs, algorithm="direct").f_calc().expand_to_p1()
    return [(2.0 * math.degrees(math.asin(lam / (2.0 * d))), abs(f) ** 2)
            for f, d in zip(fc.data(), fc.d_spacings().data())]


def magnetic_phase_head(nat, symbol):
    """The lines of a magnetic phase (Jbt 1, Isy -1) from its count line to
    the header of its atoms: nat atoms, the symbol for the reflections, one
    operator x,y,z with its moment u,v,w."""
    return f"""!Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth       ATZ    Nvk Npr More
{nat:4d}   0   0 0.0 0.0 1.0   1   0  -1   0   0          0.000   0   5   0
!
{symbol:<24s} <--Space group symbol for hkl generation
!Nsym Cen Laue MagMat
   1   1   1   1
!
SYMM  x,y,z
MSYM  u,v,w,0.0
!Atom   Typ  Mag Vek    X      Y      Z       Biso    Occ      Rx      Ry      Rz
!     Ix     Iy     Iz    beta11  beta22  beta33    MagPh
"""


def profile_block(scale, scale_code, shape1, u, v, w, cell, width_codes=(0.0, 0.0, 0.0), cell_code=0.0):
    """The profile, cell and preferred-orientation lines of the phase:
    pseudo-Voigt U, V, W (fixed unless given their codes) and Shape1 fixed,
    the scale with its code, the cell (of one code, a cubic cell's, or of
    the three codes of a, b and c)."""
    a, b, c, al, be, ga = cell
    cu, cv, cw = width_codes
    ca, cb, cc = cell_code if isinstance(cell_code, (tuple, list)) else (cell_code,) * 3
    return f"""!-------> Profile Parameters for Pattern #  1
!  Scale        Shape1      Bov      Str1      Str2      Str3   Strain-Model
  {scale:10.6f}   {shape1:7.5f}   0.00000   0.00000   0.00000   0.00000       0
{scale_code:12.2f}     0.000     0.000     0.000     0.000     0.000
!       U         V          W           X          Y        GauSiz   LorSiz Size-Model
   {u:8.6f}  {v:9.6f}   {w:8.6f}   0.000000   0.000000   0.000000   0.000000    0
  {cu:9.3f}  {cv:9.3f}  {cw:9.3f}      0.000      0.000      0.000      0.000
!     a          b         c        alpha      beta       gamma      #Cell Info
   {a:8.6f}   {b:8.6f}   {c:8.6f}  {al:9.6f}  {be:9.6f}  {ga:9.6f}
 {ca:10.5f} {cb:10.5f} {cc:10.5f}    0.00000    0.00000    0.00000
!  Pref1    Pref2      Asy1     Asy2     Asy3     Asy4
  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000
     0.00     0.00     0.00     0.00     0.00     0.00
"""
