#!/usr/bin/python3
"""CIFs in the old notation of the cubic groups, and their expected readings.

Older files name the cubic groups of the classes m3 and m3m without the bar
on the 3 ("F d 3 m", "P m 3 m", "I a 3 d"), and the silicon file of a
mineral database gives 'F d 3 m' with the 192 operators of origin choice 1,
the face centring written out. For each block python3-gemmi gives the
expected group:
- a block with an operator list: the group gemmi finds from the list
  (find_spacegroup_by_ops), the list written in one of two styles (gemmi's
  "x+1/4" form, or the constant first as the database writes "1/4+x"), with
  the centring translations written out (added to the operator and not
  reduced into the cell in a third style, "5/4+y") or left to the symbol;
- a block with the old symbol alone: the group of the symbol with the bar
  restored, in the setting of the modern symbol (origin choice 2 where the
  group has two).
Each block has one atom at 0,0,0, whose site multiplicity differs between
the origins of F d -3 m.

Writes library/structure_io/tests/data/cif/old_notation.cif and
library/structure_io/tests/data/cif_old_notation_readings.txt in the form of
cif_readings.txt (cell, operators as rotation and translation in 24ths
modulo 1, atoms with label, x, y, z, su 0, occupancy 1 and Biso), then per
block "multiplicity LABEL N" and "setting NAME", gemmi's name of the group.

Run with /usr/bin/python3 from the repository root.
"""
import math
import os
import sys
from fractions import Fraction

sys.path.insert(0, os.path.join(os.path.dirname(__file__), ".."))
from fixture_header import header  # noqa: E402

import gemmi  # noqa: E402

SCRIPT = "tools/structure_io/make_old_notation_fixtures.py"
CIF = "library/structure_io/tests/data/cif/old_notation.cif"
READINGS = "library/structure_io/tests/data/cif_old_notation_readings.txt"
U_ISO = 0.005

# (block, old symbol, gemmi's setting of the list or of the symbol, how the
# list is written: None for no list, else (style, centring written out)).
BLOCKS = [
    ("si_database", "F d 3 m", "F d -3 m:1", ("constant_first", True)),
    ("si_gemmi", "F d 3 m", "F d -3 m:1", ("gemmi", True)),
    ("si_reduced", "F d 3 m", "F d -3 m:1", ("gemmi", False)),
    ("si_origin2", "F d 3 m", "F d -3 m:2", ("constant_first", True)),
    ("si_unreduced", "F d 3 m", "F d -3 m:1", ("unreduced", True)),
    ("pm3m_list", "P m 3 m", "P m -3 m", ("constant_first", True)),
    ("ia3d_list", "I a 3 d", "I a -3 d", ("constant_first", True)),
    ("fd3m", "F d 3 m", "F d -3 m:2", None),
    ("pm3m", "P m 3 m", "P m -3 m", None),
    ("ia3d", "I a 3 d", "I a -3 d", None),
    ("fm3m", "F m 3 m", "F m -3 m", None),
    ("pn3m", "P n 3 m", "P n -3 m:2", None),
    ("pn3n", "P n 3 n", "P n -3 n:2", None),
    ("im3m", "I m 3 m", "I m -3 m", None),
    ("pm3n", "P m 3 n", "P m -3 n", None),
    ("fm3c", "F m 3 c", "F m -3 c", None),
    ("fd3c", "F d 3 c", "F d -3 c:2", None),
    ("pm3", "P m 3", "P m -3", None),
    ("pa3", "P a 3", "P a -3", None),
    ("fd3", "F d 3", "F d -3:2", None),
    ("ia3", "I a 3", "I a -3", None),
]
CELL = 5.4309


def constant_first(triplet):
    """A triplet with each constant before its coordinates ("1/4-x")."""
    out = []
    for part in triplet.split(","):
        k = max(part.rfind("+"), part.rfind("-"))
        if k > 0 and "/" in part[k:]:
            frac = part[k + 1:]  # gemmi writes the constant as + and in [0, 1)
            rest = part[:k]
            out.append(frac + (rest if rest.startswith("-") else "+" + rest))
        else:
            out.append(part)
    return ",".join(out)


def unreduced(op, centring):
    """The triplet of op with the centring translation added and not reduced
    into the cell ("5/4+y"), the constant first, as some writers give it."""
    parts = []
    for i in range(3):
        coords = "".join(("+" if v > 0 else "-") + "xyz"[j]
                         for j, v in enumerate(r // gemmi.Op.DEN for r in op.rot[i]) if v)
        t = Fraction(op.tran[i] + centring[i], gemmi.Op.DEN)
        parts.append((str(t) + coords if t else coords.lstrip("+")))
    return ",".join(parts)


def op_row(op):
    r = [v // gemmi.Op.DEN for row in op.rot for v in row]
    t = [v % gemmi.Op.DEN for v in op.tran]
    return " ".join(str(v) for v in r + t)


def multiplicity(group, xyz):
    seen = set()
    for op in group.operations():
        p = op.apply_to_xyz(xyz)
        seen.add(tuple(round((v % 1.0) * 24) % 24 for v in p))
    return len(seen)


def main():
    cif = [header(SCRIPT, ["python3-gemmi"])]
    readings = [header(SCRIPT, ["python3-gemmi"])]
    for index, (name, symbol, setting, listing) in enumerate(BLOCKS, 1):
        sg = gemmi.find_spacegroup_by_name(setting)
        assert sg is not None, setting
        ops = sg.operations()
        cif += ["", "data_" + name, "_cell_length_a %.4f" % CELL, "_cell_length_b %.4f" % CELL,
                "_cell_length_c %.4f" % CELL, "_cell_angle_alpha 90", "_cell_angle_beta 90",
                "_cell_angle_gamma 90", "_symmetry_space_group_name_H-M '%s'" % symbol]
        group = sg
        if listing is not None:
            style, centred = listing
            listed = list(ops) if centred else list(ops.sym_ops)
            triplets = [op.triplet() for op in listed]
            if style == "unreduced":
                triplets = [unreduced(op, c) for c in ops.cen_ops for op in ops.sym_ops]
            elif style == "constant_first":
                triplets = [constant_first(t) for t in triplets]
            found = gemmi.find_spacegroup_by_ops(gemmi.GroupOps([gemmi.Op(t) for t in triplets]))
            if centred:
                assert found is not None and found.xhm() == sg.xhm(), (name, found)
            cif += ["loop_", "_space_group_symop_operation_xyz"] + ["'%s'" % t for t in triplets]
        cif += ["loop_", "_atom_site_label", "_atom_site_type_symbol", "_atom_site_fract_x",
                "_atom_site_fract_y", "_atom_site_fract_z", "_atom_site_U_iso_or_equiv",
                "Si1 Si 0.00000 0.00000 0.00000 %.4f" % U_ISO]
        rows = sorted({op_row(op) for op in group.operations()})
        readings += ["file old_notation.cif %d" % index,
                     "cell %.4f %.4f %.4f 90 90 90 0 0 0 0 0 0" % (CELL, CELL, CELL),
                     "ops %d" % len(rows)] + rows
        readings += ["atoms 1",
                     "Si1 0.000000 0.000000 0.000000 0 0 0 1 iso %.6f" % (8 * math.pi ** 2 * U_ISO),
                     "multiplicity Si1 %d" % multiplicity(group, [0.0, 0.0, 0.0]),
                     "setting %s" % group.xhm()]
    with open(CIF, "w") as f:
        f.write("\n".join(cif) + "\n")
    with open(READINGS, "w") as f:
        f.write("\n".join(readings) + "\n")


if __name__ == "__main__":
    main()
