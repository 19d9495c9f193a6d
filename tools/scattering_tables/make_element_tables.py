#!/usr/bin/python3
"""Writes the element and anomalous-dispersion tables of the scattering-table
module as C++ data, one row per line:

  library/scattering_tables/chem_table_data.cpp
  library/scattering_tables/anomalous_table_data.cpp

The rows listed in FIXED_CHEM and FIXED_ANOMALOUS are the library's own
values and are written exactly as they stand here. Every other row comes from
Debian's packages:

  element table
    names, atomic weights                python3-periodictable (mass)
    atomic volume, cm3/mol               python3-periodictable, mass/density,
                                         rounded to 0.1 (pymatgen's "Molar
                                         volume" where periodictable has no
                                         density)
    covalent radius                      python3-periodictable (covalent_radius)
                                         (pymatgen's element data carry none)
    van der Waals radius                 python3-pymatgen ("Van der waals radius")
    oxidation states, ionic radii        python3-pymatgen: the common oxidation
                                         states, then further states that have
                                         Shannon radii, up to five, ascending;
                                         the Shannon ionic radius at six-fold
                                         coordination (high spin where spin
                                         matters), else the nearest coordination
    coherent scattering length           python3-cctbx eltbx.neutron (V.F. Sears,
                                         Neutron News 3 (1992) 26, the source the
                                         structure CIF names; the real part, fm,
                                         written in 10^-12 cm to Sears' digits);
                                         python3-periodictable (neutron.b_c) for
                                         the elements cctbx does not list under
                                         their own symbol and for any value it
                                         repeats for several actinides
    incoherent, absorption cross-section python3-periodictable (neutron, barns)
  anomalous-dispersion table
    f', f'' at the K-alpha1 lines        python3-cctbx eltbx.sasaki where it has
                                         the element; python3-xraylib Fi/Fii
                                         (f'' sign turned to the positive
                                         convention) for the others, which the
                                         generated file names

The zeros that the library keeps on purpose (ZERO_* below) are applied after
the published values. Values are rounded to the digits the library carries.

Run once from the repository root:
    /usr/bin/python3 tools/scattering_tables/make_element_tables.py
"""
import json
import os
import sys
import warnings
from decimal import Decimal

warnings.filterwarnings("ignore")

import numpy  # noqa: E402
import periodictable as pt  # noqa: E402
import pymatgen.core  # noqa: E402
import xraylib  # noqa: E402
from cctbx.eltbx import neutron, sasaki  # noqa: E402

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from fixture_header import package_version  # noqa: E402

CHEM_OUT = "library/scattering_tables/chem_table_data.cpp"
ANOM_OUT = "library/scattering_tables/anomalous_table_data.cpp"

SYMBOLS = ("H HE LI BE B C N O F NE NA MG AL SI P S CL AR K CA SC TI V CR MN FE CO NI CU ZN GA GE AS SE "
           "BR KR RB SR Y ZR NB MO TC RU RH PD AG CD IN SN SB TE I XE CS BA LA CE PR ND PM SM EU GD TB "
           "DY HO ER TM YB LU HF TA W RE OS IR PT AU HG TL PB BI PO AT RN FR RA AC TH PA U NP PU AM CM "
           "BK CF ES FM MD NO LR KU HA").split()
assert len(SYMBOLS) == 105

