#!/usr/bin/python3
"""Writes the built-in tables of the bond-valence module as C++ data:

  library/bond_valence/tables_data.cpp

  BV_Ion_Table    183 ions: charge, nominal oxidation, mass, principal
                  quantum number, group, block, radius and softness.
  BVS_Par_Table   246 cations: d0, B0 and reference per anion.
  BVEL_Par_Table  168 cations: soft R0, b, coordination, cut-off and
                  reference per anion.
  BVEL_Cation_Table 132 cations with the Morse parameters of their pair
                  with O-2.

Sources, named row by row (pair by pair for the parameter tables) in the
generated file:
  "printed"   values the library's documentation prints, written as they
              stand in the PRINTED_* tables below;
  "unitary"   ../shared/data/bond-valence/database_unitary.txt (Chen & Adams,
              IUCrJ 4 (2017) 614), for the ion rows not printed; the
              documented rules then fix Z, principal quantum number, group
              and block (Li+1 and B+3 keep principal number 1; Ar-0, Kr-0
              and Du-1 have no radius);
  "binary"    ../shared/data/bond-valence/database_binary.txt, same source,
              for the soft pairs not printed (reference 34);
  "bvparm2011" ../shared/data/bond-valence/bvparm2011sel.cif, I. D. Brown's
              accumulated table of bond-valence parameters (2011-06-01) with
              one line selected per pair (the others stand in comment
              lines): a BVS pair takes d0, B0 and the reference of its
              selected line; a pair whose B0 alone is printed takes the
              line of the table that gives that B0 ("bvparm2011, B0
              printed");
  "rc1991"    the bond-valence parameter d0 = ri + rj - ri rj (sqrt ci -
              sqrt cj)^2 / (ci ri + cj rj) of O'Keeffe & Brese's element
              parameters r, c, as python3-pymatgen ships them
              (pymatgen/analysis/bvparam_1991.yaml), with B0 0.37 and
              reference 2 ("(extrapolated)"), for a cation-anion pair that
              neither the printed rows nor the accumulated table give;
  "missing"   a row that no source gives: it keeps its symbol and no pair,
              so that the table's checks report it.

BV_References: row 0 "Unknown"; rows 1 to 32 the first 32 references (a to
ag) of the accumulated table, rows 36 on its later ones (ah to bh), in its
order; rows 33 to 35 the soft parameters' sources. Rows 1 and 2 and the
soft rows keep the library's own texts.

Run once from the repository root (QS_SHARED names the shared directory
when it is not beside the repository):
    /usr/bin/python3 tools/bond_valence/make_bv_tables.py
"""
import math
import os
import re
import sys

import numpy as np
import yaml

sys.path.insert(0, os.path.join(os.path.dirname(__file__), ".."))
from fixture_header import package_version  # noqa: E402

OUT = "library/bond_valence/tables_data.cpp"
SHARED = os.environ.get("QS_SHARED", os.path.join(os.path.dirname(os.path.abspath(__file__)), "../../../shared"))
DATA = os.path.join(SHARED, "data/bond-valence")
YAML = "/usr/lib/python3/dist-packages/pymatgen/analysis/bvparam_1991.yaml"
ACCUMULATED = "bvparm2011sel.cif"

# The rows of BV_References that hold the first references of the accumulated
# table (a to ag); rows 33 to 35 are the soft parameters' sources, and the
# table's later references follow them from row 36 on.
FIRST_TABLE_REFERENCES = 32
SOFT_REFERENCE_ROWS = 3
# The library's own texts of rows 1 and 2 and of the soft rows.
LIBRARY_REFERENCES = {
    1: "I.D. Brown and D. Altermatt, Acta Cryst. B41 (1985) 244-247 (empirical)",
    2: "N.E. Brese and M. O'Keeffe, Acta Cryst. B47 (1991) 192-197 (extrapolated)",
    33: "Source 33 of the soft parameters, citation not held",
    34: "H. Chen and S. Adams, IUCrJ 4 (2017) 614-625 (softBVS)",
    35: "Source 35 of the soft parameters, citation not held",
}
# The reference of the pairs d0 of the element parameters r, c gives.
RC1991_REFERENCE = 2

