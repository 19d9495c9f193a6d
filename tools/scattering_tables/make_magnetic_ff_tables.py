#!/usr/bin/python3
"""Writes the four magnetic form-factor tables of the scattering-table module
(<j0>, <j2>, <j4>, <j6>; 119, 97, 97 and 39 rows) as C++ data, one row per
line:

  library/scattering_tables/magnetic_ff_table_data.cpp

Each row is the key (upper case, at most 4 characters) and the seven
coefficients A, a, B, b, C, c, D of
  <j0>(s) = A exp(-a s^2) + B exp(-b s^2) + C exp(-c s^2) + D, s = sin(theta)/lambda
(the <j2>, <j4>, <j6> rows have the same form).

Sources, recorded row by row in the generated file:
  "printed"  the library's own rows, written exactly as they stand in PRINTED
             below;
  "periodictable <ion> <jn>"  every other row: the <jn> coefficients of the
             ion in python3-periodictable (ion.magnetic_ff[charge].j0, j2,
             j4, j6; the element's own magnetic_ff[0] for charge 0), rounded to the decimals of the International Tables
             listing they transcribe (four in the <j0> rows; four for A, B,
             C, D and three for a, b, c in the others).
A key that no source gives is written with NaN coefficients and the source
"missing", so that the table's tests fail on it.

Run once from the repository root:
    /usr/bin/python3 tools/scattering_tables/make_magnetic_ff_tables.py
"""
import re

import periodictable

OUT = "library/scattering_tables/magnetic_ff_table_data.cpp"

J0_KEYS = """MSC0 MSC1 MSC2 MTI0 MTI1 MTI2 MTI3 MV0 MV1 MV2 MV3 MV4 MCR0 MCR1 MCR2 MCR3 MCR4 MMN0 MMN1 MMN2
MMN3 MMN4 MMN5 MFE0 MFE1 MFE2 MFE3 MFE4 MCO0 MCO1 MCO2 MCO3 MCO4 MNI0 MNI1 MNI2 MNI3 MNI4 MCU0 MCU1
MCU2 MCU3 MCU4 MY0 MZR0 MZR1 MNB0 MNB1 MMO0 MMO1 MTC0 MTC1 MRU0 MRU1 MRH0 MRH1 MPD0 MPD1 MCE2 MND2
MND3 MSM2 MSM3 MEU2 MEU3 MGD2 MGD3 MTB2 MTB3 MDY2 MDY3 MHO2 MHO3 MER2 MER3 MTM2 MTM3 MYB2 MYB3 MU3
MU4 MU5 MNP3 MNP4 MNP5 MNP6 MPU3 MPU4 MPU5 MPU6 MAM2 MAM3 MAM4 MAM5 MAM6 MAM7 MPR3 MO1 MXX1 MXX2
JCE2 JCE3 JPR3 JND2 JND3 JGD3 JTB2 JTB3 JDY2 JDY3 JHO2 JHO2 JHO3 JER2 JER3 JTM2 JTM3 JYB3 JO1""".split()
J2_KEYS = [k[1:] for k in J0_KEYS[:97]]
J6_KEYS = [k[1:] for k in J0_KEYS[58:97]]