# Columns: name, Z, weight, covalent, waals, volume, states, radii, b, incoherent, absorption.
FIXED_CHEM = {
    "H": ("Hydrogen", 1, 1.00797, 0.32, 1.33, 14.1, (-1, 1, 0, 0, 0), (2.08, 0, 0, 0, 0), -0.3739, 80.26, 0.3326),
    "B": ("Boron", 5, 10.81, 0.82, 1.93, 4.6, (3, 0, 0, 0, 0), (0.2, 0, 0, 0, 0), 0.53, 1.7, 767),
    "O": ("Oxygen", 8, 15.9994, 0.73, 1.5, 14, (-2, 6, 0, 0, 0), (1.4, 0.09, 0, 0, 0), 0.5803, 0, 0.00019),
    "MN": ("Manganese", 25, 54.938, 1.17, 2.45, 7.4, (2, 3, 4, 6, 7), (0.8, 0.72, 0.53, 0.46, 0.46), -0.373, 0.4,
           13.3),
    "FE": ("Iron", 26, 55.847, 1.17, 2.44, 7.1, (2, 3, 0, 0, 0), (0.76, 0.64, 0, 0, 0), 0.945, 0.4, 2.56),
    "GD": ("Gadolinium", 64, 157.25, 1.61, 2.89, 19.9, (3, 0, 0, 0, 0), (1.02, 0, 0, 0, 0), 0.65, 0, 49700),
    "KU": ("", 104, 261, 0, 0, 0, (4, 0, 0, 0, 0), (0, 0, 0, 0, 0), 0, 0, 0),
    "HA": ("", 105, 262, 0, 0, 0, (0, 0, 0, 0, 0), (0, 0, 0, 0, 0), 0, 0, 0),
}
EXTRA_CHEM = [
    ("BS", ("Boron-11",) + FIXED_CHEM["B"][1:8] + (0.665,) + FIXED_CHEM["B"][9:]),
    ("ZE", ("Zero-scatter", 1, 0, 0.82, 1.93, 4.6, (0, 0, 0, 0, 0), (0, 0, 0, 0, 0), 0, 0, 0)),
    ("D", ("Deuterium", 1, 2.00797) + FIXED_CHEM["H"][3:8] + (0.6671, 0, 0)),
]

ES_TO_HA = ["ES", "FM", "MD", "NO", "LR", "KU", "HA"]
ZERO_COVALENT = set("YB AT RN FR RA AC PA NP PU AM CM BK CF".split() + ES_TO_HA)
ZERO_WAALS = set(ES_TO_HA)
ZERO_VOLUME = set("TC PM AT RN FR AC PU CM BK CF".split() + ES_TO_HA)
ZERO_NEUTRON = set("PO AT RN FR AC BK CF".split() + ES_TO_HA)
ZERO_STATES = set("HE NE AR KR XE RN".split() + ES_TO_HA[:5] + ["HA"])

ANOM_SYMBOLS = [s.lower() for s in SYMBOLS[:97]] + ["ze"]
# Columns Cr, Fe, Cu, Mo, Ag: f' then f''.
FIXED_ANOMALOUS = {
    "h": ((0, 0, 0, 0, 0), (0, 0, 0, 0, 0)),
    "he": ((0, 0, 0, 0, 0), (0, 0, 0, 0, 0)),
    "li": ((0.002, 0.002, 0.001, 0, 0), (0.001, 0.001, 0, 0, 0)),
    "mn": ((-1.639, -3.367, -0.568, 0.295, 0.229), (0.65, 0.481, 2.808, 0.729, 0.468)),
    "fe": ((-1.339, -2.095, -1.179, 0.301, 0.244), (0.764, 0.566, 3.204, 0.845, 0.545)),
    "cu": ((-0.795, -1.129, -2.019, 0.263, 0.265), (1.196, 0.888, 0.589, 1.266, 0.826)),
    "ru": ((-0.27, -0.039, -0.105, -1.42, -5.524), (6.406, 4.854, 3.296, 0.836, 3.651)),
    "gd": ((-5.779, -7.565, -9.242, -0.564, -0.774), (5.773, 4.427, 11.946, 3.904, 2.595)),
    "bk": ((-14.827, -10.539, -6.498, -7.99, -7.485), (26.801, 21.942, 16.317, 4.908, 7.931)),
    "ze": ((0, 0, 0, 0, 0), (0, 0, 0, 0, 0)),
}
KA1 = [2.28988, 1.93631, 1.54059, 0.70932, 0.55942]  # Cr, Fe, Cu, Mo, Ag
HC_KEV_ANGSTROM = 12.398419843320026
XRAYLIB_ROWS = []


def pymatgen_data():
    path = os.path.join(os.path.dirname(pymatgen.core.__file__), "periodic_table.json")
    with open(path) as f:
        return json.load(f)


def number(x):
    try:
        return float(x)
    except (TypeError, ValueError):
        return 0.0