ION_KEYS = """H+1 HX+1 D+1 LI+1 BE+2 B+3 C+4 C+2 N+5 N+3 N-3 O-2 OX-2 O+6 F-1 NA+1 MG+2 AL+3 SI+4 P+5 P+3 S-2
S+6 S+4 CL+7 CL+5 CL+3 CL-1 AR-0 K+1 CA+2 SC+3 TI+4 TI+3 TI+2 V+5 V+4 V+3 V+2 CR+6 CR+4 CR+3 CR+2 CR+5
MN+7 MN+6 MN+5 MN+4 MN+3 MN+2 FE+3 FE+2 FE+4 CO+3 CO+4 CO+2 CO+1 NI+2 NI+4 NI+3 CU+2 CU+3 CU+1 ZN+2
GA+3 GA+1 GE+4 GE+2 AS+5 AS+3 SE+6 SE+4 SE-2 BR+7 BR+5 BR-1 KR-0 RB+1 SR+2 Y+3 ZR+4 ZR+3 ZR+2 NB+5 NB+4
NB+3 NB+2 MO+6 MO+5 MO+4 MO+3 MO+2 TC+7 TC+4 RU+6 RU+5 RU+4 RU+3 RH+4 RH+3 PD+2 PD+4 AG+1 AG+3 AG+2
CD+2 IN+3 IN+1 SN+4 SN+2 SB+5 SB+3 TE+6 TE+4 TE+2 TE-2 I+7 I+5 I-1 XE+6 XE+4 XE+2 CS+1 BA+2 LA+3 CE+4
CE+3 PR+3 ND+3 SM+3 EU+3 EU+2 GD+3 TB+3 TB+4 DY+3 HO+3 ER+3 TM+3 YB+3 YB+2 LU+3 HF+4 TA+5 TA+4 TA+3
TA+2 W+6 W+5 W+4 W+3 W+2 RE+7 RE+6 RE+5 RE+4 RE+3 OS+8 OS+7 OS+6 OS+5 OS+4 IR+5 IR+4 IR+3 PT+2 PT+5
PT+4 PT+3 AU+3 AU+1 HG+2 HG+1 TL+3 TL+1 PB+4 PB+2 BI+5 BI+3 TH+4 U+6 NH+1 DU-1""".split()

# symb: Z, charge, nominal oxidation, mass, principal N, group, block, radius, softness
PRINTED_IONS = {
    "H+1": (1, 1, 1, "1.0079", 1, 1, 0, "0.37", "0"),
    "HX+1": (1, 1, 1, "1.008", 1, 1, 0, "0.37", "0"),
    "D+1": (1, 1, 1, "2.0141", 1, 1, 0, "0.37", "0"),
    "LI+1": (3, 1, 1, "6.941", 1, 1, 1, "1.31", "0.02847"),
    "O-2": (8, -2, -2, "15.9994", 2, 6, 1, "1.33", "0.14752"),
    "OX-2": (8, -2, -2, "15.9994", 2, 6, 1, "1.33", "0.14752"),
    "AR-0": (18, 0, 0, "39.948", 3, 8, 1, "0", "0.99999"),
    "FE+3": (26, 3, 3, "55.845", 4, 8, 2, "1.26", "0.08271"),
    "LA+3": (57, 3, 3, "138.906", 6, 0, 3, "1.81", "0.065"),
    "LU+3": (71, 3, 3, "174.967", 6, 3, 2, "1.61", "0.0822"),
    "TH+4": (90, 4, 4, "232.04", 7, 0, 3, "1.66", "0.069"),
    "NH+1": (-1, 1, 1, "18.04", 4, 1, 0, "2.1", "0.06993"),
    "DU-1": (-1, -1, -1, "1.0079", 1, 1, 0, "0", "0"),
}

ANIONS = ["O-2", "F-1", "CL-1", "BR-1", "I-1", "S-2", "SE-2", "TE-2", "N-3", "P-3", "AS-3", "H-1", "O-1", "SE-1"]