# (table, key): "A a B b C c D", as this library prints them. Rows whose key
# repeats (JHO2) are listed by row number instead.
PRINTED = {
    ("j0", "MSC0"): "0.2512 90.0296 0.3290 39.4021 0.4235 14.3222 -0.0043",
    ("j0", "MCR2"): "1.2024 -0.0055 0.4158 20.5475 0.6032 6.9560 -1.2218",
    ("j0", "MMN2"): "0.4220 17.6840 0.5948 6.0050 0.0043 -0.6090 -0.0219",
    ("j0", "MFE3"): "0.3972 13.2442 0.6295 4.9034 -0.0314 0.3496 0.0044",
    ("j2", "SC0"): "10.8172 54.327 4.7353 14.847 0.6071 4.218 0.0011",
    ("j2", "FE3"): "1.3602 11.998 1.5188 5.003 0.4705 1.991 0.0038",
    ("j2", "NI3"): "1.1612 7.700 1.0027 3.263 0.2719 1.378 0.0025",
    ("j2", "NI4"): "1.1612 7.700 1.0027 3.263 0.2719 1.378 0.0025",
    ("j4", "SC0"): "1.3420 10.200 0.3837 3.079 0.0468 0.118 -0.0328",
    ("j4", "FE3"): "-0.5507 11.493 0.2153 4.906 0.3468 1.523 0.0095",
    ("j6", "CE2"): "-0.1212 7.994 -0.0639 4.024 0.1519 1.096 0.0078",
    ("j6", "TM3"): "-0.0727 4.073 0.0243 0.689 3.9459 0.002 -3.9076",
    ("j0", "MMN5"): "0.7405 5.07409 0.29237 11.66547 -1.78834 0.00593 1.75568",
    ("j0", "MPR3"): "0.0504 24.9989 0.2572 12.0377 0.7142 5.0039 -0.0219",
    ("j0", "MO1"): "0.115285 85.1973 0.556229 25.2522 0.332476 6.36207 -0.00460676",
    ("j0", "MXX1"): "0 0 0 0 0 0 0",
    ("j0", "MXX2"): "0 0 0 0 0 0 0",
    ("j0", "JCE2"): "0.031972 8.926222 0.265792 7.67851 0.682151 2.329783 0.020578",
    ("j0", "JCE3"): "0.051183 6.115375 0.277738 7.952485 0.654079 2.287 0.016355",
    ("j0", "JPR3"): "0.023288 0.582954 0.349391 5.601756 0.615363 1.932779 0.011454",
    ("j0", "JND2"): "0.089354 2.282004 0.206157 1.708607 0.669916 2.297662 0.04839",
    ("j0", "JND3"): "0.073287 4.412361 0.371485 4.019648 0.539459 1.557985 0.017335",
    ("j0", "JGD3"): "0.060537 10.775218 0.271475 13.097898 0.665241 3.162837 0.001566",
    ("j0", "JTB2"): "0.049801 18.734161 0.277437 10.084129 0.661194 2.745624 0.010774",
    ("j0", "JTB3"): "0.049792 15.112189 0.270644 9.158312 0.679388 2.88026 -0.000131",
    ("j0", "JDY2"): "0.175586 5.938148 0.228867 11.464046 0.583298 2.167554 0.011186",
    ("j0", "JDY3"): "0.146536 12.639305 0.375822 5.511785 0.515731 2.090789 0.093576",
    ("j0", "JHO2"): "0.023234 0.70324 0.270745 9.993475 0.677581 2.521403 0.027101",
    ("j0", "JHO3"): "0.043204 0.910121 0.279392 8.683387 0.668537 2.417518 0.008207",
    ("j0", "JER2"): "0.037734 6.081446 0.256447 9.598846 0.679204 2.139296 0.025543",
    ("j0", "JER3"): "0.038871 5.311772 0.259781 8.173226 0.678414 2.082836 0.022169",
    ("j0", "JTM2"): "0.03767 4.455198 0.254184 9.151058 0.677308 2.021746 0.029718",
    ("j0", "JTM3"): "0.028279 2.291633 0.265583 7.7767 0.67572 2.018924 0.029883",
    ("j0", "JYB3"): "0.09238 2.046342 0.258408 7.471918 0.609716 1.913869 0.038824",
    ("j0", "JO1"): "0.115285 85.1973 0.556229 25.2522 0.332476 6.36207 -0.00460676",
    ("j2", "MN5"): "-0.11904 6.59893 -0.23941 10.73086 0.35048 1.49116 0.00776",
    ("j2", "PR3"): "0.8734 18.9876 1.5594 6.0872 0.8142 2.415 0.0111",
    ("j4", "MN5"): "0.19236 0.32487 1.67062 6.65663 -1.82036 6.19424 -0.04334",
    ("j4", "PR3"): "-0.397 10.9919 0.0818 5.9897 0.3656 1.5021 0.011",
    ("j6", "PR3"): "-0.0224 7.9931 -0.1202 3.9406 0.1299 0.8938 0.0051",
}


