"""The data file itgen.spg of the calculator's Wyckoff operations: one
"SPGR" line per row of the library's 612-setting table
(library/space_group_tables/settings_data.cpp), in table order, with the
setting's Hermann-Mauguin symbol in columns 12 to 40. The first line is a
comment; the reader takes only lines that begin with "SPGR".

Writes data/itgen.spg. Run with /usr/bin/python3 from the source root.
"""
import os
import re
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from fixture_header import header  # noqa: E402

SOURCE = "library/space_group_tables/settings_data.cpp"
OUT = "data/itgen.spg"
ROW = re.compile(r'^\s*\{(\d+), "([^"]*)", "((?:[^"\\]|\\.)*)",')


def main():
    rows = []
    with open(SOURCE) as f:
        for line in f:
            m = ROW.match(line)
            if m:
                rows.append((int(m.group(1)), m.group(2)))
    if len(rows) != 612:
        sys.exit(f"{SOURCE}: {len(rows)} rows, 612 expected")
    lines = [header("tools/orbicon/make_itgen.py", [], comment="!", source="from " + SOURCE)]
    for number, symbol in rows:
        if len(symbol) > 29:
            sys.exit(f"symbol {symbol} longer than columns 12 to 40")
        lines.append(f"SPGR  {number:3d}  {symbol}")
    with open(OUT, "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
