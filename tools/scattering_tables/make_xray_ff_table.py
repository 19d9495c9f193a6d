#!/usr/bin/python3
"""Writes the X-ray form-factor coefficient rows of the scattering-table
module as C++ data, one row per line:

  library/scattering_tables/xray_ff_table_data.cpp

Each row is the key, Z, a1..a4, b1..b4 and c of
fx(s) = sum ai exp(-bi s^2) + c, s = sin(theta)/lambda.

Sources, recorded row by row in the generated file:
  "printed"  the library's own rows, written exactly as they stand in PRINTED
             below (h, h-1, he, cv, n, o-1, siv, ca+2, ti+3, fe+3, u+6, cf,
             o-2, ze, d).
  "it1992"   every other row: python3-cctbx eltbx.xray_scattering.it1992
             (the four-Gaussian coefficients of the International Tables),
             reordered from cctbx's a, b arrays into a1..a4, b1..b4, c; the
             values are cctbx's single-precision numbers in their shortest
             decimal form.
A key that no source gives is written with NaN coefficients and the source
"missing", so that the table's tests fail on it.

Run once from the repository root:
    /usr/bin/python3 tools/scattering_tables/make_xray_ff_table.py
"""
import math
import re

import numpy as np
from cctbx.eltbx import xray_scattering

OUT = "library/scattering_tables/xray_ff_table_data.cpp"

KEYS = """h h-1 he li li+1 be be+2 b c cv n o o-1 f f-1 ne na na+1 mg mg+2 al al+3 si siv si+4 p s cl
cl-1 ar k k+1 ca ca+2 sc sc+3 ti ti+2 ti+3 ti+4 v v+2 v+3 v+5 cr cr+2 cr+3 mn mn+2 mn+3 mn+4 fe fe+2
fe+3 co co+2 co+3 ni ni+2 ni+3 cu cu+1 cu+2 zn zn+2 ga ga+3 ge ge+4 as se br br-1 kr rb rb+1 sr sr+2
y y+3 zr zr+4 nb nb+3 nb+5 mo mo+3 mo+5 mo+6 tc ru ru+3 ru+4 rh rh+3 rh+4 pd pd+2 pd+4 ag ag+1 ag+2
cd cd+2 in in+3 sn sn+2 sn+4 sb sb+3 sb+5 te i i-1 xe cs cs+1 ba ba+2 la la+3 ce ce+3 ce+4 pr pr+3
pr+4 nd nd+3 pm pm+3 sm sm+3 eu eu+2 eu+3 gd gd+3 tb tb+3 dy dy+3 ho ho+3 er er+3 tm tm+3 yb yb+2
yb+3 lu lu+3 hf hf+4 ta ta+5 w w+6 re os os+4 ir ir+3 ir+4 pt pt+2 pt+4 au au+1 au+3 hg hg+1 hg+2 tl
tl+1 tl+3 pb pb+2 pb+4 bi bi+3 bi+5 po at rn fr ra ra+2 ac ac+3 th th+4 pa u u+3 u+4 u+6 np np+3
np+4 np+6 pu pu+3 pu+4 pu+6 am cm bk cf o-2 ze d""".split()

# key: Z, a1..a4, b1..b4, c
PRINTED = {
    "h": (1, "0.493002 0.322912 0.140191 0.04081 10.5109 26.1257 3.14236 57.7997 0.003038"),
    "h-1": (1, "0.897661 0.565616 0.415815 0.116973 53.1368 15.187 186.576 3.56709 0.002389"),
    "he": (2, "0.8734 0.6309 0.3112 0.178 9.1037 3.3568 22.9276 0.9821 0.0064"),
    "cv": (6, "2.26069 1.56165 1.05075 0.839259 22.6907 0.656665 9.75618 55.5949 0.286977"),
    "n": (7, "12.2126 3.1322 2.0125 1.1663 0.0057 9.8933 28.9975 0.5826 -11.529"),
    "o-1": (8, "4.1916 1.63969 1.52673 -20.307 12.8573 4.17236 47.0179 -0.01404 21.9412"),
    "siv": (14, "5.66269 3.07164 2.62446 1.3932 2.6652 38.6634 0.916946 93.5458 1.24707"),
    "ca+2": (20, "15.6348 7.9518 8.4372 0.8537 -0.0074 0.6089 10.3116 25.9905 -14.875"),
    "ti+3": (22, "17.7344 8.73816 5.25691 1.92134 0.22061 7.04716 -0.15762 15.9768 -14.652"),
    "fe+3": (26, "11.1764 7.3863 3.3948 0.0724 4.6147 0.3005 11.6729 38.5566 0.9707"),
    "u+6": (92, "34.8509 22.7584 14.0099 1.21457 0.507079 2.8903 13.1767 25.2017 13.1665"),
    "cf": (98, "36.9185 25.1995 18.3317 4.24391 0.437533 3.00775 12.4044 83.7881 13.2674"),
    "o-2": (8, "4.758 3.637 0 0 7.831 30.05 0 0 1.594"),
    "ze": (1, "0 0 0 0 0 0 0 0 0"),
    "d": (1, "0.493002 0.322912 0.140191 0.04081 10.5109 26.1257 3.14236 57.7997 0.003038"),
}

