"""The MnO example (examples/mno_magnetic) as one crystal+magnetic phase in
its magnetic space group, for qd2k's tests: python3-spglib's
get_magnetic_symmetry_dataset of the type-II order (moments of 4.6 Bohr
magnetons along [1,1,-2], k = (1/2,1/2,1/2)) expanded in the doubled cubic
cell gives the group (BNS 15.90, C_c2/c) and its standard cell, atoms and
moments. The phase lists the group's four operators with the C centring and
the anti-translations (0,0,1/2) and (1/2,1/2,1/2); the script checks that
they rebuild every atom and moment of spglib's standard cell from Mn at
(0,0,0) and O at (0,1/2,1/4). The moment is given along the unit vectors of
a, b, c of that cell (Rx = -4.6: the moment is antiparallel to a), the
occupancies are site over general multiplicity of the sixteen operators,
and the scale is the example's (the magnetic cell has the cubic cell's
volume).

Writes programs/qd2k/tests/data/mno_shubnikov.pcr: the example's control
file with its two phases replaced by this one; zero, background, scale and
the moment refined.

    /usr/bin/python3 tools/qd2k/mno_shubnikov_phase.py
"""
import itertools
import math
import os
import sys

import numpy as np
import spglib

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, ".."))
from fixture_header import header  # noqa: E402

ROOT = os.path.join(HERE, "..", "..")
A = 4.445
MOMENT = 4.6
BISO_MN, BISO_O = 0.5, 0.6
S_DIR = np.array([1.0, 1.0, -2.0]) / math.sqrt(6.0)
OPS = [("x,y,z", np.diag([1, 1, 1]), (0, 0, 0)), ("-x,y,-z+1/2", np.diag([-1, 1, -1]), (0, 0, 0.5)),
       ("-x,-y,-z", np.diag([-1, -1, -1]), (0, 0, 0)), ("x,-y,z+1/2", np.diag([1, -1, 1]), (0, 0, 0.5))]
CENTRING = [(0.5, 0.5, 0.0)]
ANTI = [(0.0, 0.0, 0.5), (0.5, 0.5, 0.5)]


def supercell():
    """The doubled cubic cell: 32 Mn with moments +-S by cos(2 pi k.r), 32 O."""
    lat = np.eye(3) * 2 * A
    pos, typ, mag = [], [], []
    for n in itertools.product(range(2), repeat=3):
        for c in [(0, 0, 0), (0, 0.5, 0.5), (0.5, 0, 0.5), (0.5, 0.5, 0)]:
            r = np.array(n) + np.array(c)
            pos.append(r / 2)
            typ.append(25)
            mag.append(MOMENT * S_DIR * round(math.cos(math.pi * float(r.sum()))))
            pos.append(((r + 0.5) / 2) % 1.0)
            typ.append(8)
            mag.append(np.zeros(3))
    return lat, np.array(pos), typ, np.array(mag)


def orbit(x, m):
    """Positions and moments (components along the cell vectors) of the
    sixteen operators: the moment turns as an axial vector, reversed by the
    anti-translations."""
    out = []
    for _, r, t in OPS:
        for shift, sign in [((0, 0, 0), 1)] + [(c, 1) for c in CENTRING] + [(a, -1) for a in ANTI]:
            y = (r @ x + np.array(t) + np.array(shift)) % 1.0
            out.append((y, sign * round(np.linalg.det(r)) * (r @ m)))
    return out


def same(p, q):
    d = (p - q + 0.5) % 1.0 - 0.5
    return np.allclose(d, 0.0, atol=1e-6)


def magnetic_model():
    """spglib's magnetic dataset of the order, checked against the listed
    operators: the standard cell (basis rows in angstroms, lengths and
    angles), the moment of Mn along the unit vectors of a, b, c and the
    occupancies of the two sites."""
    lat, pos, typ, mag = supercell()
    ds = spglib.get_magnetic_symmetry_dataset((lat, pos, typ, mag), symprec=1e-4)
    kind = spglib.get_magnetic_spacegroup_type(ds["uni_number"])
    assert kind["bns_number"] == "15.90", kind
    assert np.allclose(ds["std_rotation_matrix"], np.eye(3))
    basis = np.array(ds["std_lattice"])  # rows a, b, c (Cartesian, angstroms)
    lengths = np.linalg.norm(basis, axis=1)
    cos = [basis[1] @ basis[2] / (lengths[1] * lengths[2]), basis[0] @ basis[2] / (lengths[0] * lengths[2]),
           basis[0] @ basis[1] / (lengths[0] * lengths[1])]
    angles = [math.degrees(math.acos(c)) for c in cos]
    volume = abs(np.linalg.det(basis))
    assert abs(volume - A ** 3) < 1e-6
    std = [(np.array(p), t, np.array(m)) for p, t, m in zip(ds["std_positions"], ds["std_types"],
                                                            ds["std_tensors"])]
    # The moment of Mn at the origin: Cartesian, along the cell vectors, and
    # along their unit vectors.
    m_cart = next(m for p, t, m in std if t == 25 and same(p, np.zeros(3)))
    m_cell = np.linalg.solve(basis.T, m_cart)
    r_unit = np.round(m_cell * lengths, 9) + 0.0
    asym = [("Mn", "MMN2", 1, np.zeros(3), BISO_MN, m_cell), ("O", "O", 0, np.array([0.0, 0.5, 0.25]), BISO_O,
                                                               np.zeros(3))]
    built = []
    for label, _, _, x, _, m in asym:
        o = orbit(x, m)
        distinct = []
        for y, mm in o:
            if not any(same(y, z) for z, _ in distinct):
                distinct.append((y, mm))
            else:  # a site's operators agree on its moment
                assert any(same(y, z) and np.allclose(mm, w) for z, w in distinct), label
        built.append((label, len(o), distinct))
    for p, t, m in std:
        mc = np.linalg.solve(basis.T, m)
        group = [d for label, _, d in built if (label == "Mn") == (t == 25)][0]
        assert any(same(p, y) and np.allclose(mc, mm, atol=1e-6) for y, mm in group), (p, t, m)
    assert sum(len(d) for _, _, d in built) == len(std)
    occ = {label: len(d) / n for label, n, d in built}
    return dict(basis=basis, lengths=lengths, angles=angles, r_unit=r_unit, occ=occ)


