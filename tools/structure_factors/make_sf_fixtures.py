#!/usr/bin/python3
"""Writes refinement/structure_factors/tests/data/sf_cctbx.txt: squared
structure factors of five small structures computed by python3-cctbx with
the suite's own scattering data, for the crystal structure-factor kernel.

The scattering data are read from the suite's generated tables, so cctbx
and the kernel scatter with the same numbers:
  neutron  coherent lengths of chem_table_data.cpp (10^-12 cm), as a
           constant cctbx gaussian;
  X-ray    the coefficients of xray_ff_table_data.cpp as a cctbx gaussian,
           with f' and f'' of anomalous_table_data.cpp in the Cu K-alpha
           column set on every scatterer (fp, fdp).
Occupancies: the control file's Occ is occupancy x multiplicity / general
multiplicity, so cctbx gets Occ x order_z / site multiplicity. Betas are
turned into u* with adptbx.beta_as_u_star, after averaging over the site
symmetry (the averaged betas are written to the fixture). Biso and betas
act together.

Acentric structures with f'' are compared on the Friedel mean
(|F(h)|^2 + |F(-h)|^2) / 2, which is what a powder pattern sees.

Fixture layout, one record a line:
  structure <name> <neutron|xray> <space-group symbol>|<a b c alpha beta gamma>
  atom <label> <species> x y z biso occ b11 b22 b33 b12 b13 b23
  refl h k l s2 F2
  end

Run once from the repository root:
    /usr/bin/python3 tools/structure_factors/make_sf_fixtures.py
"""
import re
import subprocess

from cctbx import adptbx, crystal, miller, xray
from cctbx.array_family import flex
from cctbx.eltbx import xray_scattering

OUT = "refinement/structure_factors/tests/data/sf_cctbx.txt"
TABLES = "library/scattering_tables/"
STOL_MAX = 0.7
CU_COLUMN = 2  # Cr, Fe, Cu, Mo, Ag

NUM = r"(-?[0-9.]+(?:e-?\d+)?)f"


def read_xray():
    rows = {}
    pat = re.compile(r'\{"([^"]+)", (\d+), \{' + ", ".join([NUM] * 4) + r"\}, \{" + ", ".join([NUM] * 4) + r"\}, " + NUM)
    for line in open(TABLES + "xray_ff_table_data.cpp"):
        m = pat.search(line)
        if m:
            v = [float(x) for x in m.groups()[2:]]
            rows[m.group(1)] = (int(m.group(2)), v[0:4], v[4:8], v[8])
    return rows


def read_anomalous():
    rows = []
    pat = re.compile(r'\{"([^"]+)", \{' + ", ".join([NUM] * 5) + r"\}, \{" + ", ".join([NUM] * 5) + r"\}\}")
    for line in open(TABLES + "anomalous_table_data.cpp"):
        m = pat.search(line)
        if m:
            v = [float(x) for x in m.groups()[1:]]
            rows.append((v[0:5], v[5:10]))
    return rows


def read_fermi():
    lengths = {}
    pat = re.compile(r'\{"([A-Z]+)", "[^"]*", \d+, (?:[^,]+, ){4}\{[^}]*\}, \{[^}]*\}, ' + NUM)
    for line in open(TABLES + "chem_table_data.cpp"):
        m = pat.search(line)
        if m:
            lengths[m.group(1)] = float(m.group(2))
    return lengths


XRAY = read_xray()
ANOM = read_anomalous()
FERMI = read_fermi()