BVS_KEYS = """AC+3 AG+1 AG+2 AG+3 AG+9 AL+3 AM+3 AM+4 AM+5 AM+6 AS+2 AS+3 AS+5 AU+1 AU+3 AU+5 AU+9 B+3 BA+2 BE+2
BI+2 BI+3 BI+5 BI+9 BK+3 BK+4 BR+3 BR+5 BR+7 C+2 C+4 C+9 CA+2 CD+2 CE+3 CE+4 CE+9 CF+3 CF+4 CL+3 CL+5 CL+7
CM+3 CM+4 CO+1 CO+2 CO+3 CO+4 CO+9 CR+2 CR+3 CR+4 CR+5 CR+6 CR+9 CS+1 CU+1 CU+2 CU+3 DY+2 DY+3 DY+9 ER+2
ER+3 ER+9 ES+3 EU+2 EU+3 EU+9 FE+2 FE+3 FE+4 FE+6 FE+9 GA+1 GA+3 GA+9 GD+2 GD+3 GD+9 GE+4 GE+9 H+1 HF+3
HF+4 HF+9 HG+1 HG+2 HG+9 HO+3 HO+9 I+1 I+3 I+5 I+7 IN+1 IN+3 IN+9 IR+4 IR+5 IR+9 K+1 KR+2 LA+3 LI+1 LU+3
MG+2 MN+2 MN+3 MN+4 MN+6 MN+7 MN+9 MO+3 MO+4 MO+5 MO+6 MO+9 N+3 N+5 NA+1 NB+3 NB+4 NB+5 NB+9 ND+2 ND+3
NH+1 NI+2 NI+3 NI+4 NI+9 NP+3 NP+4 NP+5 NP+6 NP+7 O+2 OS+4 OS+5 OS+6 OS+8 P+3 P+4 P+5 P+9 PA+4 PA+5 PB+2
PB+4 PB+9 PD+2 PD+4 PD+9 PM+3 PO+4 PR+3 PT+2 PT+3 PT+4 PT+9 PU+3 PU+4 PU+5 PU+6 PU+7 RB+1 RE+1 RE+3 RE+4
RE+5 RE+6 RE+7 RE+9 RH+3 RH+4 RH+5 RH+9 RU+2 RU+3 RU+4 RU+5 RU+6 RU+7 RU+9 S+2 S+4 S+6 S+9 SB+3 SB+5 SB+9
SC+3 SE+2 SE+4 SE+6 SE+9 SI+4 SM+3 SN+2 SN+3 SN+4 SN+9 SR+2 TA+4 TA+5 TA+9 TB+3 TC+4 TC+7 TE+4 TE+6 TE+9
TH+4 TI+2 TI+3 TI+4 TI+9 TL+1 TL+3 TL+9 TM+3 U+2 U+3 U+4 U+5 U+6 U+9 V+1 V+2 V+3 V+4 V+5 V+9 W+5 W+6 W+9
XE+2 XE+4 XE+6 XE+8 Y+3 YB+3 ZN+2 ZR+2 ZR+4""".split()

# Rows printed whole: {symb: {anion: (d0, b0, ref)}}; their other pairs have no parameters.
PRINTED_BVS_ROWS = {
    "AC+3": {"O-2": ("2.24", "0.37", 2), "F-1": ("2.13", "0.37", 2), "CL-1": ("2.63", "0.37", 2), "BR-1": ("2.75", "0.40", 16)},
    "AG+1": {"O-2": ("1.842", "0.37", 1), "F-1": ("1.80", "0.37", 2), "CL-1": ("2.09", "0.37", 2), "S-2": ("2.119", "0.37", 1)},
    "CF+3": {"O-2": ("2.07", "0.37", 2), "F-1": ("1.95", "0.37", 2), "CL-1": ("2.45", "0.37", 2), "BR-1": ("2.55", "0.40", 16)},
    "CS+1": {"O-2": ("2.417", "0.37", 1), "F-1": ("2.33", "0.37", 2), "CL-1": ("2.791", "0.37", 1), "BR-1": ("2.95", "0.37", 2),
             "I-1": ("3.18", "0.37", 2), "S-2": ("2.89", "0.37", 2), "SE-2": ("2.98", "0.37", 2), "TE-2": ("3.16", "0.37", 2),
             "N-3": ("2.83", "0.37", 5), "P-3": ("2.93", "0.37", 2), "AS-3": ("3.04", "0.37", 2), "H-1": ("2.44", "0.37", 2)},
    "GA+1": {"SE-1": ("2.55", "0.37", 5)},
    "H+1": {"O-2": ("0.569", "0.94", 5), "F-1": ("0.70779", "0.558", 34)},
    "U+2": {"O-1": ("2.08", "0.37", 5)},
    "U+6": {"O-2": ("2.051", "0.519", 18), "F-1": ("1.98", "0.40", 16), "CL-1": ("2.42", "0.40", 16), "N-3": ("1.93", "0.35", 5)},
    "ZR+4": {"O-2": ("1.928", "0.37", 1), "F-1": ("1.846", "0.37", 1), "CL-1": ("2.33", "0.37", 2), "BR-1": ("2.48", "0.37", 2),
             "I-1": ("2.69", "0.37", 2), "S-2": ("2.41", "0.37", 2), "SE-2": ("2.53", "0.37", 2), "TE-2": ("2.67", "0.37", 2),
             "N-3": ("2.11", "0.37", 2), "P-3": ("2.52", "0.37", 2), "AS-3": ("2.57", "0.37", 2), "H-1": ("1.79", "0.37", 2)},
}
# Single pairs printed in rows that are not printed whole: (symb, anion): (d0 or None, b0, ref or None).
PRINTED_BVS_PAIRS = {
    ("FE+3", "O-2"): ("1.759", "0.37", 1),
    ("FE+9", "O-2"): ("1.74", "0.38", 15),
    ("MN+9", "SE-1"): ("2.32", "0.37", 2),
    ("PR+3", "SE-1"): ("2.72", "0.37", 2),
    ("RH+9", "SE-1"): ("2.33", "0.37", 2),
    ("CR+9", "O-2"): (None, "0.34", None),
    ("V+9", "O-2"): (None, "0.34", None),
    ("MO+9", "O-2"): (None, "0.30", None),
    ("CO+9", "O-2"): (None, "0.42", None),
    ("PB+2", "O-2"): (None, "0.49", None),
}

