"""Magnetic powder lines of single-k structures given with Nvk -1 (the
list completed with -k), whose origin satellites k and -k are two entries
of the reflection list: one Mn2+ moment at the origin of a cubic cell of
4 A (P -1 for the reflections, the identity for the moments), neutrons of
2.4 A, 2theta 5-115 degrees:

    helix  k = (0, 0, 0.45), real part (3, 0, 0), imaginary part (0, 3, 0)
    sine   k = (1/3, 1/3, 0), real part (0, 0, 3)

The line at spacing d sums, over every scattering vector Q = H + k and
Q = H - k of that spacing (H integer), f(Q)^2 |M_perp(Q)|^2: M the Fourier
component (R + iI at +k, its conjugate at -k), M_perp = M - (M.u) u with
u = Q/|Q|, f the <j0> form factor of Mn2+ (python3-periodictable's
coefficients) at sin(theta)/lambda = 1/(2d); numpy sums them.

Writes programs/qd2k/tests/data/ origin_helix.pcr and origin_sine.pcr
(calculations, nothing refined) and origin_satellites.txt: per case and
line "line CASE d SUM", d to 1e-5 A. Writes also origin_arms.pcr and
origin_arms_augmented.pcr, one structure of two arms, k1 = (0.18, 0, 0) and
k2 = (0, 0.18, 0), each of its own moment along c, given with Nvk 2 (Vek 1
and 2) and with Nvk -2 (Vek -1 and -2, each arm with its -k): one pattern.

    /usr/bin/python3 tools/qd2k/origin_satellites_data.py
"""
import itertools
import math
import os
import sys

import numpy as np
import periodictable

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, ".."))
from fixture_header import header  # noqa: E402

SCRIPT = "tools/qd2k/origin_satellites_data.py"
PACKAGES = ["python3-numpy", "python3-periodictable"]
OUT = os.path.join(HERE, "..", "..", "programs", "qd2k", "tests", "data")
A, LAMBDA, TTH_MIN, TTH_MAX = 4.0, 2.4, 5.0, 115.0
# Large, for the listed intensities to hold the digits of the comparison.
SCALE = 40000.0
CASES = {
    "helix": ((0.0, 0.0, 0.45), (3.0, 0.0, 0.0), (0.0, 3.0, 0.0)),
    "sine": ((1.0 / 3.0, 1.0 / 3.0, 0.0), (0.0, 0.0, 3.0), (0.0, 0.0, 0.0)),
}
J0 = periodictable.Mn.ion[2].magnetic_ff[2].j0


def j0(s):
    a, ea, b, eb, c, ec, d = J0
    return a * math.exp(-ea * s * s) + b * math.exp(-eb * s * s) + c * math.exp(-ec * s * s) + d


def lines(k, real, imag):
    """The sum per spacing d (rounded to 1e-5 A) of the satellites of the
    range."""
    d_min = LAMBDA / (2.0 * math.sin(math.radians(TTH_MAX / 2.0)))
    m = np.array(real) + 1j * np.array(imag)
    sums = {}
    n = int(A / d_min) + 2
    for h in itertools.product(range(-n, n + 1), repeat=3):
        for sign, mk in ((1.0, m), (-1.0, np.conj(m))):
            q = (np.array(h, dtype=float) + sign * np.array(k)) / A
            length = np.linalg.norm(q)
            if length < 1e-9 or 1.0 / length < d_min:
                continue
            u = q / length
            perp = mk - np.dot(mk, u) * u
            d = round(1.0 / length, 5)
            sums[d] = sums.get(d, 0.0) + j0(0.5 * length) ** 2 * float(np.sum(np.abs(perp) ** 2))
    return sums


