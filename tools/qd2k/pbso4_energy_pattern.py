"""Energy-dispersive X-ray patterns of PbSO4 (the round-robin model of
examples/pbso4/pbso4.pcr) for qd2k: F^2 from cctbx with the it1992 form
factors and no anomalous dispersion, peaks at E = Zero + Dtt1/d + Dtt2/d^2
(keV) with the intensity Scale m F^2 d^2 of a reflection of multiplicity m
on a flat background, and two peak shapes:

- profile 5, the pseudo-Voigt of FWHM H, H^2 = W + V E0 + U E0^2, and of
  mixing eta = Shape1 + X E0;
- profile 7, the pseudo-Voigt of the Gaussian FWHM HG (HG^2 as H^2 above)
  and the Lorentzian FWHM HL = X E0 + Y, combined by the five-term
  polynomial of the total width,

with E0 = Dtt1/d. A peak reaches the points within Wdt FWHMs of it. The
reflections are every one whose peak can reach the range: E up to
REACH keV past either end of it, each adding its peak where it reaches.

Writes examples/pbso4_energy/energy5.dat, energy7.dat (the exact patterns)
and energy7_noisy.dat (Poisson counts of profile 7, seeded), X, Y, sigma
columns after six comment lines (sigma the square root of the exact count),
and the two control files pbso4_energy5.pcr, pbso4_energy7.pcr with the
model (the form factors of the three species given with zero dispersion).

    /usr/bin/python3 tools/qd2k/pbso4_energy_pattern.py
"""
import os
import sys

import numpy as np

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from fixture_header import header  # noqa: E402

from cctbx import crystal, miller, xray  # noqa: E402
from cctbx.array_family import flex  # noqa: E402
from cctbx.eltbx import xray_scattering  # noqa: E402

root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
out_dir = os.path.join(root, "examples", "pbso4_energy")
os.makedirs(out_dir, exist_ok=True)

cell = (8.482, 5.398, 6.959, 90.0, 90.0, 90.0)
atoms = [("Pb", "PB", "Pb", (0.188, 0.25, 0.167), 1.4, 0.5), ("S", "S", "S", (0.063, 0.25, 0.684), 0.4, 0.5),
         ("O1", "O", "O", (0.908, 0.25, 0.595), 1.9, 0.5), ("O2", "O", "O", (0.194, 0.25, 0.543), 1.4, 0.5),
         ("O3", "O", "O", (0.081, 0.027, 0.809), 1.2, 1.0)]
scale, background = 3.0e-4, 100.0
zero, dtt1, dtt2, bank = 0.05, 60.0, 0.1, 11.86
u, v, w = 2.0e-5, 2.0e-3, 0.01
shape1, x5 = 0.3, 0.002
x7, y7 = 1.0e-3, 0.02
wdt = 20.0
e_min, step, e_max = 16.0, 0.02, 74.0

t = e_min + step * np.arange(int(round((e_max - e_min) / step)) + 1)

cs = crystal.symmetry(unit_cell=cell, space_group_symbol="P n m a")
sc = flex.xray_scatterer()
for label, _, kind, xyz, b, _ in atoms:
    sc.append(xray.scatterer(label=label, site=xyz, b=b, occupancy=1.0, scattering_type=kind))
xs = xray.structure(crystal_symmetry=cs, scatterers=sc)
xs.scattering_type_registry(table="it1992")
# Far enough past the range for every peak that reaches into it (a few
# keV at most: Wdt of its widths).
REACH = 10.0
ms = miller.build_set(cs, anomalous_flag=False, d_min=0.95 * dtt1 / (e_max + REACH),
                      d_max=1.05 * dtt1 / (e_min - REACH))
f2 = np.array(flex.norm(ms.structure_factors_from_scatterers(xs, algorithm="direct").f_calc().data()))
d = np.array(ms.d_spacings().data())
mult = np.array(ms.multiplicities().data(), dtype=float)
e0 = dtt1 / d
pos = zero + e0 + dtt2 / (d * d)
keep = (pos >= e_min - REACH) & (pos <= e_max + REACH)
# No reflection may sit where single precision could move it across an end.
for value in (e0, pos):
    for end in (e_min, e_max):
        assert np.all(np.abs(value - end) > 1e-3), "a reflection lies at an end of the range"
d, mult, f2, e0, pos = d[keep], mult[keep], f2[keep], e0[keep], pos[keep]