BVEL_KEYS = """AG+1 AG+2 AG+3 AL+3 AS+3 AS+5 AU+1 AU+3 B+3 BA+2 BE+2 BI+3 BI+5 BR+7 C+2 C+4 CA+2 CD+2 CE+3 CE+4
CL+3 CL+5 CL+7 CO+1 CO+2 CO+3 CO+4 CR+2 CR+3 CR+4 CR+5 CR+6 CS+1 CU+1 CU+2 CU+3 D+1 DY+3 ER+3 EU+2 EU+3
FE+2 FE+3 FE+4 GA+1 GA+3 GD+3 GE+2 GE+4 H+1 HF+4 HG+1 HG+2 HO+3 HX+1 I+5 I+7 IN+1 IN+3 IR+3 IR+4 IR+5 K+1
LA+3 LI+1 LU+3 MG+2 MN+2 MN+3 MN+4 MN+5 MN+6 MN+7 MO+2 MO+3 MO+4 MO+5 MO+6 N+3 N+5 NA+1 NB+2 NB+3 NB+4
NB+5 ND+3 NH+1 NI+2 NI+3 NI+4 OS+4 OS+5 OS+6 OS+7 OS+8 P+3 P+5 PB+2 PB+4 PD+2 PD+4 PR+3 PT+2 PT+3 PT+4
PT+5 RB+1 RE+3 RE+4 RE+5 RE+6 RE+7 RH+3 RH+4 RU+3 RU+4 RU+5 RU+6 S+4 S+6 SB+3 SB+5 SC+3 SE+4 SE+6 SI+4
SM+3 SN+2 SN+4 SR+2 TA+2 TA+3 TA+4 TA+5 TB+3 TB+4 TC+4 TC+7 TE+2 TE+4 TE+6 TH+4 TI+2 TI+3 TI+4 TL+1 TL+3
TM+3 U+6 V+2 V+3 V+4 V+5 W+2 W+3 W+4 W+5 W+6 XE+2 XE+4 XE+6 Y+3 YB+2 YB+3 ZN+2 ZR+2 ZR+3 ZR+4""".split()

BVEL_CATION_KEYS = """H+1 LI+1 BE+2 B+3 C+4 C+2 N+5 N+3 NH4+1 NA+1 MG+2 AL+3 SI+4 P+5 P+3 S+6 S+4 CL+7 CL+5 CL+3 K+1
CA+2 SC+3 TI+4 TI+3 V+5 V+4 V+3 CR+6 CR+5 CR+4 CR+3 MN+7 MN+6 MN+5 MN+4 MN+3 MN+2 FE+4 FE+3 FE+2 NI+3 NI+2
CO+3 CO+2 CU+3 CU+2 CU+1 ZN+2 GA+3 GE+4 AS+5 AS+3 SE+6 SE+4 BR+7 RB+1 SR+2 Y+3 ZR+4 NB+5 NB+4 NB+3 MO+6
W+5 W+4 RE+7 RE+6 RE+5 RE+3 OS+8 OS+7 OS+6 OS+4 IR+5 IR+4 PT+4 PT+2 AU+3 AU+1 HG+2 HG+1 TL+3 TL+1 PB+4
PB+2 BI+5 BI+3 MO+5 MO+4 MO+3 RU+6 RU+5 RU+4 RH+4 RH+3 PD+4 PD+2 AG+1 CD+2 TA+4 IN+3 SN+4 SN+2 SB+5 SB+3
I+7 I+5 TE+6 TE+4 CS+1 BA+2 LA+3 CE+4 CE+3 PR+3 ND+3 SM+3 EU+3 EU+2 GD+3 TB+4 TB+3 DY+3 HO+3 ER+3 TM+3
YB+3 LU+3 HF+4 TA+5 W+6""".split()

