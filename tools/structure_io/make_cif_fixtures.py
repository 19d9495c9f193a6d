#!/usr/bin/python3
"""Test CIFs of the structure-file reader and their expected readings.

Writes into library/structure_io/tests/data/cif/:
- the CIFs that Debian's python3-cctbx ships in its iotbx and smtbx regression
  data, copied as they are;
- standard structures written by pymatgen (CifWriter, symmetrised), by ase
  (P 1 with every atom of the cell) and by gemmi (make_cif_block);
- hostile variants of those files: CRLF line ends, a UTF-8 byte-order mark,
  tabs, data names in other letter cases, unquoted symbols and operators, long
  lines, extra loop columns with quoted values holding blanks and records
  split over lines;
and the fixture cif_readings.txt: per file and block the cell with its su,
the operators of the group (rotation and translation in 24ths, modulo 1) and
per atom the label, x, y, z with their su, the occupancy as written, and
Biso (isotropic atoms) or the beta coefficients (anisotropic atoms).

The cell, the labels, coordinates, occupancies and U come from gemmi's
make_small_structure_from_block and are checked against cctbx's iotbx.cif
reading, which also gives the operators and the beta coefficients (u_star
times 2 pi^2); the su are those of the CIF values as gemmi's CIF parser
returns them. A variant is expected to read as its base file.

Run with /usr/bin/python3 from the repository root.
"""
import math
import os
import re
import shutil
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), ".."))
from fixture_header import header  # noqa: E402
from readings_file import op_rows, write_readings  # noqa: E402

import gemmi  # noqa: E402
import iotbx.cif  # noqa: E402
from pymatgen.core import Lattice, Structure  # noqa: E402
from pymatgen.io.cif import CifWriter  # noqa: E402
import ase.io  # noqa: E402
from pymatgen.io.ase import AseAtomsAdaptor  # noqa: E402

OUT = "library/structure_io/tests/data/cif"
SCRIPT = "tools/structure_io/make_cif_fixtures.py"
REAL = [
    "/usr/lib/python3/dist-packages/iotbx/regression/data/cu3182sup1.cif",
    "/usr/lib/python3/dist-packages/smtbx/regression/test_data/thpp.cif",
]


def standard_structures():
    """name: pymatgen Structure, a few common structure types."""
    s = {}
    s["nacl"] = Structure.from_spacegroup("Fm-3m", Lattice.cubic(5.6402), ["Na", "Cl"], [[0, 0, 0], [0.5, 0.5, 0.5]])
    s["quartz"] = Structure.from_spacegroup(
        "P3_221", Lattice.hexagonal(4.9134, 5.4052), ["Si", "O"], [[0.4697, 0, 0], [0.4135, 0.2669, 0.1191]])
    s["rutile"] = Structure.from_spacegroup(
        "P4_2/mnm", Lattice.tetragonal(4.5937, 2.9587), ["Ti", "O"], [[0, 0, 0], [0.3053, 0.3053, 0]])
    s["zno"] = Structure.from_spacegroup(
        "P6_3mc", Lattice.hexagonal(3.2498, 5.2066), ["Zn", "O"], [[1 / 3, 2 / 3, 0], [1 / 3, 2 / 3, 0.3819]])
    s["corundum"] = Structure.from_spacegroup(
        "R-3c", Lattice.hexagonal(4.7589, 12.991), ["Al", "O"], [[0, 0, 0.35216], [0.30624, 0, 0.25]])
    s["srtio3"] = Structure.from_spacegroup(
        "Pm-3m", Lattice.cubic(3.905), ["Sr", "Ti", "O"], [[0, 0, 0], [0.5, 0.5, 0.5], [0.5, 0.5, 0]])
    s["gypsum_like"] = Structure.from_spacegroup(
        "C2/c", Lattice.monoclinic(6.284, 15.20, 5.678, 114.09), ["Ca", "S", "O", "O"],
        [[0, 0.0796, 0.25], [0, 0.4227, 0.25], [0.0833, 0.2722, 0.0913], [0.2011, 0.1303, 0.4143]])
    return s