def total_fwhm(hg, hl):
    h5 = (hg ** 5 + 2.69269 * hg ** 4 * hl + 2.42843 * hg ** 3 * hl ** 2 + 4.47163 * hg ** 2 * hl ** 3
          + 0.07842 * hg * hl ** 4 + hl ** 5)
    h = h5 ** 0.2
    q = hl / h
    return h, max(1.0e-6, ((0.11116 * q - 0.47719) * q + 1.36603) * q)


def pattern(profile):
    y = np.full_like(t, background)
    for dk, mk, fk, ek, pk in zip(d, mult, f2, e0, pos):
        hg = np.sqrt(w + v * ek + u * ek * ek)
        if profile == 5:
            h, eta = hg, shape1 + x5 * ek
        else:
            h, eta = total_fwhm(hg, x7 * ek + y7)
        x2 = ((t - pk) / h) ** 2
        near = x2 <= wdt * wdt
        omega = (eta * 0.63661977 / (1.0 + 4.0 * x2[near])
                 + (1.0 - eta) * 0.93943727 * np.exp(-2.7725887 * x2[near])) / h
        y[near] += scale * mk * fk * dk * dk * omega
    return y


line = header("tools/qd2k/pbso4_energy_pattern.py", ["python3-cctbx", "python3-numpy"], comment="!")


def write_data(name, values, exact, profile):
    with open(os.path.join(out_dir, name), "w") as out:
        out.write(line + "\n")
        out.write(f"! PbSO4 energy-dispersive X-ray pattern of the round-robin model, profile {profile}\n")
        out.write(f"! Zero {zero} Dtt1 {dtt1} Dtt2 {dtt2}; U {u} V {v} W {w}\n")
        shape = f"Shape1 {shape1} X {x5}" if profile == 5 else f"X {x7} Y {y7}"
        out.write(f"! {shape}; scale {scale}; Wdt {wdt}\n")
        out.write(f"! {len(d)} reflections, background {background}\n")
        out.write("! Energy (keV)  counts  sigma\n")
        for ti, yi, ei in zip(t, values, exact):
            out.write(f"{ti:10.3f} {yi:14.5f} {np.sqrt(ei):12.5f}\n")


# The control files: the model, every parameter fixed but the ones a
# refinement test frees, the three species with zero dispersion.
species = {}
for _, typ, kind, _, _, _ in atoms:
    g = xray_scattering.it1992(kind, True).fetch()
    species[typ.lower()] = list(zip(g.array_of_a(), g.array_of_b())), g.c()