SYMMETRY = """C_c2/c  number:  15.90   <--Magnetic Space Group (BNS symbol & number)
Transform to standard:  a,b,c;0,0,0   <--Basis transformation from current to standard
Parent Space Group: Fm-3m  IT_number:   225   <--Non-magnetic Parent Group
Transform from Parent:  -1/2a-1/2b+c,1/2a-1/2b,a+b;0,0,0   <--Basis transformation from parent to current
   Nsym   Cen  N_Clat  N_Ant
     4     1     1     2
 Centring vectors
  0.5 0.5 0.0
 Anti-Centring vectors
  0.0 0.0 0.5
  0.5 0.5 0.5
! Nsym operators of the reduced set
""" + "".join(f"SYMM_{i + 1}  {s},+1\n" for i, (s, _, _) in enumerate(OPS))


def main():
    m = magnetic_model()
    lengths, angles, r_unit, occ = m["lengths"], m["angles"], m["r_unit"], m["occ"]
    line = header("tools/qd2k/mno_shubnikov_phase.py", ["python3-spglib", "python3-numpy"], comment="!")
    with open(os.path.join(ROOT, "examples", "mno_magnetic", "mno.pcr")) as fh:
        example = fh.read()
    head = example[:example.index("!-------------------------------------------------------------------------------\n!  Data for PHASE number:   1")]
    head = head.replace("COMM MnO type II antiferromagnet, k = (1/2,1/2,1/2), neutrons 2.4 A",
                        "COMM MnO type II antiferromagnet in its magnetic space group C_c2/c, neutrons 2.4 A")
    head = "\n".join(line if ln.startswith("! Generated by") else ln for ln in head.split("\n"))
    head = head.replace("\n   1   5   2   0", "\n   1   5   1   0")
    head = head.replace("       5    !Number of refined parameters", "       4    !Number of refined parameters")
    phase = f"""!-------------------------------------------------------------------------------
!  Data for PHASE number:   1
!-------------------------------------------------------------------------------
MnO nuclear and magnetic, Shubnikov group C_c2/c
!
!Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth       ATZ    Nvk Npr More
   2   0   0 0.0 0.0 1.0  10   0   2   0   0          0.000   0   5   0
!
{SYMMETRY}!Atom   Typ    Mag Vek      X         Y         Z       Biso      Occ    N_type  Spc/Fftype /Line below:Codes
!       Rx       Ry        Rz        Ix        Iy        Iz      MagPh  / Line below:Codes
!      beta11   beta22   beta33   beta12   beta13   beta23  / Line below:Codes
Mn     MMN2      1  0    0.00000   0.00000   0.00000 {BISO_MN:10.5f} {occ['Mn']:9.5f}    1    0
                            0.00      0.00      0.00      0.00      0.00
 {r_unit[0]:11.6f} {r_unit[1]:11.6f} {r_unit[2]:11.6f}   0.00000   0.00000   0.00000   0.00000 <-MagPar
        41.00      0.00      0.00      0.00      0.00      0.00      0.00
O      O         0  0    0.00000   0.50000   0.25000 {BISO_O:10.5f} {occ['O']:9.5f}    0    0
                            0.00      0.00      0.00      0.00      0.00
!-------> Profile Parameters for Pattern #  1
!  Scale        Shape1      Bov      Str1      Str2      Str3   Strain-Model
    400.0000   0.50000   0.00000   0.00000   0.00000   0.00000       0
       31.00     0.000     0.000     0.000     0.000     0.000
!       U         V          W           X          Y        GauSiz   LorSiz Size-Model
   0.150000  -0.400000   0.350000   0.000000   0.000000   0.000000   0.000000    0
      0.000      0.000      0.000      0.000      0.000      0.000      0.000
!     a          b         c        alpha      beta       gamma      #Cell Info
{"".join(f"{v:13.8f}" for v in list(lengths) + angles)}
    0.00000    0.00000    0.00000    0.00000    0.00000    0.00000
!  Pref1    Pref2      Asy1     Asy2     Asy3     Asy4
  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000
     0.00     0.00     0.00     0.00     0.00     0.00
"""
    out = os.path.join(ROOT, "programs", "qd2k", "tests", "data", "mno_shubnikov.pcr")
    with open(out, "w") as fh:
        fh.write(head + phase)
    print("cell", lengths, angles, "moment along unit vectors", r_unit, "occupancies", occ)


if __name__ == "__main__":
    main()
