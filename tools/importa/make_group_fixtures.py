#!/usr/bin/python3
"""Space groups as python3-cctbx writes them: for every setting of cctbx's
table whose Hall symbol cctbx writes to a CIF (the symbol it derives from
the operators, with its change of basis) otherwise than its table has it,
the setting's number, its symbol, that Hall symbol, a cell that fits it and
its operators; and the CIF of C c c a :2 as cctbx writes it, whole and with
the Hall line alone (no list of operators, no H-M symbol).

    /usr/bin/python3 tools/importa/make_group_fixtures.py

writes cctbx_groups.txt, ccca_cctbx.cif and ccca_hall.cif under
programs/importa/tests/data.
"""
import io
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from fixture_header import header  # noqa: E402

from cctbx import crystal, sgtbx, xray  # noqa: E402
from cctbx.array_family import flex  # noqa: E402

SCRIPT = "tools/importa/make_group_fixtures.py"
PACKAGES = ["python3-cctbx"]
DATA = os.path.join(os.path.dirname(os.path.abspath(__file__)), "../../programs/importa/tests/data")


def written_hall(info):
    return info.type().hall_symbol().strip()


def group_lines():
    lines = []
    for s in sgtbx.space_group_symbol_iterator():
        info = sgtbx.space_group_info(group=sgtbx.space_group(s.hall()))
        hall = written_hall(info)
        if hall.upper() == s.hall().strip().upper():
            continue
        cell = info.any_compatible_unit_cell(volume=1000.0).parameters()
        ops = ";".join(op.as_xyz() for op in info.group())
        lines.append("%d|%s|%s|%s|%s" % (s.number(), s.universal_hermann_mauguin(), hall,
                                         " ".join("%.4f" % v for v in cell), ops))
    return lines


def ccca_cif():
    info = sgtbx.space_group_info("C c c a :2")
    xs = xray.structure(crystal_symmetry=crystal.symmetry((7.9, 8.3, 9.1, 90, 90, 90), space_group_info=info),
                        scatterers=flex.xray_scatterer([
                            xray.scatterer("Fe1", (0.1, 0.2, 0.3), 0.01, scattering_type="Fe"),
                            xray.scatterer("O1", (0.25, 0.0, 0.25), 0.015, scattering_type="O")]))
    out = io.StringIO()
    xs.as_cif_simple(out=out, data_name="ccca")
    return out.getvalue()


def hall_alone(text):
    """The CIF without its list of operators and its H-M symbols."""
    lines = text.splitlines()
    out = []
    i = 0
    while i < len(lines):
        if lines[i].strip() == "loop_" and i + 1 < len(lines) and "_space_group_symop" in lines[i + 1]:
            i += 1
            while i < len(lines) and (lines[i].strip().startswith("_space_group_symop")
                                      or lines[i].strip()[:1].isdigit()):
                i += 1
            continue
        if "H-M" not in lines[i]:
            out.append(lines[i])
        i += 1
    return "\n".join(out) + "\n"


def main():
    with open(os.path.join(DATA, "cctbx_groups.txt"), "w") as f:
        f.write(header(SCRIPT, PACKAGES) + "\n")
        f.write("# number|symbol|Hall symbol cctbx writes|a b c alpha beta gamma|operators\n")
        for line in group_lines():
            f.write(line + "\n")
    text = ccca_cif()
    for name, body in (("ccca_cctbx.cif", text), ("ccca_hall.cif", hall_alone(text))):
        with open(os.path.join(DATA, name), "w") as f:
            f.write(header(SCRIPT, PACKAGES) + "\n" + body)


if __name__ == "__main__":
    main()
