#!/usr/bin/python3
"""Reads CIFs written by the structure-file writers with the outside CIF
parsers and prints what they find, for the writer tests to compare with the
structure that was written (the tests skip themselves when gemmi is absent).

Per file: "file NAME"; from python3-gemmi "cell a b c alpha beta gamma",
"group NUMBER NOPS" (the number of the H-M symbol and the count of the
symmetry loop), one "atom LABEL x y z occ u_iso TYPE" per site and one
"aniso LABEL u11 u22 u33 u12 u13 u23" per anisotropic site; then
"pycifrw ok" / "cif_parse ok" when python3-pycifrw and cod-tools' cif_parse
read it without a complaint ("... FAIL message" when not, "... absent" when
the parser is not installed).

Usage: /usr/bin/python3 tools/structure_io/check_written_cif.py FILE...
"""
import shutil
import subprocess
import sys

import gemmi


def gemmi_report(path):
    doc = gemmi.cif.read_file(path)
    block = [b for b in doc if b.find_value("_cell_length_a")][0]
    st = gemmi.make_small_structure_from_block(block)
    c = st.cell
    print("cell %.6f %.6f %.6f %.6f %.6f %.6f" % (c.a, c.b, c.c, c.alpha, c.beta, c.gamma))
    hm = block.find_value("_symmetry_space_group_name_H-M")
    sg = gemmi.find_spacegroup_by_name(gemmi.cif.as_string(hm)) if hm else None
    ops = block.find_loop("_symmetry_equiv_pos_as_xyz")
    print("group %d %d" % (sg.number if sg else 0, len(ops)))
    for s in st.sites:
        print("atom %s %.6f %.6f %.6f %.6f %.6f %s" % (s.label, s.fract.x, s.fract.y, s.fract.z, s.occ, s.u_iso,
                                                       s.type_symbol))
        if s.aniso.nonzero():
            a = s.aniso
            print("aniso %s %.6f %.6f %.6f %.6f %.6f %.6f" % (s.label, a.u11, a.u22, a.u33, a.u12, a.u13, a.u23))


def pycifrw_report(path):
    try:
        import CifFile
    except ImportError:
        print("pycifrw absent")
        return
    try:
        cf = CifFile.ReadCif(path)
        if not cf.keys():
            raise ValueError("no data block")
        print("pycifrw ok")
    except Exception as e:  # noqa: BLE001 - any complaint fails the file
        print("pycifrw FAIL " + str(e).replace("\n", " ")[:200])


def cif_parse_report(path):
    tool = shutil.which("cif_parse")
    if not tool:
        print("cif_parse absent")
        return
    r = subprocess.run([tool, path], capture_output=True, text=True)
    bad = [ln for ln in r.stderr.splitlines() if "ERROR" in ln or "WARNING" in ln]
    if r.returncode != 0 or bad:
        print("cif_parse FAIL " + " ".join(bad)[:200])
    else:
        print("cif_parse ok")


for name in sys.argv[1:]:
    print("file " + name)
    gemmi_report(name)
    pycifrw_report(name)
    cif_parse_report(name)