def su_of(text):
    """The su of a CIF number as written: 1.234(5) -> 0.005, 12(3) -> 3."""
    m = re.fullmatch(r"\s*([-+]?)(\d*)(?:\.(\d*))?(?:[eE][-+]?\d+)?\((\d+)\)\s*", text or "")
    if not m:
        return 0.0
    decimals = len(m.group(3) or "")
    return int(m.group(4)) * 10.0 ** (-decimals)


def raw_values(block, tag):
    col = block.find_values(tag)
    return [col[i] for i in range(len(col))] if col else []


def readings(path):
    """Expected readings of every block of path that holds atoms."""
    doc = gemmi.cif.read(path)
    xs_all = iotbx.cif.reader(file_path=path).build_crystal_structures()
    out = []
    number = 0
    blocks = [b for b in doc]
    # The reader's numbering: a leading data_global block is passed over.
    if blocks and blocks[0].name.lower() == "global" and len(blocks) > 1:
        numbered = blocks[1:]
    else:
        numbered = blocks
    for b in numbered:
        number += 1
        ss = gemmi.make_small_structure_from_block(b)
        if not ss.sites:
            continue
        xs = xs_all[b.name]
        uc = xs.unit_cell().parameters()
        cell = [ss.cell.a, ss.cell.b, ss.cell.c, ss.cell.alpha, ss.cell.beta, ss.cell.gamma]
        assert all(abs(x - y) < 1e-6 for x, y in zip(cell, uc)), (path, cell, uc)
        csu = [su_of(b.find_value(t)) for t in ("_cell_length_a", "_cell_length_b", "_cell_length_c",
                                               "_cell_angle_alpha", "_cell_angle_beta", "_cell_angle_gamma")]
        labels = raw_values(b, "_atom_site_label")
        raw = {k: raw_values(b, "_atom_site_fract_" + k) for k in "xyz"}
        scat = xs.scatterers()
        assert len(scat) == len(ss.sites)
        atoms = []
        for i, site in enumerate(ss.sites):
            sc = scat[i]
            assert sc.label == site.label, (sc.label, site.label)
            assert all(abs(a - c) < 1e-6 for a, c in zip(site.fract.tolist(), sc.site))
            assert abs(site.occ - sc.occupancy) < 1e-6
            su = [su_of(gemmi.cif.as_string(raw[k][i])) if raw[k] else 0.0 for k in "xyz"]
            row = [site.label] + ["%.8g" % v for v in site.fract.tolist()] + ["%.3g" % v for v in su]
            row.append("%.8g" % site.occ)
            if sc.flags.use_u_aniso():
                beta = [2.0 * math.pi ** 2 * u for u in sc.u_star]
                row += ["aniso"] + ["%.8g" % v for v in beta]
            else:
                assert abs(sc.u_iso - site.u_iso) < 1e-6
                row += ["iso", "%.8g" % (8.0 * math.pi ** 2 * site.u_iso)]
            atoms.append(" ".join(row))
        out.append((number, cell, csu, op_rows(xs.space_group()), atoms))
        del labels
    return out


def variants(name, text):
    """Hostile variants of one CIF text: name -> text."""
    v = {}
    v[name + "_crlf"] = text.replace("\n", "\r\n")
    v[name + "_bom"] = "\ufeff" + text
    v[name + "_tabs"] = "\n".join(re.sub(r"^  ", "\t", ln).replace("  ", "\t ") for ln in text.split("\n"))
    def recase(m):
        s = m.group(0)
        return s.upper() if hash(s) % 2 else s.lower()
    v[name + "_case"] = re.sub(r"(?m)^\s*_[A-Za-z0-9_\-\[\]]+", lambda m: m.group(0).swapcase(), text)
    long_comment = "# " + "x" * 400 + "\n" + "_publ_section_comment '" + "y" * 300 + "'\n"
    v[name + "_long"] = text.replace("loop_\n", long_comment + "loop_\n", 1)
    return v


