#!/usr/bin/python3
"""The structures python3-gemmi reads from every CIF fixture of a group with
two origin choices, for the round trip CIF -> importa -> qd2k -> CIF: per
block, every atom of the unit cell (element and fractional position in
[0, 1)), under the group gemmi finds from the block's operator list
(find_spacegroup_by_ops) or, without a list, from its H-M symbol when that
names the origin choice (a symbol without it names no setting for gemmi
and the programs alike: such blocks are left out).

    /usr/bin/python3 tools/importa/make_round_trip_fixture.py \
        > programs/importa/tests/data/round_trip_sites.txt

Files are named from the repository root.
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from fixture_header import header  # noqa: E402

import gemmi  # noqa: E402

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "../..")
FILES = [
    "library/structure_io/tests/data/cif/lost_settings.cif",
    "library/structure_io/tests/data/cif/old_notation.cif",
    "library/structure_io/tests/data/cif/si_wyckoff_9008565.cif",
    "library/structure_factors/tests/data/cif/gemmi_si_origin1.cif",
    "library/structure_factors/tests/data/cif/pmg_anatase.cif",
    "programs/importa/tests/data/TiO2_anatase.cif",
]
# The groups with two origin choices.
TWO_ORIGINS = {48, 50, 59, 68, 70, 85, 86, 88, 125, 126, 129, 130, 133, 134, 137, 138, 141, 142,
               201, 203, 222, 224, 227, 228}


def symbol_group(block):
    for tag in ("_symmetry_space_group_name_H-M", "_space_group_name_H-M_alt"):
        v = block.find_value(tag)
        if v:
            symbol = gemmi.cif.as_string(v)
            # The old notation of the cubic groups: the bar restored.
            return gemmi.find_spacegroup_by_name(symbol) or gemmi.find_spacegroup_by_name(
                symbol.replace(" 3", " -3", 1))
    return None


def block_group(block):
    ops = block.find_values("_symmetry_equiv_pos_as_xyz")
    if len(ops) == 0:
        ops = block.find_values("_space_group_symop_operation_xyz")
    if len(ops) == 0:
        # A symbol alone names its setting only with the origin choice.
        group = symbol_group(block)
        return group if group is not None and ":" in str(block.find_value("_symmetry_space_group_name_H-M")) \
            else None
    listed = [gemmi.Op(gemmi.cif.as_string(t)) for t in ops]
    found = gemmi.find_spacegroup_by_ops(gemmi.GroupOps(listed))
    if found is None:
        # A list without the centring translations of its symbol.
        centring = symbol_group(block).operations().cen_ops
        found = gemmi.find_spacegroup_by_ops(gemmi.GroupOps([op.translated(c) for c in centring for op in listed]))
    assert found is not None, block.name
    return found


def cell_sites(st, group):
    out = set()
    for s in st.sites:
        for op in group.operations():
            p = op.apply_to_xyz([s.fract.x, s.fract.y, s.fract.z])
            out.add((s.element.name, tuple(round(v % 1.0, 5) % 1.0 for v in p)))
    return sorted(out)


def main():
    lines = [header("tools/importa/make_round_trip_fixture.py", ["python3-gemmi"]),
             "# block <file> <block number> <name> <setting> <sites>, then element x y z"]
    for name in FILES:
        doc = gemmi.cif.read(os.path.join(ROOT, name))
        number = 0
        for block in doc:
            if block.name == "global":
                continue
            number += 1
            group = block_group(block)
            if group is None or group.number not in TWO_ORIGINS:
                continue
            st = gemmi.make_small_structure_from_block(block)
            sites = cell_sites(st, group)
            lines.append(f"block {name} {number} {block.name} {group.xhm().replace(' ', '_')} {len(sites)}")
            lines += [f"{e} {p[0]:.5f} {p[1]:.5f} {p[2]:.5f}" for e, p in sites]
    print("\n".join(lines))


if __name__ == "__main__":
    main()
