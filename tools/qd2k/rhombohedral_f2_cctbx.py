"""Neutron F^2 and multiplicities of one small model in each of the seven
rhombohedral groups (R 3, R -3, R 3 2, R 3 m, R 3 c, R -3 m, R -3 c), in
hexagonal and in rhombohedral axes, from cctbx, with the scattering lengths
of the suite's table (S 0.2847, O 0.5803, in 10^-12 cm), for every unique
reflection with d >= 0.98 A.

The model: S at x, x, x (0.1, 0.1, 0.1) and O at a general position
(0.13, 0.29, 0.41), both in rhombohedral axes (B 0.5), in the cell of
a = 5.0, c = 13.0 A in hexagonal axes; the hexagonal coordinates and the
rhombohedral cell are cctbx's change of basis (obverse setting), rounded
as a control file gives them.

Per group and setting a header line
    group <symbol> <a> <b> <c> <alpha> <beta> <gamma>
    atom <label> <x> <y> <z> <occ>  (two lines; occ the site's share of the
                                     general position, as the control file
                                     gives occupancies)
then one line per unique reflection with its equivalents:
    <multiplicity> <F^2> <d> <h k l of every equivalent, Friedel mates too>

    /usr/bin/python3 tools/qd2k/rhombohedral_f2_cctbx.py > programs/qd2k/tests/data/rhombohedral_f2_cctbx.txt
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from fixture_header import header  # noqa: E402

from cctbx import crystal, miller, sgtbx, xray  # noqa: E402
from cctbx.array_family import flex  # noqa: E402
from cctbx.eltbx import xray_scattering  # noqa: E402

GROUPS = ["R 3", "R -3", "R 3 2", "R 3 m", "R 3 c", "R -3 m", "R -3 c"]
LENGTHS = {"S": 0.2847, "O": 0.5803}
ATOMS_R = [("S", "S", (0.1, 0.1, 0.1)), ("O", "O", (0.13, 0.29, 0.41))]
HEX_CELL = (5.0, 5.0, 13.0, 90, 90, 120)
D_MIN = 0.98


def model(symbol, cell, atoms):
    cs = crystal.symmetry(unit_cell=cell, space_group_symbol=symbol)
    sc = flex.xray_scatterer()
    for label, t, xyz in atoms:
        sc.append(xray.scatterer(label=label, site=xyz, b=0.5, occupancy=1.0, scattering_type=t))
    xs = xray.structure(crystal_symmetry=cs, scatterers=sc)
    xs.scattering_type_registry(custom_dict={k: xray_scattering.gaussian(v) for k, v in LENGTHS.items()})
    return cs, xs


def write(symbol, cs, xs, atoms):
    uc = cs.unit_cell().parameters()
    print("group " + symbol + " " + " ".join(f"{v:.6f}" for v in uc))
    order = cs.space_group().order_z()
    for i, (label, _, xyz) in enumerate(atoms):
        share = xs.site_symmetry_table().get(i).multiplicity() / order
        print("atom " + label + " " + " ".join(f"{v:.6f}" for v in xyz) + f" {share:.8f}")
    ms = miller.build_set(cs, anomalous_flag=False, d_min=D_MIN)
    f2 = flex.norm(ms.structure_factors_from_scatterers(xs, algorithm="direct").f_calc().data())
    mult = ms.multiplicities().data()
    d = ms.d_spacings().data()
    sg = cs.space_group()
    for h, m, v, dd in zip(ms.indices(), mult, f2, d):
        images = set()
        for op in sg.all_ops():
            r = op.r().num()  # row-major 3 x 3 (denominator 1); h' = h R
            k = tuple(sum(h[i] * r[3 * i + j] for i in range(3)) for j in range(3))
            images.add(k)
            images.add(tuple(-x for x in k))
        print(f"{m} {v:.6f} {dd:.6f} " + " ".join(f"{a} {b} {c}" for a, b, c in sorted(images)))


def main():
    print(header("tools/qd2k/rhombohedral_f2_cctbx.py", ["python3-cctbx"]))
    for g in GROUPS:
        hexagonal = crystal.symmetry(unit_cell=HEX_CELL, space_group_symbol=g + " :H")
        rsym = g + " :R"
        to_hex = sgtbx.space_group_info(rsym).change_of_basis_op_to_reference_setting()
        rh = hexagonal.change_basis(to_hex.inverse())
        assert rh.space_group_info().type().lookup_symbol() == rsym, rh.space_group_info()
        # The hexagonal coordinates as the control file holds them (five
        # decimals), and the rhombohedral cell as it holds it (six).
        atoms_h = [(label, t, tuple(round(v, 5) for v in to_hex.c() * xyz)) for label, t, xyz in ATOMS_R]
        rh_cell = tuple(round(v, 6) for v in rh.unit_cell().parameters())
        cs_h, xs_h = model(g + " :H", HEX_CELL, atoms_h)
        cs_r, xs_r = model(rsym, rh_cell, ATOMS_R)
        write(g, cs_h, xs_h, atoms_h)
        write(g + ":R", cs_r, xs_r, ATOMS_R)


main()