# symb: Av_Coord, R0, R_Cutoff, D0, Rmin, Alpha, Ref
PRINTED_BVEL_CATIONS = {
    "H+1": ("1.923", "0.87045", "4.0", "1.8858", "1.12768", "2.188184", 33),
    "LI+1": ("5.021", "1.17096", "5.5", "0.98816", "1.94001", "1.937984", 33),
    "C+2": ("1.0", "1.41368", "5.0", "2.40553", "1.03098", "2.409639", 33),
    "N+5": ("3.0", "1.46267", "5.0", "6.27677", "1.16142", "2.222222", 33),
    "NH4+1": ("3.467", "2.0338", "6.0", "0.40537", "2.45364", "2.262443", 33),
    "MG+2": ("5.897", "1.48398", "5.5", "1.57554", "1.95627", "1.953125", 33),
    "FE+3": ("5.733", "1.7084", "5.0", "1.66681", "1.86647", "2.380952", 33),
    "RE+3": ("6.0", "2.2071", "6.0", "0.81067", "2.33218", "2.493766", 33),
    "CS+1": ("11.79", "2.25899", "6.5", "0.23307", "3.13121", "2.386635", 33),
    "W+6": ("5.688", "1.90641", "5.0", "1.84267", "1.77713", "2.493766", 33),
}

# {symb: {anion: (r0, b, cn, rcut, ref)}}
PRINTED_BVEL_ROWS = {
    "AG+1": {"O-2": ("1.78239", "0.394", "4.438", "5.0", 33), "F-1": ("1.58298", "0.498", "9.0", "5.0", 34),
             "CL-1": ("1.98819", "0.429", "5.667", "5.0", 34), "BR-1": ("2.03699", "0.47", "5.0", "5.5", 34),
             "I-1": ("2.08036", "0.53", "4.692", "6.0", 34), "S-2": ("2.11006", "0.365", "3.308", "5.0", 34),
             "SE-2": ("2.17409", "0.385", "0", "5.0", 34), "TE-2": ("2.34487", "0.42", "0", "5.0", 34)},
    "C+2": {"O-2": ("1.41368", "0.415", "1.0", "5.0", 33), "F-1": ("1.15907", "0.407", "0", "6.0", 34),
            "I-1": ("2.03", "0.634", "0", "6.0", 34), "N-3": ("1.48523", "0.524", "0", "6.0", 34)},
    "H+1": {"O-2": ("0.87045", "0.457", "1.923", "4.0", 33), "F-1": ("0.70779", "0.558", "2.0", "4.5", 35),
            "CL-1": ("1.0104", "0.685", "6.333", "5.5", 34), "BR-1": ("1.2", "0.725", "0", "6.0", 34),
            "I-1": ("1.29", "0.786", "0", "6.5", 34), "S-2": ("1.19164", "0.591", "1.0", "5.5", 35),
            "SE-2": ("1.2975", "0.625", "0", "6.0", 34), "TE-2": ("1.4039", "0.678", "0", "6.5", 34),
            "N-3": ("0.91281", "0.54", "0", "5.0", 34)},
    "HX+1": {"O-2": ("0.7815", "0.457", "1.923", "4.0", 34), "F-1": ("0.66653", "0.558", "0", "4.5", 34),
             "CL-1": ("0.96", "0.685", "0", "5.5", 34), "BR-1": ("1.15", "0.725", "0", "6.0", 34),
             "I-1": ("1.24", "0.786", "0", "6.5", 34), "S-2": ("1.09778", "0.591", "0", "5.5", 34),
             "SE-2": ("1.2128", "0.625", "0", "6.0", 34), "TE-2": ("1.3171", "0.678", "0", "6.5", 34)},
    "LI+1": {"O-2": ("1.17096", "0.516", "5.021", "5.5", 33), "F-1": ("1.08674", "0.508", "5.538", "5.5", 34),
             "CL-1": ("1.39892", "0.634", "5.867", "6.5", 34), "BR-1": ("1.51288", "0.675", "5.846", "7.0", 34),
             "I-1": ("1.64829", "0.735", "5.818", "7.0", 34), "S-2": ("1.46652", "0.653", "4.385", "6.0", 34),
             "SE-2": ("1.62021", "0.684", "4.4", "7.0", 34), "TE-2": ("1.71028", "0.729", "4.67", "7.0", 34),
             "N-3": ("1.1543", "0.637", "0", "6.0", 34)},
    "ZR+4": {"O-2": ("1.84505", "0.49", "6.765", "5.5", 33), "F-1": ("1.83174", "0.388", "7.146", "5.5", 34),
             "CL-1": ("2.18437", "0.608", "6.0", "6.5", 34), "BR-1": ("2.32815", "0.648", "6.0", "7.0", 34),
             "S-2": ("2.26265", "0.626", "6.333", "7.0", 34)},
}
PRINTED_BVEL_PAIRS = {("MG+2", "O-2"): ("1.484", "0.512", "5.897", "5.5", 33)}


