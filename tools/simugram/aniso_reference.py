#!/usr/bin/python3
"""Neutron |F|^2 of structures with anisotropic atoms, for Simugram: cctbx's
direct sums (its neutron scattering lengths, less the three the library's
table gives otherwise; |F|^2 in (1e-12 cm)^2) on the
full sphere of indices to the d of about 500 of them (0.8 A at least), of
two CIFs from the field (BaTiO3 of python3-pyobjcryst, Ba
on 4mm; thpp of python3-cctbx, sixteen atoms in general positions) and of
one CIF per crystal family written here: atoms on sites of every kind of
tensor constraint (-1, 2, m, 3m, -3m, -6m2, mm2, 2.mm, 4mm, -43m's cubic
neighbours), each tensor a random one averaged by cctbx over its site.

    /usr/bin/python3 tools/simugram/aniso_reference.py

It writes programs/simugram/model/tests/data/aniso_reference.txt and the
aniso_*.cif files there.
"""
import os
import random
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from fixture_header import header  # noqa: E402

from cctbx import adptbx, crystal, miller, xray  # noqa: E402
from cctbx.eltbx import neutron, xray_scattering  # noqa: E402
from iotbx import cif  # noqa: E402

FIELD = ["BaTiO3.cif", "thpp.cif"]

# name: (space group, cell, atoms (label, element, site, Uiso scale))
WRITTEN = {
    "aniso_triclinic": ("P -1", (5.1, 6.2, 7.3, 78.0, 85.0, 97.0),
                        [("Fe1", "Fe", (0.11, 0.22, 0.33), 0.010), ("O1", "O", (0.5, 0.0, 0.5), 0.015)]),
    "aniso_monoclinic": ("C 1 2/c 1", (9.7, 8.9, 5.3, 90.0, 105.0, 90.0),
                         [("Ca1", "Ca", (0.0, 0.3, 0.25), 0.010), ("Si1", "Si", (0.2, 0.1, 0.3), 0.008),
                          ("O1", "O", (0.0, 0.0, 0.0), 0.012)]),
    "aniso_orthorhombic": ("P n m a", (5.5, 7.7, 5.4, 90.0, 90.0, 90.0),
                           [("Ca1", "Ca", (0.03, 0.25, 0.99), 0.009), ("Ti1", "Ti", (0.0, 0.0, 0.5), 0.006),
                            ("O1", "O", (0.28, 0.03, 0.71), 0.011)]),
    "aniso_trigonal": ("R -3 m :H", (4.4, 4.4, 30.5, 90.0, 90.0, 120.0),
                       [("Bi1", "Bi", (0.0, 0.0, 0.4), 0.012), ("Se1", "Se", (0.0, 0.0, 0.0), 0.010),
                        ("O1", "O", (0.15, -0.15, 0.3), 0.014)]),
    "aniso_hexagonal": ("P 63/m m c", (3.2, 3.2, 5.2, 90.0, 90.0, 120.0),
                        [("Zn1", "Zn", (1.0 / 3, 2.0 / 3, 0.25), 0.010),
                         ("Ni1", "Ni", (1.0 / 3, 2.0 / 3, 0.62), 0.009),
                         ("O1", "O", (0.17, 0.34, 0.25), 0.013)]),
    "aniso_cubic": ("F d -3 m :1", (8.08, 8.08, 8.08, 90.0, 90.0, 90.0),
                    [("Mg1", "Mg", (0.0, 0.0, 0.0), 0.007), ("Al1", "Al", (0.625, 0.625, 0.625), 0.006),
                     ("O1", "O", (0.387, 0.387, 0.387), 0.009), ("O2", "O", (0.3, 0.125, 0.125), 0.011)]),
}


def written_structure(name, rng):
    group, cell, atoms = WRITTEN[name]
    cs = crystal.symmetry(unit_cell=cell, space_group_symbol=group)
    uc = cs.unit_cell()
    scatterers = []
    for label, element, site, u in atoms:
        # A random tensor near u, averaged over the site's symmetry.
        m = [[rng.uniform(-0.4, 0.4) * u for _ in range(3)] for _ in range(3)]
        u_cart = [u + m[0][0] ** 2 / u, u + m[1][1] ** 2 / u, u + m[2][2] ** 2 / u, m[0][1], m[0][2], m[1][2]]
        ss = cs.special_position_settings().site_symmetry(site)
        u_star = ss.average_u_star(adptbx.u_cart_as_u_star(uc, u_cart))
        scatterers.append(xray.scatterer(label=label, site=ss.exact_site(), u=u_star, scattering_type=element))
    xs = xray.structure(crystal_symmetry=cs)
    for s in scatterers:
        xs.add_scatterer(s)
    return xs