# name, radiation, symbol, cell, atoms (label, species, x, y, z, biso, occ, betas)
Z6 = (0.0,) * 6
STRUCTURES = [
    ("pbso4_neutron", "neutron", "P n m a", (8.482, 5.398, 6.959, 90, 90, 90), [
        ("Pb", "PB", 0.188, 0.25, 0.167, 1.4, 0.5, Z6),
        ("S", "S", 0.063, 0.25, 0.684, 0.4, 0.5, Z6),
        ("O1", "O", 0.908, 0.25, 0.595, 1.9, 0.5, Z6),
        ("O2", "O", 0.194, 0.25, 0.543, 1.4, 0.5, Z6),
        ("O3", "O", 0.081, 0.027, 0.809, 1.2, 1.0, Z6)]),
    ("pbso4_xray", "xray", "P n m a", (8.482, 5.398, 6.959, 90, 90, 90), [
        ("Pb", "PB", 0.188, 0.25, 0.167, 1.4, 0.5, (0.004, 0.008, 0.005, 0.0, 0.0005, 0.0)),
        ("S", "S", 0.063, 0.25, 0.684, 0.4, 0.5, Z6),
        ("O1", "O", 0.908, 0.25, 0.595, 1.9, 0.5, Z6),
        ("O2", "O", 0.194, 0.25, 0.543, 1.4, 0.5, Z6),
        ("O3", "O", 0.081, 0.027, 0.809, 1.2, 1.0, (0.003, 0.006, 0.004, 0.0004, -0.0003, 0.0006))]),
    # Acentric, with f'' of Fe and Se.
    ("acentric_fdp", "xray", "P 21 21 21", (5.1, 6.3, 7.4, 90, 90, 90), [
        ("Fe1", "FE+3", 0.11, 0.23, 0.37, 0.6, 1.0, (0.004, 0.003, 0.002, 0.0005, 0.0002, -0.0004)),
        ("Se1", "SE", 0.41, 0.07, 0.83, 0.9, 1.0, Z6),
        ("O1", "O-1", 0.71, 0.52, 0.16, 1.1, 1.0, Z6)]),
    # Hexagonal, acentric, special positions with betas.
    ("hexagonal", "xray", "P 63 m c", (3.25, 3.25, 5.21, 90, 90, 120), [
        ("Zn", "ZN", 1.0 / 3, 2.0 / 3, 0.0, 0.3, 1.0 / 6, (0.01, 0.01, 0.004, 0.005, 0.0, 0.0)),
        ("O", "O", 1.0 / 3, 2.0 / 3, 0.382, 0.5, 1.0 / 6, (0.012, 0.012, 0.005, 0.006, 0.0, 0.0))]),
    # Centred (C), neutron, general positions with betas.
    ("centred", "neutron", "C 1 2/c 1", (9.7, 8.9, 5.25, 90, 105.8, 90), [
        ("Ca1", "CA", 0.0, 0.3, 0.25, 0.5, 0.5, Z6),
        ("Si1", "SI", 0.287, 0.093, 0.229, 0.3, 1.0, (0.002, 0.003, 0.006, 0.0003, 0.0008, -0.0002)),
        ("O1", "O", 0.116, 0.087, 0.142, 0.5, 1.0, (0.003, 0.004, 0.009, -0.0005, 0.001, 0.0007))]),
    # Origin choice 2, centred, with betas on the 32e oxygen.
    ("origin2", "xray", "F d -3 m", (8.08, 8.08, 8.08, 90, 90, 90), [
        ("Mg", "MG", 0.125, 0.125, 0.125, 0.4, 8.0 / 192, Z6),
        ("Al", "AL", 0.5, 0.5, 0.5, 0.3, 16.0 / 192, Z6),
        ("O", "O", 0.2625, 0.2625, 0.2625, 0.2, 32.0 / 192, (0.002, 0.002, 0.002, 0.0004, 0.0004, 0.0004))]),
]


def cctbx_symbol(symbol):
    return {"F d -3 m": "F d -3 m :2"}.get(symbol, symbol)


def scatterer_data(radiation, species):
    if radiation == "neutron":
        return xray_scattering.gaussian(FERMI[species[:2].upper().rstrip("+-0123456789")]), 0.0, 0.0
    z, a, b, c = XRAY[species.lower()]
    fp, fdp = ANOM[z - 1]
    return xray_scattering.gaussian(a, b, c), fp[CU_COLUMN], fdp[CU_COLUMN]


def main():
    version = subprocess.run(["dpkg-query", "-W", "-f=${Version}", "python3-cctbx"],
                             capture_output=True, text=True).stdout
    out = ["# tools/structure_factors/make_sf_fixtures.py, python3-cctbx %s" % version]
    for name, radiation, symbol, cell, atoms in STRUCTURES:
        cs = crystal.symmetry(unit_cell=cell, space_group_symbol=cctbx_symbol(symbol))
        order_z = cs.space_group().order_z()
        sps = cs.special_position_settings()
        scatterers = []
        registry = {}
        lines = []
        for label, species, x, y, z, biso, occ, betas in atoms:
            site_sym = sps.site_symmetry((x, y, z))
            mult = site_sym.multiplicity()
            u_star = site_sym.average_u_star(adptbx.beta_as_u_star(betas))
            betas = adptbx.u_star_as_beta(u_star)
            gauss, fp, fdp = scatterer_data(radiation, species)
            stype = "T" + label  # one type per atom, its own curve
            registry[stype] = gauss
            sc = xray.scatterer(label=label, site=(x, y, z), u=adptbx.b_as_u(biso),
                                occupancy=occ * order_z / mult, scattering_type=stype)
            sc.fp, sc.fdp = fp, fdp
            if any(abs(v) > 0 for v in betas):
                sc.flags.set_use_u_aniso(True)
                sc.u_star = u_star
            scatterers.append(sc)
            lines.append("atom %s %s %.9g %.9g %.9g %.9g %.9g %s" % (
                label, species, x, y, z, biso, occ, " ".join("%.9g" % v for v in betas)))
        xs = xray.structure(special_position_settings=sps)
        xs.add_scatterers(flex.xray_scatterer(scatterers))
        xs.scattering_type_registry(custom_dict=registry)
        ms = miller.build_set(cs, anomalous_flag=False, d_min=1.0 / (2.0 * STOL_MAX))
        # F(h) and F(-h) of every reflection of the set, by the direct sum.
        both = flex.miller_index(list(ms.indices()) + [tuple(-i for i in h) for h in ms.indices()])
        mb = miller.set(cs, both, anomalous_flag=True)
        fc = mb.structure_factors_from_scatterers(xs, algorithm="direct").f_calc().data()
        n = ms.size()
        f2 = [(abs(fc[i]) ** 2 + abs(fc[n + i]) ** 2) / 2.0 for i in range(n)]
        out.append("structure %s %s %s|%s" % (name, radiation, symbol, " ".join("%.9g" % v for v in cell)))
        out.extend(lines)
        for h, d, v in zip(ms.indices(), ms.d_spacings().data(), f2):
            out.append("refl %d %d %d %.10g %.10g" % (h + (1.0 / (4.0 * d * d), v)))
        out.append("end")
    with open(OUT, "w") as fh:
        fh.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
