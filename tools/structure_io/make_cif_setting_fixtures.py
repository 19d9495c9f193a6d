#!/usr/bin/python3
"""CIFs whose H-M symbol lost its setting, and their expected readings.

Outside writers often write the H-M symbol of a setting without its suffix
("F d -3 m" for origin choice 1, "R -3 m" on rhombohedral axes) while their
operator loop lists the setting's own operators. For every setting of the
groups with two origin choices (both origins, each cell choice) and of the
rhombohedral groups (rhombohedral and hexagonal axes), python3-cctbx gives
the operators; the block is written as such a writer writes it, with the
symbol shortened, in one of three styles taken in turn:
- "_symmetry_space_group_name_H-M" with a "_symmetry_equiv_pos_as_xyz" loop
  of quoted operators in cctbx's form ("-x+1/4,y,z");
- "_space_group_name_H-M_alt" with a "_space_group_symop_id" /
  "_space_group_symop_operation_xyz" loop of operators with the constant
  first ("1/4-x, y, z"), as many refinement programs write them;
- the same old-style items with the operators unquoted and unblanked.
Each block has an atom on the special position of cctbx's Wyckoff letter a
(whose multiplicity differs between the origins) and one on a general
position.

Writes library/structure_io/tests/data/cif/lost_settings.cif (one block per
setting) and library/structure_io/tests/data/cif_setting_readings.txt in the
form of cif_readings.txt: per block the cell, the operators (rotation and
translation in 24ths, modulo 1) and per atom label, x, y, z, su 0, the
occupancy 1 and Biso; then per atom "multiplicity LABEL N" (cctbx's site
multiplicity) and "setting HALL", the Hall symbol of the setting (for
the test's messages).

Run with /usr/bin/python3 from the repository root.
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), ".."))
from fixture_header import header  # noqa: E402

from cctbx import sgtbx, uctbx  # noqa: E402

SCRIPT = "tools/structure_io/make_cif_setting_fixtures.py"
CIF = "library/structure_io/tests/data/cif/lost_settings.cif"
READINGS = "library/structure_io/tests/data/cif_setting_readings.txt"
B_ISO = 0.5


def lost_settings():
    """(name, symbol without its suffix, space_group_info) of every setting
    whose symbol a writer shortens: origin choice 1 and rhombohedral axes."""
    out = []
    for s in sgtbx.space_group_symbol_iterator():
        ext = s.extension()
        if ext not in ("1", "2", "R", "H"):
            continue
        sgi = sgtbx.space_group_info(symbol="Hall: " + s.hall())
        tag = {"1": "o1", "2": "o2", "R": "rh", "H": "hx"}[ext]
        name = "sg%d_%s%s" % (s.number(), s.qualifier().replace("-", "m"), tag)
        out.append((name, s.hermann_mauguin(), sgi, ext, s.hall().strip()))
    return out


def cell_of(sgi, ext):
    """A cell the group accepts: a rhombohedral one on R axes, else one of
    the group's crystal system."""
    system = sgi.group().crystal_system()
    if ext == "R":
        p = (6.4, 6.4, 6.4, 71.0, 71.0, 71.0)
    elif ext == "H":
        p = (6.4, 6.4, 15.2, 90, 90, 120)
    elif system == "Cubic":
        p = (9.1, 9.1, 9.1, 90, 90, 90)
    elif system == "Tetragonal":
        p = (6.2, 6.2, 9.4, 90, 90, 90)
    else:
        p = (5.3, 6.7, 8.9, 90, 90, 90)
    assert sgi.group().is_compatible_unit_cell(uctbx.unit_cell(p)), sgi
    return p


def constant_first(xyz):
    """'-x+1/4,y,z' as '1/4-x, y, z'."""
    parts = []
    for comp in xyz.split(","):
        terms, consts = [], []
        cur = ""
        for ch in comp:
            if ch in "+-" and cur:
                (consts if "/" in cur or cur.lstrip("+-").isdigit() else terms).append(cur)
                cur = ""
            cur += ch
        if cur:
            (consts if "/" in cur or cur.lstrip("+-").isdigit() else terms).append(cur)
        c = "".join(x.lstrip("+") if i == 0 else x for i, x in enumerate(consts))
        t = "".join(terms)
        parts.append(c + (t if t.startswith("-") or not c else "+" + t))
    return ", ".join(parts)


