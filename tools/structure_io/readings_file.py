"""The expected readings of structure files, as the reader tests of
library/structure_io take them (cif_readings.txt and its kin): per file a
line "file <name> <block>", the cell with its su, the operators of the group
and the atoms.

    from readings_file import op_rows, write_readings
"""


def op_rows(space_group):
    """The operators of a cctbx space group, one row each, sorted: the
    rotation, then the translation in 24ths, modulo 1."""
    rows = []
    for op in space_group.all_ops():
        r = op.r().as_double()
        t = [int(round((x % 1.0) * 24)) % 24 for x in op.t().as_double()]
        rows.append(" ".join(str(int(round(v))) for v in r) + " " + " ".join(str(v) for v in t))
    return sorted(rows)


def write_readings(f, file, block, cell, ops, atoms):
    """One file's reading: cell holds the six parameters and their six su."""
    f.write("file %s %d\n" % (file, block))
    f.write("cell " + " ".join("%.8g" % v for v in cell) + "\n")
    f.write("ops %d\n" % len(ops))
    f.writelines(o + "\n" for o in ops)
    f.write("atoms %d\n" % len(atoms))
    f.writelines(a + "\n" for a in atoms)
