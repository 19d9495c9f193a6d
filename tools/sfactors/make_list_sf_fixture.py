#!/usr/bin/python3
"""Structure factors of reflection lists by python3-cctbx's direct summation,
for the structure-factor module's list calculation.

The structures are Debian's python3-cctbx test files thpp.cif and
cu3182sup1.cif. Scattering uses the suite's own coefficients, read from the
library's generated tables: X-rays the four-Gaussian rows with f', f'' at
Cu Kalpha1; neutrons the suite's Fermi lengths as constant gaussians;
electrons 0.023934 (F_Z - F_X) / s^2 with F_Z from the constant gaussian Z.
Occupancies are written as the library stores them (cctbx occupancy x site
multiplicity / group order), displacements as Biso or as betas.

    /usr/bin/python3 tools/sfactors/make_list_sf_fixture.py > library/sfactors/tests/data/list_sf.txt
"""
import os
import re
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from fixture_header import header  # noqa: E402

import iotbx.cif  # noqa: E402
from cctbx import adptbx, sgtbx  # noqa: E402
from cctbx.array_family import flex  # noqa: E402
from cctbx.eltbx import xray_scattering  # noqa: E402

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
TABLES = os.path.join(ROOT, "library", "scattering_tables")
FILES = [
    ("thpp", "/usr/lib/python3/dist-packages/smtbx/regression/test_data/thpp.cif"),
    ("cu3182sup1", "/usr/lib/python3/dist-packages/iotbx/regression/data/cu3182sup1.cif"),
]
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


def generators(sg):
    """A short list of operators that generates sg, greedily from its operators."""
    gens, built = [], sgtbx.space_group()
    for op in sg.all_ops():
        if not any(op == g for g in built.all_ops()):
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
    print(header("tools/sfactors/make_list_sf_fixture.py", ["python3-cctbx"]))
    print("# structure name; cell; generators; atoms: label scatt chem x y z occ biso aniso b11 b22 b33 b12 b13 b23;")
    print("# reflections: h k l, Sum|f| of the cell for X-rays, neutrons and electrons, X-ray A B, neutron A B, electron A B")
    for name, path in FILES:
        xs = list(iotbx.cif.reader(file_path=path).build_crystal_structures().values())[0]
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