def shannon_radius(entry, state):
    table = entry.get("Shannon radii", {}).get(str(state))
    if not table:
        return 0.0
    order = ["VI", "V", "VII", "IV", "VIII", "IVSQ", "III", "IX", "II", "X", "XI", "XII", "XIV", "IIIPY", "IVPY",
             "VIPY"]
    for cn in order + sorted(table):
        if cn in table:
            spins = table[cn]
            spin = spins.get("High Spin") or spins.get("") or next(iter(spins.values()))
            r = number(spin.get("ionic_radius"))
            if r > 0:
                return r
    return 0.0


def states_and_radii(entry):
    common = [int(s) for s in entry.get("Common oxidation states", [])]
    with_radii = sorted(int(s) for s in entry.get("Shannon radii", {}) if shannon_radius(entry, int(s)) > 0)
    chosen = list(dict.fromkeys(common))[:5]
    for s in with_radii:
        if len(chosen) == 5:
            break
        if s not in chosen:
            chosen.append(s)
    chosen.sort()
    radii = [round(shannon_radius(entry, s), 3) for s in chosen]
    return tuple(chosen + [0] * (5 - len(chosen))), tuple(radii + [0.0] * (5 - len(radii)))


def sears_lengths():
    """Sears' coherent scattering lengths by label (D and ions included), in
    10^-12 cm: the real part of cctbx's single-precision value, read back to
    the shortest decimal that gives it (Sears' printed digits) and shifted by
    one place. A value that cctbx gives to several actinides is a stand-in for
    elements the source does not list and is left out."""
    lengths = {}
    for e in neutron.neutron_news_1992_table_iterator():
        fm = Decimal(repr(numpy.float32(e.bound_coh_scatt_length().real)))
        lengths[e.label()] = float(fm.scaleb(-1))
    actinides = [s.capitalize() for s in SYMBOLS[88:]]
    values = [lengths[s] for s in actinides if s in lengths]
    for s in actinides:
        if s in lengths and values.count(lengths[s]) > 1:
            del lengths[s]
    return lengths


SEARS = sears_lengths()


def sears_length(sym, default):
    """Sears' length of a row of the table, default where cctbx has none under
    the row's own symbol."""
    return SEARS.get(sym.capitalize(), default)


def published_row(sym, z, pmg):
    el = pt.elements[z]
    entry = pmg[el.symbol]
    name = el.name.capitalize()
    weight = round(number(el.mass), 5)
    if z >= 99:
        return (name, z, weight, 0, 0, 0, (0,) * 5, (0.0,) * 5, 0, 0, 0)
    cov = round(number(el.covalent_radius), 3)
    waals = round(number(entry.get("Van der waals radius")), 3)
    if el.density:
        vol = round(weight / el.density, 1)
    else:  # no density in periodictable: pymatgen's molar volume
        vol = round(number(str(entry.get("Molar volume", "0")).split()[0]), 1)
    states, radii = states_and_radii(entry)
    n = el.neutron
    b = sears_length(sym, round(number(n.b_c) / 10.0, 5) if n.b_c is not None else 0.0)
    inc = round(number(n.incoherent), 5) if n.incoherent is not None else 0.0
    ab = round(number(n.absorption), 5) if n.absorption is not None else 0.0
    if sym in ZERO_COVALENT:
        cov = 0
    if sym in ZERO_WAALS:
        waals = 0
    if sym in ZERO_VOLUME:
        vol = 0
    if sym in ZERO_NEUTRON:
        b = inc = ab = 0
    if sym in ZERO_STATES:
        states, radii = (0,) * 5, (0.0,) * 5
    return (name, z, weight, cov, waals, vol, states, radii, b, inc, ab)


def real(x):
    s = repr(float(x))
    if s.endswith(".0"):
        s = s[:-2]
    return s + "f" if ("." in s or "e" in s) else s + ".0f"


def chem_line(sym, row):
    name, z, weight, cov, waals, vol, states, radii, b, inc, ab = row
    st = ", ".join(str(int(s)) for s in states)
    ra = ", ".join(real(r) for r in radii)
    return (f'    {{"{sym}", "{name}", {z}, {real(weight)}, {real(cov)}, {real(waals)}, {real(vol)}, {{{st}}}, '
            f'{{{ra}}}, {real(b)}, {real(inc)}, {real(ab)}}},')