def control(name, vectors, atoms, nvk):
    """The calculation of the moments atoms (label, Vek, real and imaginary
    parts) on the propagation vectors, given with Nvk nvk."""
    k = vectors[0]
    return "\n".join([
        f"COMM Mn2+ moments at the origin, {name}, k1 = ({k[0]:.4f},{k[1]:.4f},{k[2]:.4f}) given with Nvk {nvk}",
        header(SCRIPT, PACKAGES, comment="!"),
        "!Job Npr Nph Nba Nex Nsc Nor Dum Iwg Ilo Ias Res Ste Nre Cry Uni Cor Opt Aut",
        "   3   5   1   0   0   0   0   0   0   0   0   0   0   0   0   0   0   0   0",
        "!",
        "!Ipr Ppl Ioc Mat Pcr Ls1 Ls2 Ls3 NLI Prf Ins Rpa Sym Hkl Fou Sho Ana",
        "   0   0   1   0   1   0   0   0   0   3  10   0   0   0   0   0   0",
        "!",
        "! Lambda1  Lambda2    Ratio    Bkpos    Wdt    Cthm     muR   AsyLim   Rpolarz  2nd-muR -> Patt# 1",
        f" {LAMBDA:8.6f} {LAMBDA:8.6f}  0.00000   70.000  8.0000  0.0000  0.0000    0.00    0.0000  0.0000",
        "!",
        "!NCY  Eps  R_at  R_an  R_pr  R_gl     Thmin       Step       Thmax    PSD    Sent0",
        f"  1  0.01  1.00  1.00  1.00  1.00 {TTH_MIN:11.4f}   0.050000 {TTH_MAX:10.4f}   0.000   0.000",
        "!",
        "       0    !Number of refined parameters",
        "!",
        "!  Zero    Code    SyCos    Code   SySin    Code  Lambda     Code MORE ->Patt# 1",
        f"  0.00000    0.0  0.00000    0.0  0.00000    0.0 {LAMBDA:8.6f}    0.00   0",
        "!   Background coefficients/codes  for Pattern#  1  (Polynomial of 6th degree)",
        "     100.000       0.000       0.000       0.000       0.000       0.000",
        "        0.00        0.00        0.00        0.00        0.00        0.00",
        "!-------------------------------------------------------------------------------",
        "!  Data for PHASE number:   1",
        "!-------------------------------------------------------------------------------",
        f"Mn2+ {name}",
        "!",
        "!Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth       ATZ    Nvk Npr More",
        f"{len(atoms):4d}   0   0 0.0 0.0 1.0   1   0  -1   0   0          0.000{nvk:4d}   5   0",
        "!",
        "P -1                     <--Space group symbol for hkl generation",
        "!Nsym Cen Laue MagMat",
        "   1   1   1   1",
        "!",
        "SYMM  x,y,z",
        "MSYM  u,v,w,0.0",
        "!Atom   Typ  Mag Vek    X      Y      Z       Biso    Occ      Rx      Ry      Rz",
        "!     Ix     Iy     Iz    beta11  beta22  beta33    MagPh",
        *[line for label, vek, real, imag in atoms for line in (
            f"{label:<6} MMN2   1 {vek:3d} 0.00000 0.00000 0.00000 0.00000 1.00000 "
            + " ".join(f"{v:9.6f}" for v in real),
            "                  0.00    0.00    0.00    0.00     0.00      0.00     0.00  0.00",
            "   " + "".join(f"{v:8.3f}" for v in imag) + "   0.000   0.000   0.000  0.00000",
            "     0.00    0.00    0.00    0.00    0.00    0.00     0.00")],
        "!-------> Profile Parameters for Pattern #  1",
        "!  Scale        Shape1      Bov      Str1      Str2      Str3   Strain-Model",
        f"{SCALE:12.6f}   0.50000   0.00000   0.00000   0.00000   0.00000       0",
        "        0.000000     0.000     0.000     0.000     0.000     0.000",
        "!       U         V          W           X          Y        GauSiz   LorSiz Size-Model",
        "   0.150000  -0.400000   0.350000   0.000000   0.000000   0.000000   0.000000    0",
        "      0.000      0.000      0.000      0.000      0.000      0.000      0.000",
        "!     a          b         c        alpha      beta       gamma      #Cell Info",
        f"   {A:8.6f}   {A:8.6f}   {A:8.6f}  90.000000  90.000000  90.000000",
        "    0.00000    0.00000    0.00000    0.00000    0.00000    0.00000",
        "!  Pref1    Pref2      Asy1     Asy2     Asy3     Asy4",
        "  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000",
        "     0.00     0.00     0.00     0.00     0.00     0.00",
        "! Propagation vectors:",
        *[line for j, v in enumerate(vectors, 1) for line in (
            "   " + "".join(f"{x:12.7f}" for x in v) + f"      Propagation Vector{j:3d}",
            "    0.000000    0.000000    0.000000")],
    ]) + "\n"


def main():
    with open(os.path.join(OUT, "origin_satellites.txt"), "w") as out:
        out.write(header(SCRIPT, PACKAGES) + "\n")
        out.write("# line CASE d sum of f^2 |M_perp|^2 over the satellites of spacing d\n")
        for name, (k, real, imag) in CASES.items():
            with open(os.path.join(OUT, f"origin_{name}.pcr"), "w") as f:
                f.write(control(name, [k], [("Mn1", -1, real, imag)], -1))
            for d, v in sorted(lines(k, real, imag).items(), reverse=True):
                out.write(f"line {name} {d:.5f} {v:.8e}\n")
    arms = [(0.18, 0.0, 0.0), (0.0, 0.18, 0.0)]
    along_c = ((0.0, 0.0, 3.0), (0.0, 0.0, 0.0))
    for suffix, nvk, sign in (("", 2, 1), ("_augmented", -2, -1)):
        with open(os.path.join(OUT, f"origin_arms{suffix}.pcr"), "w") as f:
            f.write(control("two arms", arms, [("Mn1", sign, *along_c), ("Mn2", 2 * sign, *along_c)], nvk))


if __name__ == "__main__":
    main()
