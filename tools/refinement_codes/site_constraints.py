#!/usr/bin/python3
"""Writes refinement/phase_symmetry/tests/data/wyckoff_constraints.txt: the
site-symmetry constraints of every Wyckoff position of the 230 standard
settings, from cctbx's site_symmetry, site_constraints and adp_constraints.

For each group a line "G <number> <Hall symbol>" (cctbx's default setting)
and, when that symbol carries a change of basis, a line "O" with every
operator of the group, separated by ";"; for each of its positions a line

    W <letter> <multiplicity> x y z  <np> <P11 .. P33>  <na> <basis>

x y z: a point of the position (its special operator applied to a generic
point, reduced into [0, 1)); np: the number of free coordinates
(site_constraints); P: the rotation part of the special operator, the
projector onto the allowed coordinate shifts, rows first; na: the number of
independent displacement parameters (adp_constraints); basis: na vectors of
six components (beta11 beta22 beta33 beta12 beta13 beta23), all_params of
each unit vector of the independent parameters.

Run once from the repository root with Debian's python3-cctbx:
    /usr/bin/python3 tools/refinement_codes/site_constraints.py
"""
import subprocess

from cctbx import sgtbx

OUT = "refinement/phase_symmetry/tests/data/wyckoff_constraints.txt"
GENERIC = (0.1372, 0.2913, 0.4187)


def cctbx_version():
    out = subprocess.run(["dpkg-query", "-W", "-f=${Version}", "python3-cctbx"],
                         capture_output=True, text=True)
    return out.stdout.strip() or "unknown"


def main():
    lines = ["# tools/refinement_codes/site_constraints.py; oracle python3-cctbx %s "
             "(sgtbx.site_symmetry, site_constraints, adp_constraints)" % cctbx_version()]
    for number in range(1, 231):
        sgi = sgtbx.space_group_info(number)
        group = sgi.group()
        cell = sgi.any_compatible_unit_cell(volume=1000.0)
        hall = sgi.type().hall_symbol().strip()
        lines.append("G %d %s" % (number, hall))
        if "(" in hall:
            lines.append("O " + ";".join(op.as_xyz() for op in group.all_ops()))
        table = sgi.wyckoff_table()
        for i in range(table.size()):
            pos = table.position(i)
            point = [v % 1.0 for v in pos.special_op() * GENERIC]
            point = [0.0 if abs(v - 1.0) < 1e-9 else v for v in point]
            site = sgtbx.site_symmetry(cell, group, point, min_distance_sym_equiv=0.01)
            assert site.multiplicity() == pos.multiplicity(), (number, pos.letter())
            sc = site.site_constraints()
            proj = site.special_op().r().as_double()
            adp = site.adp_constraints()
            na = adp.n_independent_params()
            basis = []
            for k in range(na):
                unit = [0.0] * na
                unit[k] = 1.0
                basis.extend(adp.all_params(unit))
            fields = ["W", pos.letter(), str(pos.multiplicity())]
            fields += ["%.7f" % v for v in point]
            fields.append(str(sc.n_independent_params()))
            fields += ["%.6g" % v for v in proj]
            fields.append(str(na))
            fields += ["%.6g" % v for v in basis]
            lines.append(" ".join(fields))
    with open(OUT, "w") as out:
        out.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