def rounded(x):
    """x to the library's three decimals; a negative value that rounds to zero
    is written as 0, not -0."""
    return round(x, 3) + 0.0


def anomalous_values(sym, z):
    if sym in FIXED_ANOMALOUS:
        return FIXED_ANOMALOUS[sym]
    t = None
    try:
        t = sasaki.table(sym.capitalize())
    except ValueError:
        pass
    # sasaki falls back to a one-letter element for some symbols (Po gives P).
    if t is not None and t.label() == sym.capitalize() and t.atomic_number() == z:
        return (tuple(rounded(t.at_angstrom(w).fp()) for w in KA1),
                tuple(rounded(t.at_angstrom(w).fdp()) for w in KA1))
    XRAYLIB_ROWS.append(sym)
    energies = [HC_KEV_ANGSTROM / w for w in KA1]
    return (tuple(rounded(xraylib.Fi(z, e)) for e in energies),
            tuple(rounded(-xraylib.Fii(z, e)) for e in energies))


HEADER = """// Generated by tools/scattering_tables/make_element_tables.py with {oracles}: do not edit.
// {what}
// Sources, column by column, are listed in the script; the rows that the
// library fixes ({fixed}) are its own values.
"""


def oracles(packages):
    return ", ".join(f"{p} {package_version(p)}" for p in packages)


def check_fixed_lengths():
    """The library's own coherent lengths are Sears' where cctbx lists the row."""
    for sym, row in list(FIXED_CHEM.items()) + EXTRA_CHEM:
        assert sears_length(sym, row[8]) == row[8], (sym, row[8], SEARS[sym.capitalize()])


def write_chem():
    check_fixed_lengths()
    pmg = pymatgen_data()
    lines = [HEADER.format(oracles=oracles(["python3-cctbx", "python3-periodictable", "python3-pymatgen"]),
                           what="Rows of the chemical-element table.",
                           fixed="H, B, O, MN, FE, GD, KU, HA, BS, ZE, D").rstrip("\n"),
             '#include "vdl/scattering_tables/table_data.hpp"', "",
             "namespace vdl::scattering_tables {", "",
             "// Symbol, name, Z, weight (g/mol), covalent and van der Waals radii (A),",
             "// atomic volume (cm3/mol), oxidation states, ionic radii (A), coherent",
             "// scattering length (10^-12 cm), incoherent and absorption cross-sections (barn).",
             "const std::array<Chem_Row, Chem_Table_Rows> Chem_Rows = {{"]
    for z, sym in enumerate(SYMBOLS, start=1):
        row = FIXED_CHEM.get(sym) or published_row(sym, z, pmg)
        assert len(row[0]) <= 12
        lines.append(chem_line(sym, row))
    for sym, row in EXTRA_CHEM:
        lines.append(chem_line(sym, row))
    lines += ["}};", "", "}  // namespace vdl::scattering_tables", ""]
    with open(CHEM_OUT, "w") as f:
        f.write("\n".join(lines))


def write_anomalous():
    lines = [HEADER.format(oracles=oracles(["python3-cctbx", "python3-xraylib"]),
                           what="Rows of the anomalous-dispersion table (f', f'' in electrons at Cr, Fe, Cu, Mo "
                                "and Ag K-alpha1).",
                           fixed="h, he, li, mn, fe, cu, ru, gd, bk, ze").rstrip("\n"),
             '#include "vdl/scattering_tables/table_data.hpp"', "",
             "namespace vdl::scattering_tables {", "",
             "const std::array<Anomalous_Row, Anomalous_Table_Rows> Anomalous_Rows = {{"]
    for z, sym in enumerate(ANOM_SYMBOLS, start=1):
        fp, fdp = anomalous_values(sym, z)
        lines.append(f'    {{"{sym}", {{{", ".join(real(x) for x in fp)}}}, {{{", ".join(real(x) for x in fdp)}}}}},')
    lines += ["}};", "", "// Rows from xraylib: " + ", ".join(XRAYLIB_ROWS) + "; the others from sasaki.", "",
              "}  // namespace vdl::scattering_tables", ""]
    with open(ANOM_OUT, "w") as f:
        f.write("\n".join(lines))


if __name__ == "__main__":
    write_chem()
    write_anomalous()
