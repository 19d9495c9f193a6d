#!/usr/bin/python3
"""Structure factors of reflection lists by python3-cctbx's direct summation,
for the structure-factor module's list calculation.

The structures are Debian's python3-cctbx test files thpp.cif and
cu3182sup1.cif, or with --standard the CIFs of standard structures that the
script writes with python3-pymatgen (CifWriter, symmetrised) and
python3-gemmi into library/structure_factors/tests/data/cif/: perovskites, rutile,
anatase, wurtzite, fluorite, corundum (R-3c) and silicon in origin choice 1;
their atoms get random displacement tensors averaged over the site symmetry
(seeded, so the run repeats). Scattering uses the suite's own coefficients, read from the
library's generated tables: X-rays the four-Gaussian rows with f', f'' at
Cu Kalpha1; neutrons the suite's Fermi lengths as constant gaussians;
electrons 0.023934 (F_Z - F_X) / s^2 with F_Z from the constant gaussian Z.
Occupancies are written as the library stores them (cctbx occupancy x site
multiplicity / group order), displacements as Biso or as betas.

    /usr/bin/python3 tools/sfactors/make_list_sf_fixture.py > library/structure_factors/tests/data/list_sf.txt
    /usr/bin/python3 tools/sfactors/make_list_sf_fixture.py --standard > library/structure_factors/tests/data/standard_sf.txt
"""
import os
import random
import re
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from fixture_header import header  # noqa: E402

import iotbx.cif  # noqa: E402
import gemmi  # noqa: E402
from cctbx import adptbx, sgtbx  # noqa: E402
from pymatgen.core import Lattice, Structure  # noqa: E402
from pymatgen.io.cif import CifWriter  # noqa: E402
from cctbx.array_family import flex  # noqa: E402
from cctbx.eltbx import xray_scattering  # noqa: E402

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
TABLES = os.path.join(ROOT, "library", "scattering_tables")
FILES = [
    ("thpp", "/usr/lib/python3/dist-packages/smtbx/regression/test_data/thpp.cif"),
    ("cu3182sup1", "/usr/lib/python3/dist-packages/iotbx/regression/data/cu3182sup1.cif"),
]
CIF_DIR = os.path.join(ROOT, "library", "structure_factors", "tests", "data", "cif")
MAX_REFLECTIONS = 120
CU_COLUMN = 2  # Cr, Fe, Cu, Mo, Ag


def floats(text):
    return [float(v.rstrip("f")) for v in re.findall(r"-?[0-9.]+(?:e-?[0-9]+)?f", text)]


def xray_rows():
    rows = {}
    for m in re.finditer(r'\{"([^"]+)", (\d+), \{([^}]*)\}, \{([^}]*)\}, ([^}]*?)\},',
                         open(os.path.join(TABLES, "xray_ff_table_data.cpp")).read()):
        a, b, c = floats(m.group(3)), floats(m.group(4)), floats(m.group(5))
        rows.setdefault(m.group(1), (int(m.group(2)), a, b, c[0]))
    return rows


def anomalous_rows():
    rows = {}
    for m in re.finditer(r'\{"([a-z]+)", \{([^}]*)\}, \{([^}]*)\}\}',
                         open(os.path.join(TABLES, "anomalous_table_data.cpp")).read()):
        rows[m.group(1)] = (floats(m.group(2))[CU_COLUMN], floats(m.group(3))[CU_COLUMN])
    return rows


def fermi_rows():
    rows = {}
    for line in open(os.path.join(TABLES, "chem_table_data.cpp")):
        m = re.match(r'\s*\{"([A-Z]+)", "[^"]*", .*\}, (-?[0-9.e-]+)f, -?[0-9.e-]+f, -?[0-9.e-]+f\},', line)
        if m:
            rows[m.group(1)] = float(m.group(2))
    return rows