def cif_text(name, xs):
    uc = xs.unit_cell()
    p = uc.parameters()
    g = xs.space_group()
    out = [f"data_{name}", f"_cell_length_a {p[0]:.4f}", f"_cell_length_b {p[1]:.4f}",
           f"_cell_length_c {p[2]:.4f}", f"_cell_angle_alpha {p[3]:.4f}", f"_cell_angle_beta {p[4]:.4f}",
           f"_cell_angle_gamma {p[5]:.4f}",
           f"_symmetry_space_group_name_H-M '{xs.space_group_info().type().lookup_symbol()}'",
           "loop_", "_symmetry_equiv_pos_as_xyz"]
    out += [f"'{op.as_xyz()}'" for op in g.all_ops()]
    out += ["loop_", "_atom_site_label", "_atom_site_type_symbol", "_atom_site_fract_x", "_atom_site_fract_y",
            "_atom_site_fract_z", "_atom_site_U_iso_or_equiv", "_atom_site_adp_type", "_atom_site_occupancy"]
    for s in xs.scatterers():
        x = s.site
        out.append(f"{s.label} {s.scattering_type} {x[0]:.6f} {x[1]:.6f} {x[2]:.6f} "
                   f"{adptbx.u_star_as_u_iso(uc, s.u_star):.6f} Uani 1")
    out += ["loop_", "_atom_site_aniso_label"] + [f"_atom_site_aniso_U_{k}" for k in ("11", "22", "33", "12", "13", "23")]
    for s in xs.scatterers():
        u = adptbx.u_star_as_u_cif(uc, s.u_star)
        out.append(s.label + " " + " ".join(f"{v:.7f}" for v in u))
    return "\n".join(out) + "\n"


def field_structure(path):
    return list(cif.reader(file_path=path).build_crystal_structures().values())[0]


def f2_lines(name, xs):
    xs = xs.deep_copy_scatterers()
    elements = {sc.scattering_type for sc in xs.scatterers()}
    # cctbx's bound coherent lengths (fm), the source of the library's table.
    lengths = {e: neutron.neutron_news_1992_table(e).bound_coh_scatt_length().real for e in elements}
    xs.scattering_type_registry(custom_dict={e: xray_scattering.gaussian(b) for e, b in lengths.items()})
    d_min = round(max(0.8, (4.19 * xs.unit_cell().volume() / 500.0) ** (1.0 / 3.0)), 2)
    ms = miller.build_set(crystal_symmetry=xs, anomalous_flag=True, d_min=d_min)
    fc = ms.structure_factors_from_scatterers(xs, algorithm="direct").f_calc().expand_to_p1()
    rows = sorted(zip(fc.indices(), abs(fc).data() ** 2 / 100.0))
    out = [f"file {name} {len(rows)} {d_min:.2f}"]
    out += [f"{h[0]} {h[1]} {h[2]} {v:.6e}" for h, v in rows]
    return out


DATA = os.path.join(os.path.dirname(os.path.abspath(__file__)), "../../programs/simugram/model/tests/data")


def main():
    data = DATA
    rng = random.Random(20261229)
    lines = [header("tools/simugram/aniso_reference.py", ["python3-cctbx"]),
             "# file <name> <count> <d_min>, then h k l |F|^2 (neutrons, cctbx's scattering lengths, (1e-12 cm)^2)"]
    for name in FIELD:
        lines += f2_lines(name, field_structure(os.path.join(data, name)))
    for name in WRITTEN:
        xs = written_structure(name, rng)
        text = cif_text(name, xs)
        with open(os.path.join(data, name + ".cif"), "w") as f:
            f.write(header("tools/simugram/aniso_reference.py", ["python3-cctbx"]) + "\n" + text)
        # The oracle reads the file it wrote, as the program does.
        lines += f2_lines(name + ".cif", field_structure(os.path.join(data, name + ".cif")))
    with open(os.path.join(data, "aniso_reference.txt"), "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
