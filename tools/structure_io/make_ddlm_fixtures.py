#!/usr/bin/python3
"""CIFs written by cctbx (as_cif_simple, DDLm data names) and their readings.

Writes into library/structure_io/tests/data/cif/ one CIF per structure as
cctbx's xray.structure.as_cif_simple writes it (_cell.length_a,
_space_group_symop.operation_xyz, _symmetry.space_group_name_H-M, ...),
and for each a variant with every data name of the atom loops dotted
(_atom_site.fract_x, _atom_site_aniso.U_11); the settings that cctbx names
by a Hall symbol with a change of basis ('-P 2ybc (x,y,z+1/4)') also as a
block that gives the Hall symbol alone (no H-M symbol, no operators). The
readings go to cif_ddlm_readings.txt in the format of cif_readings.txt
(tools/structure_io/make_cif_fixtures.py): cell with su, the operators
(rotation and translation in 24ths, modulo 1), per atom label, x, y, z, su,
occupancy as written, Biso or the beta coefficients (u_star times 2 pi^2),
all from cctbx's own structure, checked against cctbx's iotbx.cif reading
of the written file.

Run with /usr/bin/python3 from the repository root.
"""
import io
import math
import os
import re
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), ".."))
from fixture_header import header  # noqa: E402
from readings_file import op_rows, write_readings  # noqa: E402

import iotbx.cif  # noqa: E402
from cctbx import adptbx, crystal, sgtbx, uctbx, xray  # noqa: E402
from cctbx.array_family import flex  # noqa: E402

OUT = "library/structure_io/tests/data/cif"
SCRIPT = "tools/structure_io/make_ddlm_fixtures.py"


def structure(cell, symbol, sites, cb=None):
    """sites: (label, (x, y, z), u_iso or the six U_cif, occupancy)."""
    cs = crystal.symmetry(unit_cell=cell, space_group_symbol=symbol)
    scatterers = flex.xray_scatterer()
    for label, xyz, u, occ in sites:
        sc = xray.scatterer(label, xyz, occupancy=occ)
        if isinstance(u, tuple):
            sc.flags.set_use_u_iso(False)
            sc.flags.set_use_u_aniso(True)
        else:
            sc.u_iso = u
        scatterers.append(sc)
    xs = xray.structure(crystal_symmetry=cs, scatterers=scatterers)
    uc = xs.unit_cell()
    for sc, (_, _, u, _) in zip(xs.scatterers(), sites):
        if isinstance(u, tuple):
            sc.u_star = adptbx.u_cif_as_u_star(uc, u)
    return xs.change_basis(sgtbx.change_of_basis_op(cb)) if cb else xs


def structures():
    s = {}
    s["rutile"] = structure((4.5937, 4.5937, 2.9587, 90, 90, 90), "P 42/m n m",
                            [("Ti1", (0, 0, 0), 0.0061, 1.0), ("O1", (0.3053, 0.3053, 0), 0.0076, 1.0)])
    s["srtio3"] = structure((3.905, 3.905, 3.905, 90, 90, 90), "P m -3 m",
                            [("Sr1", (0, 0, 0), 0.0063, 1.0), ("Ti1", (0.5, 0.5, 0.5), 0.0038, 1.0),
                             ("O1", (0.5, 0.5, 0), 0.0095, 1.0)])
    s["nacl"] = structure((5.6402, 5.6402, 5.6402, 90, 90, 90), "F m -3 m",
                          [("Na1", (0, 0, 0), 0.015, 1.0), ("Cl1", (0.5, 0.5, 0.5), 0.012, 1.0)])
    s["quartz"] = structure((4.9134, 4.9134, 5.4052, 90, 90, 120), "P 32 2 1",
                            [("Si1", (0.4697, 0, 0), 0.0066, 1.0), ("O1", (0.4135, 0.2669, 0.1191), 0.0125, 1.0)])
    s["corundum"] = structure((4.7589, 4.7589, 12.991, 90, 90, 120), "R -3 c :H",
                              [("Al1", (0, 0, 0.35216), 0.0029, 1.0), ("O1", (0.30624, 0, 0.25), 0.0033, 1.0)])
    s["gypsum_like"] = structure(
        (6.284, 15.20, 5.678, 90, 114.09, 90), "C 1 2/c 1",
        [("Ca1", (0, 0.0796, 0.25), 0.01, 1.0), ("S1", (0, 0.4227, 0.25), 0.008, 0.95),
         ("O1", (0.0833, 0.2722, 0.0913), (0.012, 0.015, 0.011, 0.001, 0.004, -0.002), 1.0)])
    mono = [("Fe1", (0.1, 0.2, 0.3), 0.01, 1.0), ("O1", (0.3, 0.1, 0.4), (0.01, 0.02, 0.015, 0.0, 0.002, 0.0), 1.0)]
    s["p21c_xmz"] = structure((5.1, 6.2, 7.3, 90, 104, 90), "P 1 21/c 1", mono, "x-z,y,z")
    s["p21c_shift"] = structure((5.1, 6.2, 7.3, 90, 104, 90), "P 1 21/c 1", mono, "x,y,z+1/4")
    s["pnma_cab"] = structure((5.5, 7.7, 5.4, 90, 90, 90), "P n m a",
                              [("Ca1", (0.0, 0.0, 0.5), 0.006, 1.0), ("O1", (0.45, 0.25, 0.07), 0.008, 1.0)],
                              "y+1/4,z,x")
    return s