def split_symb(s):
    i = max(s.find("+"), s.find("-"))
    return s[:i], int(s[i:]) if s[i + 1:] != "0" else 0


def period(z):
    for p, last in enumerate([2, 10, 18, 36, 54, 86, 118], start=1):
        if z <= last:
            return p


def num(text):
    """A decimal text as a float literal, its digits kept."""
    s = repr(float(text))
    return s + "f"


def read_table(name):
    with open(os.path.join(DATA, name)) as f:
        rows = [ln.split("\t") for ln in f.read().splitlines()[1:] if ln.strip()]
    return [[c.split("!")[0].strip() for c in r] for r in rows]


def ion_rows():
    unitary = {}
    for an, ty, os_, od, mass, n, g, b, rc, sf in read_table("database_unitary.txt"):
        key = ty.upper() + ("-" if int(os_) <= 0 else "+") + str(abs(int(os_)))
        unitary.setdefault(key, (int(an), int(os_), int(od), mass, int(n), int(g), int(b), rc, sf))
    out = []
    for key in ION_KEYS:
        if key in PRINTED_IONS:
            out.append((key, PRINTED_IONS[key], "printed"))
            continue
        if key not in unitary:
            out.append((key, None, "missing"))
            continue
        z, q, od, mass, n, g, b, rc, sf = unitary[key]
        elem, charge = split_symb(key)
        assert charge == q, key
        if key == "B+3":
            n = 1  # the documented exception, with LI+1
        elif z > 0:
            assert n == period(z), (key, n)
        if key in ("KR-0",):
            rc = "0"
        out.append((key, (z, q, od, mass, n, g, b, rc, sf), "unitary"))
    return out


def rc1991():
    with open(YAML) as f:
        d = yaml.safe_load(f)
    return {k.upper(): (v["r"], v["c"]) for k, v in d.items()}


def formula(rc, cat, an):
    (ri, ci), (rj, cj) = rc[cat], rc[an]
    return ri + rj - ri * rj * (math.sqrt(ci) - math.sqrt(cj)) ** 2 / (ci * ri + cj * rj)


def binary_pairs():
    """{cation: {anion: (r0, b, cn, rcut, ref, source)}} of the soft-pair file,
    first nine anions only."""
    binary = {}
    for tp, osp, tm, osm, r0, b, cn, rcut in read_table("database_binary.txt"):
        cat = tp.upper() + "+" + osp
        an = tm.upper() + "-" + osm.lstrip("-")
        if an in ANIONS[:9]:
            binary.setdefault(cat, {}).setdefault(an, (r0, b, cn, rcut, 34, "binary"))
    return binary


def accumulated_table():
    """The references (id, text) of the accumulated table in its order, and
    its parameter lines {(cation, anion): [(d0, b0, ref id, selected)]} in
    the file's order, the selected line (the one not commented out) marked;
    keys as the tables write them (FE+3, O-2; NH for ammonium)."""
    refs, pairs = [], {}
    line_form = re.compile(r"^(#\s*)?([A-Z][a-z]?|NH)\s+(\d+)\s+([A-Z][a-z]?)\s+(-?\d+)\s+"
                           r"(\d*\.\d+|\d+)\s+(\d*\.\d+|\d+)\s+([a-z]{1,2})\s")
    with open(os.path.join(DATA, ACCUMULATED)) as f:
        for line in f.read().splitlines():
            ref = re.match(r"^\s*([a-z]{1,2}) '(.*)'\s*$", line)
            if ref:
                refs.append((ref.group(1), ref.group(2).strip()))
                continue
            m = line_form.match(line.strip())
            if not m:
                continue
            commented, cat, qc, an, qa, d0, b0, ref_id = m.groups()
            if int(qa) >= 0:
                continue
            key = (cat.upper() + "+" + qc, an.upper() + "-" + qa.lstrip("-"))
            pairs.setdefault(key, []).append((d0, b0, ref_id, commented is None))
    for key, lines in pairs.items():
        assert sum(sel for *_x, sel in lines) <= 1, key
    return refs, pairs