def pymatgen_structures():
    """name: pymatgen Structure of a standard structure type."""
    return {
        "srtio3": Structure.from_spacegroup("Pm-3m", Lattice.cubic(3.905), ["Sr", "Ti", "O"],
                                            [[0, 0, 0], [0.5, 0.5, 0.5], [0.5, 0.5, 0]]),
        "catio3": Structure.from_spacegroup("Pnma", Lattice.orthorhombic(5.4424, 7.6417, 5.3807),
                                            ["Ca", "Ti", "O", "O"],
                                            [[0.0065, 0.25, 0.9943], [0, 0, 0.5], [0.5711, 0.25, 0.0697],
                                             [0.2897, 0.0373, 0.7103]]),
        "rutile": Structure.from_spacegroup("P4_2/mnm", Lattice.tetragonal(4.5937, 2.9587), ["Ti", "O"],
                                            [[0, 0, 0], [0.3053, 0.3053, 0]]),
        "anatase": Structure.from_spacegroup("I4_1/amd", Lattice.tetragonal(3.7842, 9.5146), ["Ti", "O"],
                                             [[0, 0.75, 0.125], [0, 0.25, 0.0832]]),
        "wurtzite": Structure.from_spacegroup("P6_3mc", Lattice.hexagonal(3.2498, 5.2066), ["Zn", "O"],
                                              [[1 / 3, 2 / 3, 0], [1 / 3, 2 / 3, 0.3819]]),
        "fluorite": Structure.from_spacegroup("Fm-3m", Lattice.cubic(5.4626), ["Ca", "F"],
                                              [[0, 0, 0], [0.25, 0.25, 0.25]]),
        "corundum": Structure.from_spacegroup("R-3c", Lattice.hexagonal(4.7589, 12.991), ["Al", "O"],
                                              [[0, 0, 0.35216], [0.30624, 0, 0.25]]),
    }


def write_standard_cifs():
    """Writes the CIFs; returns (name, path) pairs."""
    os.makedirs(CIF_DIR, exist_ok=True)
    files = []
    for name, st in pymatgen_structures().items():
        p = os.path.join(CIF_DIR, "pmg_" + name + ".cif")
        CifWriter(st, symprec=0.01).write_file(p)
        files.append(("pmg_" + name, p))
    # gemmi: silicon with the origin at -43m (origin choice 1), and the
    # corundum of pymatgen's CIF written again.
    ss = gemmi.SmallStructure()
    ss.name = "si_origin1"
    ss.cell = gemmi.UnitCell(5.431, 5.431, 5.431, 90, 90, 90)
    ss.spacegroup_hm = "F d -3 m:1"
    site = gemmi.SmallStructure.Site()
    site.label, site.type_symbol, site.occ, site.u_iso = "Si1", "Si", 1.0, 0.005
    site.fract = gemmi.Fractional(0, 0, 0)
    ss.add_site(site)
    corundum = gemmi.make_small_structure_from_block(gemmi.cif.read(files[-1][1]).sole_block())
    corundum.spacegroup_hm = corundum.find_spacegroup().hm
    corundum.name = "corundum"
    for name, small in (("si_origin1", ss), ("corundum", corundum)):
        doc = gemmi.cif.Document()
        doc.add_copied_block(small.make_cif_block())
        p = os.path.join(CIF_DIR, "gemmi_" + name + ".cif")
        doc.write_file(p)
        files.append(("gemmi_" + name, p))
    return files


def randomise_u(xs, rng):
    """A random displacement tensor, averaged over its site symmetry, on
    every scatterer that has none of its own."""
    uc, table = xs.unit_cell(), xs.site_symmetry_table()
    for i, sc in enumerate(xs.scatterers()):
        if sc.flags.use_u_aniso():
            continue
        d = [rng.uniform(0.004, 0.02) for _ in range(3)]
        o = [rng.uniform(-0.002, 0.002) for _ in range(3)]
        u_star = adptbx.u_cart_as_u_star(uc, (d[0], d[1], d[2], o[0], o[1], o[2]))
        sc.u_star = table.get(i).average_u_star(u_star)
        sc.u_iso = 0.0
        sc.flags.set_use_u_iso(False)
        sc.flags.set_use_u_aniso(True)


def generators(sg):
    """A short list of operators that generates sg, greedily from its operators."""
    gens, built = [], sgtbx.space_group()
    for op in sg.all_ops():
        if not built.contains(op):
            gens.append(op)
            built.expand_smx(op)
    return gens


def f_calc(xs, miller_set, registry, anomalous):
    xs = xs.deep_copy_scatterers()
    if not anomalous:
        for sc in xs.scatterers():
            sc.fp = 0.0
            sc.fdp = 0.0
    xs.scattering_type_registry(custom_dict=registry)
    return miller_set.structure_factors_from_scatterers(xs, algorithm="direct").f_calc().data()