def control(profile, data):
    npr_line = "   0   5    0      0      0" if profile == 5 else "   0   7    0      0      0"
    shape_value = shape1 if profile == 5 else 0.0
    xv, yv = (x5, 0.0) if profile == 5 else (x7, y7)
    out = [
        f"COMM PbSO4 energy-dispersive X-ray pattern calculated from the round-robin model, profile {profile}",
        line,
        "NPATT      1       1 <- Flags for patterns (1:refined, 0: excluded)",
        "W_PAT   1.000",
        "!Nph Dum Ias Nre Cry Opt Aut",
        "   1   0   0   0   0   0   0",
        "!Job Npr Nba Nex Nsc Nor Iwg Ilo Res Ste Uni Cor Anm Int",
        f"   0   {profile}   0   0   3   0   0   0   0   0   2   0   0   0  !-> Patt#: 1",
        "!",
        "!File names of data(patterns) files",
        data,
        "!",
        "!Mat Pcr NLI Rpa Sym Sho",
        "   0   1   0   0   0   0",
        "!Ipr Ppl Ioc Ls1 Ls2 Ls3 Prf Ins Hkl Fou Ana",
        "   0   0   1   0   0   0   3  10   0   0   0  !-> Patt#: 1",
        "!",
        "!  Bkpos    Wdt   Iabscor -> Patt# 1",
        f"    45.000 {wdt:7.4f}  0",
        "!",
        "!NCY  Eps  R_at  R_an  R_pr  R_gl",
        " 10  0.10  1.00  1.00  1.00  1.00",
        "!     Thmin       Step       Thmax    PSD    Sent0  -> Patt#: 1",
        f"  {e_min:9.4f}   {step:8.6f} {e_max:10.4f}   0.000   0.000",
        "! Additional scattering factors for Pattern#  1",
    ]
    for name, (ab, c) in species.items():
        out.append(f"{name:4s}    0.00000    0.00000   0")
        out.append(" ".join(f"{val:12.7f}" for pair in ab for val in pair) + f" {c:12.7f}")
    out += [
        "!",
        "      22    !Number of refined parameters",
        "!",
        "!  Zero    Code    Dtt1    Code    Dtt2    Code  2ThetaBank  Code MORE ->Patt# 1",
        f"  {zero:7.5f}   11.0 {dtt1:9.4f}   0.0 {dtt2:8.5f}    0.0 {bank:9.5f}    0.00   0",
        "!   Background coefficients/codes  for Pattern#  1  (Polynomial of 6th degree)",
        f"     {background:7.3f}       0.000       0.000       0.000       0.000       0.000",
        "       21.00        0.00        0.00        0.00        0.00        0.00",
        "!-------------------------------------------------------------------------------",
        "!  Data for PHASE number:   1  ==> Current R_Bragg for Pattern#  1:     0.00",
        "!-------------------------------------------------------------------------------",
        "PbSO4",
        "!",
        "!Nat Dis Ang Jbt Isy Str Furth        ATZ     Nvk More",
        "   5   0   0   0   0   0   0          0.0000   0   0",
        "!Contributions (0/1) of this phase to the  1 patterns",
        " 1",
        "!Irf Npr Jtyp  Nsp_Ref Ph_Shift for Pattern#  1",
        npr_line,
        "! Pr1    Pr2    Pr3   Brind.   Rmua   Rmub   Rmuc     for Pattern#  1",
        "  0.000  0.000  1.000  1.000  0.000  0.000  0.000",
        "!",
        "!",
        "P n m a                  <--Space group symbol",
        "!Atom   Typ       X        Y        Z     Biso       Occ     In Fin N_t Spc /Codes",
    ]
    code = 31
    for label, typ, _, xyz, b, occ in atoms:
        out.append(f"{label:6s} {typ:6s} {xyz[0]:8.5f} {xyz[1]:8.5f} {xyz[2]:8.5f} {b:8.5f}  {occ:8.5f}"
                   "   0   0   0    0")
        cy = f"{code + 10:6.2f}" if label == "O3" else "  0.00"
        out.append(f"                {code:6.2f}   {cy}   {code + (20 if label == 'O3' else 10):6.2f}"
                   f"   {code + (30 if label == 'O3' else 20):6.2f}      0.00")
        code += 40 if label == "O3" else 30
    out += [
        "!-------> Profile Parameters for Pattern #  1",
        "!  Scale        Shape1      Bov      Str1      Str2      Str3   Strain-Model",
        f"  {scale:.6e}  {shape_value:8.5f}   0.00000   0.00000   0.00000   0.00000       0",
        "   191.00000     0.000     0.000     0.000     0.000     0.000",
        "!       U         V          W           X          Y        GauSiz   LorSiz Size-Model",
        f"   {u:.6e}  {v:.6e}  {w:.6e}  {xv:.6e}  {yv:.6e}   0.000000   0.000000    0",
        "      0.000      0.000      0.000      0.000      0.000      0.000      0.000",
        "!     a          b         c        alpha      beta       gamma      #Cell Info",
        "   8.482000   5.398000   6.959000  90.000000  90.000000  90.000000",
        "  201.00000  211.00000  221.00000    0.00000    0.00000    0.00000",
    ]
    if profile == 5:
        out += ["!  Pref1    Pref2      Asy1     Asy2     Asy3     Asy4",
                "  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000",
                "     0.00     0.00     0.00     0.00     0.00     0.00"]
    else:
        out += ["!  Pref1    Pref2      Asy1     Asy2     Asy3     Asy4      S_L      D_L",
                "  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000",
                "     0.00     0.00     0.00     0.00     0.00     0.00     0.00     0.00"]
    return "\n".join(out) + "\n"


exact5, exact7 = pattern(5), pattern(7)
rng = np.random.default_rng(20261219)
noisy7 = rng.poisson(exact7).astype(float)
write_data("energy5.dat", exact5, exact5, 5)
write_data("energy7.dat", exact7, exact7, 7)
write_data("energy7_noisy.dat", noisy7, exact7, 7)
for profile in (5, 7):
    with open(os.path.join(out_dir, f"pbso4_energy{profile}.pcr"), "w") as f:
        f.write(control(profile, f"energy{profile}.dat"))
