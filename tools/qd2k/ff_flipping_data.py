"""Polarised-neutron flipping ratios of two crystals whose magnetic form
factors are models, for qd2k:

  bcc Fe      one MPOL atom, F_M = 0.269542 (P1 <j0> + P2 <j2>) with
              periodictable's <j0>, <j2> of Fe (P1 = 2.1, P2 = 0.1);
  Cu2+ QUAD   a CuO2 square in P 1 whose Cu carries one d(x2-y2) orbital
              (A(22+) = 1, the other amplitudes 0, Occ = 0.75, hydrogen-like
              3d of Zeff 8.5), its form factor by the direct quadrature of
              tools/structure_factors/make_orbital_fixtures.py.

Each reflection's nuclear structure factor N is the sum of the suite's
scattering lengths over the cell, its magnetic one M the same sum of the
atoms' form factors; the field lies along the third axis of the UB frame, so
that q = sin^2 of the angle between UB h and that axis, and

  R = (N^2 + q M^2 + 2 P+ q N M) / (N^2 + q M^2 - 2 P- q N M)

(no extinction). Temperature factors cancel in R (one Biso per crystal on
every atom) and are not written. sigma = 0.01 R + 0.002.

Writes, for NAME = fe_flipping and cu_quad_flipping, examples/NAME/:
  NAME.int        the exact ratios (UB given, Itypdata 2)
  NAME_noisy.int  the same with Gaussian noise of their sigma (seeded)
  NAME.pcr        the control file, started from a perturbed model
and programs/qd2k/tests/data/NAME_expected.txt: the model values of the
refined parameters by their listing names (FFj_label for column 18 + j),
then h k l, sin(theta)/lambda, q and R of every reflection.

    /usr/bin/python3 tools/qd2k/ff_flipping_data.py
"""
import math
import os
import sys

import numpy as np
import periodictable

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, ".."))
sys.path.insert(0, os.path.join(HERE, "..", "structure_factors"))
from fixture_header import header  # noqa: E402
from make_orbital_fixtures import form_factor  # noqa: E402
from pcr_text import cycles_head, pattern_block, phase_head, space_group  # noqa: E402

SCRIPT = "tools/qd2k/ff_flipping_data.py"
PACKAGES = ["python3-periodictable", "python3-scipy", "python3-numpy"]
ROOT = os.path.join(HERE, "..", "..")
TEST_DATA = os.path.join(ROOT, "programs", "qd2k", "tests", "data")

MAG_LENGTH = 0.269542
LAMBDA = 0.84
POLAR_PLUS, POLAR_MINUS = 0.97, 0.95
# The suite's neutron scattering lengths (10^-12 cm).
LENGTHS = {"Fe": 0.945, "Cu": 0.7718, "O": 0.5803}


def rotation(axis, degrees):
    axis = np.asarray(axis, float) / np.linalg.norm(axis)
    a = math.radians(degrees)
    k = np.array([[0, -axis[2], axis[1]], [axis[2], 0, -axis[0]], [-axis[1], axis[0], 0]])
    return np.eye(3) + math.sin(a) * k + (1 - math.cos(a)) * k @ k


def ratio(n, m, q):
    top = n * n + q * m * m + 2.0 * POLAR_PLUS * q * n * m
    bottom = n * n + q * m * m - 2.0 * POLAR_MINUS * q * n * m
    return top / bottom


def reflections(cell, smax, allowed, ub, qmin=0.1):
    """Indices of a half sphere with 0 < s <= smax, their s and q."""
    a, c = cell[0], cell[2]
    n = int(2 * smax * max(a, c)) + 1
    out = []
    for h in range(-n, n + 1):
        for k in range(-n, n + 1):
            for l in range(0, n + 1):
                if l == 0 and (k < 0 or (k == 0 and h <= 0)):
                    continue
                if not allowed(h, k, l):
                    continue
                s = 0.5 * math.sqrt((h * h + k * k) / (a * a) + l * l / (c * c))
                if s > smax:
                    continue
                v = ub @ np.array([h, k, l], float)
                q = 1.0 - v[2] ** 2 / (v @ v)
                if q < qmin:
                    continue
                out.append((h, k, l, s, q))
    out.sort(key=lambda r: (r[3], r))
    return out