def ion_of(key):
    """Element symbol and charge of a key without its leading M: "FE3" -> ("Fe", 3)."""
    m = re.fullmatch(r"([A-Z]+)(\d)", key)
    return m.group(1).capitalize(), int(m.group(2))


def text(v, decimals):
    s = "%.*f" % (decimals, v)
    return "0" if float(s) == 0 else s


def from_periodictable(table, key):
    symbol, charge = ion_of(key)
    el = getattr(periodictable, symbol)
    ff = el.magnetic_ff[0] if charge == 0 else el.ion[charge].magnetic_ff[charge]
    coeffs = getattr(ff, table)
    if coeffs is None or len(coeffs) != 7:
        raise ValueError(key)
    if table == "j0":
        return [text(x, 4) for x in coeffs]
    return [text(x, 3 if i in (1, 3, 5) else 4) for i, x in enumerate(coeffs)]


def rows_of(table, keys, strip):
    rows = []
    for key in keys:
        if (table, key) in PRINTED:
            rows.append((key, PRINTED[(table, key)].split(), "printed"))
            continue
        ion = key[1:] if strip else key
        try:
            rows.append((key, from_periodictable(table, ion), "periodictable %s %s" % (ion, table)))
        except (AttributeError, KeyError, ValueError, TypeError):
            rows.append((key, ["NaN"] * 7, "missing"))
    return rows


def literal(t):
    if t == "NaN":
        return t
    if "." not in t:
        t += ".0"
    return t + "f"


# The printed rows that transcribe the International Tables listing: each
# must equal periodictable's coefficients at the listing's decimals.
FROM_LISTING = [("j0", "MSC0"), ("j0", "MCR2"), ("j0", "MMN2"), ("j0", "MFE3"), ("j2", "SC0"), ("j2", "FE3"),
                ("j2", "NI3"), ("j4", "SC0"), ("j4", "FE3"), ("j6", "CE2"), ("j6", "TM3")]


def main():
    for table, key in FROM_LISTING:
        ion = key[1:] if table == "j0" else key
        got = [float(x) for x in from_periodictable(table, ion)]
        assert got == [float(x) for x in PRINTED[(table, key)].split()], (table, key, got)
    assert len(J0_KEYS) == 119 and len(J2_KEYS) == 97 and len(J6_KEYS) == 39
    tables = [("J0", rows_of("j0", J0_KEYS, True)), ("J2", rows_of("j2", J2_KEYS, False)),
              ("J4", rows_of("j4", J2_KEYS, False)), ("J6", rows_of("j6", J6_KEYS, False))]
    with open(OUT, "w") as f:
        f.write("// Generated by tools/scattering_tables/make_magnetic_ff_tables.py: do not edit.\n")
        f.write("// Rows of the magnetic form-factor tables: key, A, a, B, b, C, c, D. The\n")
        f.write("// comment after each row names its source: \"printed\" for the library's\n")
        f.write("// own rows, \"periodictable <ion> <jn>\" for the coefficients of\n")
        f.write("// python3-periodictable's magnetic_ff (International Tables), \"missing\"\n")
        f.write("// where no source has it.\n")
        f.write('#include "vdl/scattering_tables/table_data.hpp"\n\n')
        f.write("#include <limits>\n\n")
        f.write("namespace vdl::scattering_tables {\n")
        f.write("namespace {\n")
        f.write("constexpr float NaN = std::numeric_limits<float>::quiet_NaN();\n")
        f.write("}  // namespace\n")
        for name, rows in tables:
            f.write("\nconst std::array<Magnetic_FF_Row, %d> Magnetic_FF_%s_Rows = {{\n" % (len(rows), name))
            for key, vals, source in rows:
                f.write('    {"%s", {%s}},  // %s\n' % (key, ", ".join(literal(v) for v in vals), source))
            f.write("}};\n")
        f.write("\n}  // namespace vdl::scattering_tables\n")
    missing = [(n, r[0]) for n, rows in tables for r in rows if r[2] == "missing"]
    print("missing:", missing)


if __name__ == "__main__":
    main()