ELEMENTS = ("H He Li Be B C N O F Ne Na Mg Al Si P S Cl Ar K Ca Sc Ti V Cr Mn Fe Co Ni Cu Zn Ga Ge As "
            "Se Br Kr Rb Sr Y Zr Nb Mo Tc Ru Rh Pd Ag Cd In Sn Sb Te I Xe Cs Ba La Ce Pr Nd Pm Sm Eu Gd "
            "Tb Dy Ho Er Tm Yb Lu Hf Ta W Re Os Ir Pt Au Hg Tl Pb Bi Po At Rn Fr Ra Ac Th Pa U Np Pu Am "
            "Cm Bk Cf").split()


def cctbx_label(key):
    """The it1992 label of a key: "fe+3" -> "Fe3+", "cv" -> "Cval"."""
    if key == "cv":
        return "Cval"
    if key == "siv":
        return "Sival"
    m = re.fullmatch(r"([a-z]+)([+-])(\d)", key)
    if m:
        return m.group(1).capitalize() + m.group(3) + m.group(2)
    return key.capitalize()


def z_of(key):
    base = {"cv": "c", "siv": "si"}.get(key, re.match(r"[a-z]+", key).group(0))
    return ELEMENTS.index(base.capitalize()) + 1


def num(x):
    """Shortest decimal text of a single-precision value, as a C++ float literal."""
    t = x if isinstance(x, str) else np.format_float_positional(np.float32(x), unique=True, trim="-")
    if "." not in t and "e" not in t:
        t += ".0"
    return t + "f"


def main():
    assert len(KEYS) == 214 and len(set(KEYS)) == 214
    rows = []
    for key in KEYS:
        if key in PRINTED:
            z, text = PRINTED[key]
            vals = text.split()  # written exactly as printed
            source = "printed"
        else:
            z = z_of(key)
            label = cctbx_label(key)
            try:
                entry = xray_scattering.it1992(label, True)
                if entry.label() != label:
                    raise ValueError(entry.label())
                g = entry.fetch()
                vals = list(g.array_of_a()) + list(g.array_of_b()) + [g.c()]
                if len(vals) != 9:
                    raise ValueError(len(vals))
                source = "it1992 " + label
            except (RuntimeError, ValueError):
                vals = [math.nan] * 9
                source = "missing"
        rows.append((key, z, vals, source))

    with open(OUT, "w") as f:
        f.write("// Generated by tools/scattering_tables/make_xray_ff_table.py: do not edit.\n")
        f.write("// Rows of the X-ray form-factor table: key, Z, a1..a4, b1..b4, c. The\n")
        f.write("// comment after each row names its source: \"printed\" for the library's\n")
        f.write("// own rows, \"it1992 <label>\" for python3-cctbx eltbx.xray_scattering.it1992\n")
        f.write("// (International Tables four-Gaussian fits), \"missing\" where no source has it.\n")
        f.write('#include "vdl/scattering_tables/table_data.hpp"\n\n')
        f.write("#include <limits>\n\n")
        f.write("namespace vdl::scattering_tables {\n")
        f.write("namespace {\n")
        f.write("constexpr float NaN = std::numeric_limits<float>::quiet_NaN();\n")
        f.write("}  // namespace\n\n")
        f.write("const std::array<Xray_FF_Row, Xray_FF_Table_Rows> Xray_FF_Rows = {{\n")
        for key, z, vals, source in rows:
            v = ["NaN" if not isinstance(x, str) and math.isnan(x) else num(x) for x in vals]
            f.write('    {"%s", %d, {%s}, {%s}, %s},  // %s\n'
                    % (key, z, ", ".join(v[0:4]), ", ".join(v[4:8]), v[8], source))
        f.write("}};\n\n")
        f.write("}  // namespace vdl::scattering_tables\n")
    missing = [r[0] for r in rows if r[3] == "missing"]
    print("rows:", len(rows), "missing:", missing)


if __name__ == "__main__":
    main()