def ub_matrix(cell, u):
    b = np.diag([1.0 / cell[0], 1.0 / cell[1], 1.0 / cell[2]])
    return u @ b


def int_file(title, ub, rows, values, sigmas):
    lines = [title, "(3i4,2f12.5,i4,5f8.4)",
             f"  {LAMBDA:.4f}   2   0  {POLAR_PLUS:.3f}  {POLAR_MINUS:.3f}   1   0   0"]
    for row in ub:
        lines.append("  " + "  ".join(f"{x:12.8f}" for x in row))
    for (h, k, l, _, _), r, s in zip(rows, values, sigmas):
        lines.append(f"{h:4d}{k:4d}{l:4d}{r:12.5f}{s:12.5f}   1  0.0000  0.0000  0.0000  0.0000  0.0000")
    return "\n".join(lines) + "\n"


def write(path, text):
    with open(path, "w") as f:
        f.write(text)


# ------------------------------------------------------------------ bcc Fe

FE_CELL = (2.8665, 2.8665, 2.8665)
FE_P = (2.1, 0.1)
FE_START = (1.7, 0.4)


def fe_data():
    ff = periodictable.Fe.magnetic_ff[0]
    ub = ub_matrix(FE_CELL, rotation((0.3, -0.5, 0.8), 37.0))
    rows = reflections(FE_CELL, 0.75, lambda h, k, l: (h + k + l) % 2 == 0, ub)
    out = []
    for h, k, l, s, q in rows:
        qq = 4.0 * math.pi * s
        m = MAG_LENGTH * (FE_P[0] * float(ff.j0_Q(qq)) + FE_P[1] * float(ff.j2_Q(qq)))
        n = LENGTHS["Fe"]
        out.append(ratio(n, m, q))
    return ub, rows, out


def pcr_head(comment, title, cycles, refined, name, nat, group):
    return "\n".join([
        f"COMM {comment}",
        title,
        "!Job Npr Nph Nba Nex Nsc Nor Dum Iwg Ilo Ias Res Ste Nre Cry Uni Cor Opt Aut",
        "   1   0   1   0   0   0   0   0   0   0   0   0   0   0   1   0   0   0   1",
        "!",
        "!Ipr Ppl Ioc Mat Pcr Ls1 Ls2 Ls3 NLI Prf Ins Rpa Sym Hkl Fou Sho Ana",
        "   0   0   1   0   1   0   0   0   0   0   0   0   0   0   0   0   0",
        *cycles_head(cycles, refined),
        *phase_head(name, nat, jbt=10),
        space_group(group),
        "!Atom   Typ    Mag Vek      X         Y         Z       Biso      Occ    N_type  Spc",
    ]) + "\n"


def pcr_tail(cell):
    """The magnetic scale Sc1 fixed at 1, no extinction, the cell."""
    return "\n".join(pattern_block((*cell, 90.0, 90.0, 90.0), ext_model=0)) + "\n"


def fe_pcr(title):
    head = pcr_head("bcc Fe: flipping ratios of an MPOL form factor (<j0> and <j2> weights)", title, 15, 2,
                    "bcc Fe", 1, "I m -3 m")
    return head + f"""Fe0    MPOL     0  0   0.00000   0.00000   0.00000   0.30000   0.02083    4    0
                          0.00      0.00      0.00      0.00      0.00
! P1 <j0>, P2 <j2>, P3 <j4>, P4 <j6>
   {FE_START[0]:.5f}   {FE_START[1]:.5f}   0.00000   0.00000   0.00000   0.00000   0.00000
     11.00     21.00      0.00      0.00      0.00      0.00      0.00
   0.00000   0.00000   0.00000   0.00000   0.00000   0.00000   0.00000
      0.00      0.00      0.00      0.00      0.00      0.00      0.00
""" + pcr_tail(FE_CELL)


# --------------------------------------------------------------- Cu2+ QUAD