def main():
    xrows, arows, frows = xray_rows(), anomalous_rows(), fermi_rows()
    standard = "--standard" in sys.argv[1:]
    files = write_standard_cifs() if standard else FILES
    rng = random.Random(40)
    oracles = ["python3-cctbx", "python3-pymatgen", "python3-gemmi"] if standard else ["python3-cctbx"]
    print(header("tools/sfactors/make_list_sf_fixture.py", oracles))
    print("# structure name; cell; generators (or the group's symbol or Hall symbol); atoms: label scatt chem x y z occ biso aniso b11 b22 b33 b12 b13 b23;")
    print("# reflections: h k l, Sum|f| of the cell for X-rays, neutrons and electrons, X-ray A B, neutron A B, electron A B")
    for name, path in files:
        xs = list(iotbx.cif.reader(file_path=path).build_crystal_structures().values())[0]
        if standard:
            randomise_u(xs, rng)
        sg = xs.space_group()
        uc = xs.unit_cell()
        xreg, nreg, zreg = {}, {}, {}
        sites = []
        for sc in xs.scatterers():
            t = sc.scattering_type
            el = re.sub(r"[^A-Za-z]", "", t)
            z, a, b, c = xrows[t.lower()]
            xreg[t] = xray_scattering.gaussian(a, b, c)
            nreg[t] = xray_scattering.gaussian(frows[el.upper()])
            zreg[t] = xray_scattering.gaussian(float(z))
            sc.fp, sc.fdp = arows.get(el.lower(), (0.0, 0.0))
            occ = sc.occupancy * sc.multiplicity() / sg.order_z()
            if sc.flags.use_u_aniso():
                beta = adptbx.u_star_as_beta(sc.u_star)
                sites.append((sc.label, t, el, sc.site, occ, 0.0, 1, beta))
            else:
                sites.append((sc.label, t, el, sc.site, occ, adptbx.u_as_b(sc.u_iso), 0, (0.0,) * 6))
        full = xs.build_miller_set(anomalous_flag=True, d_min=0.9)
        step = max(1, full.size() // MAX_REFLECTIONS)
        sel = flex.size_t(range(0, full.size(), step))
        ms = full.select(sel)
        fx = f_calc(xs, ms, xreg, True)
        fn = f_calc(xs, ms, nreg, False)
        fxe = f_calc(xs, ms, xreg, False)
        fz = f_calc(xs, ms, zreg, False)
        p = uc.parameters()
        print("structure %s" % name)
        print("cell %.6f %.6f %.6f %.6f %.6f %.6f" % p)
        if standard:  # the symbol, or the Hall symbol when it has no change of basis
            hall = sg.type().hall_symbol()
            if "(" in hall:
                print("symbol %s" % xs.space_group_info().type().lookup_symbol().replace(" :", ":"))
            else:
                print("hall %s" % hall)
        else:
            print("generators %s" % " ".join(op.as_xyz() for op in generators(sg)))
        print("atoms %d" % len(sites))
        for label, t, el, x, occ, biso, aniso, beta in sites:
            print("%s %s %s %.12f %.12f %.12f %.12f %.9f %d %s" % (label, t, el, x[0], x[1], x[2], occ, biso, aniso,
                                                              " ".join("%.9e" % v for v in beta)))
        stol = ms.sin_theta_over_lambda_sq().data()
        print("reflections %d" % ms.size())
        for i, h in enumerate(ms.indices()):
            s2 = stol[i]
            tx = tn = te = 0.0
            for sc in xs.scatterers():
                n = sc.multiplicity() * sc.occupancy
                t = sc.scattering_type
                f0 = xreg[t].at_stol_sq(s2)
                tx += n * abs(complex(f0 + sc.fp, sc.fdp))
                tn += n * abs(nreg[t].at_stol_sq(s2))
                te += n * abs(0.023934 * (zreg[t].at_stol_sq(s2) - f0) / s2)
            fe = 0.023934 * (fz[i] - fxe[i]) / s2
            print("%d %d %d %.6f %.6f %.6f %.9e %.9e %.9e %.9e %.9e %.9e" % (
                h + (tx, tn, te, fx[i].real, fx[i].imag, fn[i].real, fn[i].imag, fe.real, fe.imag)))


main()