def op_row(op):
    r = op.r().num()
    t = op.t().as_double()
    return " ".join(str(v) for v in r) + " " + " ".join(str(int(round((v % 1.0) * 24)) % 24) for v in t)


def atoms_of(sgi):
    """A special and a general atom: (label, xyz)."""
    g = sgi.group()
    table = sgi.wyckoff_table()
    special = table.position(table.size() - 1)
    x = special.special_op() * (0.1234, 0.2345, 0.3456)
    x = tuple(v % 1.0 for v in x)
    return [("M1", x), ("O1", (0.1234, 0.2345, 0.3456))], g


def block_text(k, name, symbol, sgi, cell):
    g = sgi.group()
    style = k % 3
    lines = ["data_" + name, "_audit_creation_method 'written as an outside writer writes it'"]
    for item, v in zip(("a", "b", "c"), cell[:3]):
        lines.append("_cell_length_%s %s" % (item, v))
    for item, v in zip(("alpha", "beta", "gamma"), cell[3:]):
        lines.append("_cell_angle_%s %s" % (item, v))
    xyz = [op.as_xyz() for op in g.all_ops()]
    if style == 1:
        lines += ["_space_group_name_H-M_alt '%s'" % symbol, "_space_group_IT_number %d" % g.type().number(),
                  "loop_", "_space_group_symop_id", "_space_group_symop_operation_xyz"]
        lines += ["%d '%s'" % (i + 1, constant_first(t)) for i, t in enumerate(xyz)]
    else:
        lines += ["_symmetry_space_group_name_H-M '%s'" % symbol, "_symmetry_Int_Tables_number %d" % g.type().number(),
                  "loop_", "_symmetry_equiv_pos_as_xyz"]
        lines += [("'%s'" % t) if style == 0 else t.replace(" ", "") for t in xyz]
    atoms, _ = atoms_of(sgi)
    lines += ["loop_", "_atom_site_label", "_atom_site_type_symbol", "_atom_site_fract_x", "_atom_site_fract_y",
              "_atom_site_fract_z", "_atom_site_B_iso_or_equiv", "_atom_site_occupancy"]
    for label, x in atoms:
        lines.append("%s %s %.6f %.6f %.6f %.2f 1" % (label, "Mn" if label == "M1" else "O", x[0], x[1], x[2], B_ISO))
    return "\n".join(lines) + "\n"


def main():
    cif = [header(SCRIPT, ["python3-cctbx"])]
    readings = [header(SCRIPT, ["python3-cctbx"])]
    for k, (name, symbol, sgi, ext, hall) in enumerate(lost_settings()):
        cell = cell_of(sgi, ext)
        cif.append(block_text(k, name, symbol, sgi, cell))
        readings.append("file %s %d" % (os.path.basename(CIF), k + 1))
        readings.append("cell " + " ".join("%g" % v for v in cell) + " 0 0 0 0 0 0")
        ops = sorted(op_row(op) for op in sgi.group().all_ops())
        readings.append("ops %d" % len(ops))
        readings += ops
        atoms, _ = atoms_of(sgi)
        readings.append("atoms %d" % len(atoms))
        for label, x in atoms:
            xs = ["%.6f" % v for v in x]
            readings.append("%s %s 0 0 0 1 iso %g" % (label, " ".join(xs), B_ISO))
        for label, x in atoms:
            site = sgtbx.site_symmetry(uctbx.unit_cell(cell), sgi.group(), x, min_distance_sym_equiv=0.01)
            readings.append("multiplicity %s %d" % (label, site.multiplicity()))
        readings.append("setting %s" % hall)
    with open(CIF, "w") as f:
        f.write("\n".join(cif) + "\n")
    with open(READINGS, "w") as f:
        f.write("\n".join(readings) + "\n")


if __name__ == "__main__":
    main()