def reference_rows(refs):
    """{ref id: row of BV_References} of the accumulated table's references."""
    rows = {}
    for position, (ref_id, _text) in enumerate(refs, start=1):
        rows[ref_id] = position if position <= FIRST_TABLE_REFERENCES else position + SOFT_REFERENCE_ROWS
    return rows


def reference_texts(refs):
    rows = reference_rows(refs)
    texts = ["Unknown"] + [""] * (len(refs) + SOFT_REFERENCE_ROWS)
    for ref_id, text in refs:
        texts[rows[ref_id]] = text
    for row, text in LIBRARY_REFERENCES.items():
        texts[row] = text
    assert all(texts) and all(len(t) <= 80 for t in texts)
    return texts


def bvs_rows():
    rc = rc1991()
    refs, table = accumulated_table()
    ref_row = reference_rows(refs)
    out = []
    for key in BVS_KEYS:
        pairs = {}
        if key in PRINTED_BVS_ROWS:
            for a, (d0, b0, ref) in PRINTED_BVS_ROWS[key].items():
                pairs[a] = (d0, b0, ref, "printed")
            out.append((key, pairs, "printed"))
            continue
        for a in ANIONS:
            selected = [ln for ln in table.get((key, a), []) if ln[3]]
            if selected:
                d0, b0, ref_id, _sel = selected[0]
                pairs[a] = (d0, b0, ref_row[ref_id], "bvparm2011")
        elem, _ = split_symb(key)
        for a in ANIONS[:12]:
            ae, _ = split_symb(a)
            if a not in pairs and elem in rc and ae in rc and elem != ae:
                pairs[a] = (f"{formula(rc, elem, ae):.3f}", "0.37", RC1991_REFERENCE, "rc1991")
        for (s, a), (d0, b0, ref) in PRINTED_BVS_PAIRS.items():
            if s != key:
                continue
            if d0 is None:
                # The B0 printed: the line of the table that gives it.
                lines = [ln for ln in table.get((key, a), []) if float(ln[1]) == float(b0)]
                assert len(lines) == 1, (key, a)
                pairs[a] = (lines[0][0], b0, ref_row[lines[0][2]], "bvparm2011, B0 printed")
            else:
                pairs[a] = (d0, b0, ref, "printed")
        out.append((key, pairs, "missing"))
    return out


def bvel_rows():
    binary = binary_pairs()
    out = []
    for key in BVEL_KEYS:
        if key in PRINTED_BVEL_ROWS:
            pairs = {a: v + ("printed",) for a, v in PRINTED_BVEL_ROWS[key].items()}
            out.append((key, pairs, "printed"))
            continue
        pairs = dict(binary.get(key, {}))
        for (s, a), v in PRINTED_BVEL_PAIRS.items():
            if s == key:
                pairs[a] = v + ("printed",)
        out.append((key, pairs, "missing"))
    return out


def bvel_cation_rows(ions, bvel):
    """Rows of the oxide energy-landscape table: the printed ones as they
    stand; the others from the cation's soft O-2 pair and the two ions' data
    by the Morse relations (Rmin from R0, b and the coordination; D0 in the
    product form for blocks 0, 1 and the square-root form, times sqrt 2,
    for blocks 2, 3)."""
    ion = {k: v for k, v, _src in ions if v is not None}
    soft = {k: p for k, p, _src in bvel}
    sigma_o = float(ion["O-2"][8])
    out = []
    for key in BVEL_CATION_KEYS:
        if key in PRINTED_BVEL_CATIONS:
            out.append((key, PRINTED_BVEL_CATIONS[key], "printed"))
            continue
        k4 = "NH+1" if key == "NH4+1" else key
        pair = soft.get(k4, {}).get("O-2")
        if pair is None or k4 not in ion:
            out.append((key, None, "missing"))
            continue
        r0, b, cn, rcut = (float(x) for x in pair[:4])
        _z, v, _od, _m, n, _g, block, _r, sf = ion[k4]
        if key in ("LI+1", "B+3"):
            n = 2
        sigma = float(sf)
        rmin = (0.9185 + 0.2285 * abs(sigma - sigma_o)) * r0 - b * math.log(v / cn)
        if block in (0, 1):
            d0 = 14.4 * v * b * b / (math.sqrt(2 * n) * rmin)
        else:
            d0 = 14.4 * math.sqrt(2 * v) * b * b / (math.sqrt(n) * rmin)
        f32 = lambda x: f"{float(np.float32(x)):.7g}"
        out.append((key, (pair[2], pair[0], pair[3], f32(d0), f32(rmin), f32(1.0 / b), 33), "binary, Morse relations"))
    return out