def reading(xs):
    """The expected reading of a written structure."""
    uc = xs.unit_cell().parameters()
    # The cell as written (three decimals), which a reader converts U with.
    written = uctbx.unit_cell([float("%.3f" % v) for v in uc])
    atoms = []
    for sc in xs.scatterers():
        row = [sc.label] + ["%.8g" % round(v, 6) for v in sc.site] + ["0", "0", "0"]
        row.append("%.8g" % sc.occupancy)
        if sc.flags.use_u_aniso():
            cif = adptbx.u_star_as_u_cif(xs.unit_cell(), sc.u_star)
            cif = [float("%.6f" % v) for v in cif]
            beta = [2.0 * math.pi ** 2 * u for u in adptbx.u_cif_as_u_star(written, cif)]
            row += ["aniso"] + ["%.8g" % v for v in beta]
        else:
            row += ["iso", "%.8g" % (8.0 * math.pi ** 2 * float("%.6f" % sc.u_iso))]
        atoms.append(" ".join(row))
    cell = [float("%.3f" % v) for v in uc]
    return cell, op_rows(xs.space_group()), atoms


def dotted(text):
    """Every atom-loop data name written with the DDLm point."""
    text = re.sub(r"(?m)^(\s*)_atom_site_aniso_", r"\1_atom_site_aniso.", text)
    return re.sub(r"(?m)^(\s*)_atom_site_(?!aniso)", r"\1_atom_site.", text)


def hall_only(text):
    """The block without its H-M symbols and its operator loop."""
    text = re.sub(r"(?m)^_(space_group\.name_H-M_alt|symmetry\.space_group_name_H-M)\s.*\n", "", text)
    return re.sub(r"loop_\n  _space_group_symop\.id\n  _space_group_symop\.operation_xyz\n(   *\d+ .*\n)+",
                  "", text)


def main():
    os.makedirs(OUT, exist_ok=True)
    expected = []
    for name, xs in structures().items():
        out = io.StringIO()
        xs.as_cif_simple(out=out, data_name=name)
        text = out.getvalue()
        cell, ops, atoms = reading(xs)
        variants = {"cctbx_" + name: text, "cctbx_" + name + "_dotted": dotted(text)}
        if "(" in str(xs.space_group_info().type().hall_symbol()):
            variants["cctbx_" + name + "_hall"] = hall_only(text)
        for file, t in variants.items():
            path = os.path.join(OUT, file + ".cif")
            with open(path, "w") as f:
                f.write(t)
            if file.endswith("_dotted"):
                continue  # the CIF 1 reader of cctbx takes the names as written
            back = iotbx.cif.reader(file_path=path).build_crystal_structures()[name]
            assert op_rows(back.space_group()) == ops, file
            assert len(back.scatterers()) == len(atoms), file
            expected.append((file + ".cif", cell, ops, atoms))
        expected.append(("cctbx_" + name + "_dotted.cif", cell, ops, atoms))

    with open(os.path.join(OUT, "..", "cif_ddlm_readings.txt"), "w") as f:
        f.write(header(SCRIPT, ["python3-cctbx"]) + "\n")
        for file, cell, ops, atoms in expected:
            write_readings(f, file, 1, cell + [0] * 6, ops, atoms)


if __name__ == "__main__":
    main()
