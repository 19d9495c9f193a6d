#!/usr/bin/python3
"""Writes refinement/run_state/tests/data/array_bytes.txt: the bytes that
the allocation of the run arrays counts for a few sets of dimensions, summed
over the table of the 53 arrays below (fixed widths per element: 4 per real
or integer, 8 per double (the normal vector VX and matrix RJAC), 1 per
logical or int8, the text length per text, 25 per WGHT record, 12 per Mhv
reflection; VALX and SVALX counted for MaxPARAM elements, VAR for
max(NPATT, 2) columns, Code_ph for 80 patterns).

Fixture layout: one line per set, "MaxPOINT MaxREFLX MaxPARAM MaxOVERL
NPATT counted total", total being the count after the first allocation of
a process (the fixed tables, 97726916 bytes, included)."""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "..", "refinement", "run_state", "tests", "data", "array_bytes.txt")
FIXED_TABLES = 97726916

# name, counted width, extents (P MaxPARAM, O MaxOVERL, R MaxREFLX, T MaxPOINT,
# N NPATT, N2 max(NPATT, 2))
TABLE = [
    ("NAMPAR", 20, "P"), ("ILI", 4, "P"), ("NUMPAR", 4, "P"), ("JPOUT", 4, "P"),
    ("IANA", 4, "P"), ("SHF", 4, "P"), ("VLIM1", 4, "P"), ("VLIM2", 4, "P"),
    ("VL_Ch", 1, "P"), ("DERIV", 4, "P"), ("VX", 8, "P"), ("DVX", 4, "P"),
    ("VALX", 4, "P"), ("SVALX", 4, "P"), ("RJAC", 8, "PP"),
    ("TANN", 4, "O"), ("TANN2", 4, "O"), ("HSS", 4, "O"), ("DERSTO", 4, "OP"),
    ("SOLUC", 40, "P"),
    ("SPEC_REF", 1, "RN"), ("IREFS", 4, "RN"), ("extraSXinfo", 60, "RN"), ("WGHT", 25, "N"),
    ("MLT", 4, "RN"), ("ICOD", 4, "RN"), ("IHKL", 4, "RN"), ("Code_ph", 80, "R"),
    ("FF", 4, "RN"), ("FHASEN", 4, "RN"), ("HALFL", 4, "RN"), ("HALFG", 4, "RN"),
    ("GAM", 4, "RN"), ("GGI", 4, "RN"), ("CCI", 4, "RN"), ("ALFI", 4, "RN"),
    ("BETI", 4, "RN"), ("SL_I", 4, "RN"), ("DL_I", 4, "RN"), ("ASFA", 4, "RN"),
    ("BSFA", 4, "RN"), ("FOBS", 4, "RN"), ("SIGM", 4, "RN"), ("CORR", 4, "RN"),
    ("REFS", 24, "RN"), ("Mhv", 12, "R"),
    ("TXV", 4, "TN"), ("Y", 4, "TN"), ("VAR", 4, "TM"), ("YC", 4, "TN"),
    ("BK", 4, "TN"), ("KR", 4, "TN"), ("IWW", 4, "TN"),
]

SETS = [
    (70000, 20000, 500, 2024, 1),
    (70000, 20000, 500, 2024, 3),
    (150000, 40000, 2000, 5000, 80),
    (1, 1, 1, 1, 1),
    (1000, 300, 0, 10, 2),
]


def counted(point, reflx, param, overl, npatt):
    ext = {"P": param, "O": overl, "R": reflx, "T": point, "N": npatt, "M": max(npatt, 2)}
    total = 0
    for _, width, dims in TABLE:
        b = width
        for d in dims:
            b *= ext[d]
        total += b
    return total


def main():
    assert len(TABLE) == 53
    with open(OUT, "w") as f:
        f.write("# made by tools/run_state/make_array_bytes_fixture.py with python %d.%d\n"
                % sys.version_info[:2])
        for s in SETS:
            c = counted(*s)
            f.write("%d %d %d %d %d %d %d\n" % (s + (c, c + FIXED_TABLES)))


if __name__ == "__main__":
    sys.exit(main())