def main():
    lines = [
        "// Generated by tools/bond_valence/make_bv_tables.py with python3-pymatgen "
        f"{package_version('python3-pymatgen')}: do not edit.",
        "// The built-in tables of the bond-valence module. The comment after each",
        "// row (or pair) names its source: \"printed\" for the library's own values,",
        "// \"unitary\"/\"binary\" for the Chen & Adams (2017) ion and soft-pair data,",
        "// \"bvparm2011\" for the selected lines of I. D. Brown's accumulated table",
        "// of bond-valence parameters (2011), \"rc1991\" for d0 from O'Keeffe &",
        "// Brese's element parameters r, c with B0 0.37 where neither gives the",
        "// pair, \"missing\" where no source has the row.",
        '#include "vdl/bond_valence/tables_data.hpp"',
        "",
        "namespace vdl::bond_valence::detail {",
        "",
        f"const std::array<BV_Ion, {len(ION_KEYS)}> BV_Ion_Rows = {{{{",
    ]
    for key, v, src in ion_rows():
        if v is None:
            lines.append(f'    {{0, "{key}", 0, 0, 0.0f, 0, 0, 0, 0.0f, 0.0f}},  // missing')
            continue
        z, q, od, mass, n, g, b, rc, sf = v
        lines.append(f'    {{{z}, "{key}", {q}, {od}, {num(mass)}, {n}, {g}, {b}, {num(rc)}, {num(sf)}}},  // {src}')
    lines += ["}};", ""]

    def pair_arrays(pairs, fields, defaults):
        arrays = []
        for fi, dflt in enumerate(defaults):
            vals = []
            for a in ANIONS:
                if a in pairs:
                    v = pairs[a][fi]
                    vals.append(str(v) if isinstance(v, int) else num(v))
                else:
                    vals.append(dflt)
            arrays.append("{" + ", ".join(vals) + "}")
        return ", ".join(arrays)

    lines.append(f"const std::array<BVS_Par, {len(BVS_KEYS)}> BVS_Par_Rows = {{{{")
    for key, pairs, src in bvs_rows():
        srcs = sorted({p[3] for p in pairs.values()}) if pairs else [src]
        lines.append(f'    {{"{key}", {pair_arrays(pairs, 3, ["0.0f", "0.37f", "0"])}}},  // {"; ".join(srcs)}')
    lines += ["}};", ""]
    lines.append(f"const std::array<BVEL_Par, {len(BVEL_KEYS)}> BVEL_Par_Rows = {{{{")
    for key, pairs, src in bvel_rows():
        srcs = sorted({p[5] for p in pairs.values()}) if pairs else [src]
        lines.append(f'    {{"{key}", {pair_arrays(pairs, 5, ["0.0f", "0.0f", "0.0f", "0.0f", "0"])}}},  // {"; ".join(srcs)}')
    lines += ["}};", ""]
    lines.append(f"const std::array<BVEL_Cation, {len(BVEL_CATION_KEYS)}> BVEL_Cation_Rows = {{{{")
    for key, v, src in bvel_cation_rows(ion_rows(), bvel_rows()):
        if v is None:
            lines.append(f'    {{"{key}", 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0}},  // missing')
            continue
        vals = ", ".join(num(x) for x in v[:6])
        lines.append(f'    {{"{key}", {vals}, {v[6]}}},  // {src}')
    lines += ["}};", "", "}  // namespace vdl::bond_valence::detail", "", "namespace vdl::bond_valence {", ""]
    texts = reference_texts(accumulated_table()[0])
    lines.append(f"const std::array<std::string_view, {len(texts)}> BV_References = {{{{")
    for row, text in enumerate(texts):
        lines.append(f'    "{text}",  // {row}')
    lines += ["}};", "", "}  // namespace vdl::bond_valence", ""]
    with open(OUT, "w") as f:
        f.write("\n".join(lines))
    print("wrote", OUT)


if __name__ == "__main__":
    main()