CU_CELL = (3.85, 3.85, 3.95)
CU_ZEFF = 8.5
# Occ, A(22+), A(22-), Phi(22-), A(21+), Phi(21+), A(21-), Phi(21-), A(20+),
# Phi(20+), Zeff: the columns 19 to 29 of the atom.
CU_MODEL = [0.75, 1.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, CU_ZEFF]
CU_START = [0.95, 1.0, 0.15, 0.0, -0.2, 0.0, 0.1, 0.0, 0.25, 0.0, CU_ZEFF]
# Refined: Occ and the four amplitudes after the fixed A(22+).
CU_CODES = {19: 11, 21: 21, 23: 31, 25: 41, 27: 51}
CU_ATOMS = [("Cu", (0.0, 0.0, 0.0)), ("O", (0.5, 0.0, 0.0)), ("O", (0.0, 0.5, 0.0))]


def cu_data():
    ub = ub_matrix(CU_CELL, rotation((0.6, 0.2, 0.7), 52.0))
    rows = reflections(CU_CELL, 0.5, lambda h, k, l: True, ub)
    out = []
    for h, k, l, s, q in rows:
        n = sum(LENGTHS[el] * math.cos(2 * math.pi * (h * x + k * y + l * z)) for el, (x, y, z) in CU_ATOMS)
        u = (h / CU_CELL[0], k / CU_CELL[1], l / CU_CELL[2])
        m = MAG_LENGTH * form_factor(2, 3, s * s, u, CU_MODEL)
        out.append(ratio(n, m, q))
    return ub, rows, out


def cu_pcr(title):
    def pair(first, last):
        start = CU_START + [0.0] * 3  # columns 30-32 unused
        vals = "".join(f"{start[c - 19]:10.5f}" for c in range(first, last + 1))
        codes = "".join(f"{CU_CODES.get(c, 0):10.2f}" for c in range(first, last + 1))
        return vals + "\n" + codes

    head = pcr_head("CuO2 square: flipping ratios of a Cu2+ d(x2-y2) orbital (QUAD)", title, 15,
                    len(CU_CODES), "CuO2 square", 3, "P 1")
    return head + f"""Cu2    QUAD     0  0   0.00000   0.00000   0.00000   0.40000   1.00000    4    0
                          0.00      0.00      0.00      0.00      0.00
!     Occ    A(22+)    A(22-)  Phi(22-)    A(21+)  Phi(21+)    A(21-)
{pair(19, 25)}
!Phi(21-)    A(20+)  Phi(20+)      Zeff
{pair(26, 32)}
! Exponent(n) & Radial Model :
  3  3
! Angle and axis of rotation matrix to local orthogonal frame
  0.0000    0.0000  0.0000  1.0000
O1     O        0  0   0.50000   0.00000   0.00000   0.40000   1.00000    0    0
                          0.00      0.00      0.00      0.00      0.00
O2     O        0  0   0.00000   0.50000   0.00000   0.40000   1.00000    0    0
                          0.00      0.00      0.00      0.00      0.00
""" + pcr_tail(CU_CELL)


def main():
    title = header(SCRIPT, PACKAGES, comment="!")
    rng = np.random.default_rng(5416)
    crystals = [
        ("fe_flipping", "Fe0", fe_data, fe_pcr, {19: FE_P[0], 20: FE_P[1]}),
        ("cu_quad_flipping", "Cu2", cu_data, cu_pcr, {c: CU_MODEL[c - 19] for c in CU_CODES}),
    ]
    for name, label, data, pcr, refined in crystals:
        out = os.path.join(ROOT, "examples", name)
        os.makedirs(out, exist_ok=True)
        ub, rows, values = data()
        values = np.array(values)
        sigmas = 0.01 * values + 0.002
        noisy = values + sigmas * rng.standard_normal(len(values))
        write(os.path.join(out, name + ".int"), int_file(title, ub, rows, values, sigmas))
        write(os.path.join(out, name + "_noisy.int"), int_file(title, ub, rows, noisy, sigmas))
        write(os.path.join(out, name + ".pcr"), pcr(title))
        expected = [header(SCRIPT, PACKAGES)]
        for c, v in refined.items():
            expected.append(f"param FF{c - 18}_{label} {v:.6f}")
        for (h, k, l, s, q), r in zip(rows, values):
            expected.append(f"refl {h} {k} {l} {s:.6f} {q:.6f} {r:.6f}")
        write(os.path.join(TEST_DATA, name + "_expected.txt"), "\n".join(expected) + "\n")


if __name__ == "__main__":
    main()