def thpp_extra(text):
    """thpp with more atom-loop columns than the reader uses, values holding
    blanks in single quotes, records split over two lines; the operators
    unquoted without a symbol."""
    lines = text.split("\n")
    out = []
    in_atoms = False
    for ln in lines:
        s = ln.strip()
        if s.startswith("_space_group_name_H-M_alt") or s.startswith("_symmetry_space_group_name_H-M") or \
                "name_Hall" in s:
            continue
        if s == "_atom_site_occupancy":
            out.append(ln)
            out.append("  _atom_site_refinement_flags")
            out.append("  _oxford_atom_site_special_shape")
            out.append("  _atom_site_calc_flag")
            in_atoms = True
            continue
        if in_atoms and s and not s.startswith("_"):
            w = s.split()
            out.append("  " + " ".join(w[:4]))
            out.append("      " + " ".join(w[4:]) + " 'P A' . d")
            continue
        if in_atoms and not s:
            in_atoms = False
        out.append(ln)
    return "\n".join(out)


def main():
    os.makedirs(OUT, exist_ok=True)
    files = []
    for src in REAL:
        dst = os.path.join(OUT, os.path.basename(src))
        shutil.copyfile(src, dst)
        files.append((os.path.basename(src), dst))
    for name, st in standard_structures().items():
        p = os.path.join(OUT, "pmg_" + name + ".cif")
        CifWriter(st, symprec=0.01).write_file(p)
        files.append((os.path.basename(p), p))
        p = os.path.join(OUT, "ase_" + name + ".cif")
        ase.io.write(p, AseAtomsAdaptor.get_atoms(st), format="cif")
        files.append((os.path.basename(p), p))
        ss = gemmi.make_small_structure_from_block(gemmi.cif.read(files[-2][1]).sole_block())
        ss.spacegroup_hm = ss.find_spacegroup().hm
        doc = gemmi.cif.Document()
        doc.add_copied_block(ss.make_cif_block())
        p = os.path.join(OUT, "gemmi_" + name + ".cif")
        doc.write_file(p)
        files.append((os.path.basename(p), p))

    expected = {n: readings(p) for n, p in files}
    thpp = open(os.path.join(OUT, "thpp.cif")).read()
    rutile = open(os.path.join(OUT, "pmg_rutile.cif")).read()
    hostile = {}
    hostile.update({k: ("thpp.cif", t) for k, t in variants("thpp", thpp).items()})
    hostile.update({k: ("pmg_rutile.cif", t) for k, t in variants("rutile", rutile).items()})
    hostile["thpp_extra"] = ("thpp.cif", thpp_extra(thpp))
    unq = re.sub(r"_symmetry_space_group_name_H-M\s+'P 1 21/n 1'", "_symmetry_space_group_name_H-M P121/n1", thpp)
    unq = unq.replace("_space_group_name_H-M_alt         'P 1 21/n 1'\n", "")
    hostile["thpp_unquoted"] = ("thpp.cif", unq)
    for k, (base, t) in sorted(hostile.items()):
        p = os.path.join(OUT, k + ".cif")
        with open(p, "w", newline="") as f:
            f.write(t)
        try:  # where gemmi reads the variant, it must read it as the base
            got = readings(p)
            assert [g[4] for g in got] == [e[4] for e in expected[base]], k
        except (RuntimeError, ValueError):
            pass
        expected[k + ".cif"] = expected[base]
        files.append((k + ".cif", p))

    with open(os.path.join(OUT, "..", "cif_readings.txt"), "w") as f:
        f.write(header(SCRIPT, ["python3-gemmi", "python3-cctbx", "python3-pymatgen", "python3-ase"]) + "\n")
        for n, _ in files:
            for number, cell, csu, ops, atoms in expected[n]:
                write_readings(f, n, number, cell + csu, ops, atoms)


if __name__ == "__main__":
    main()
