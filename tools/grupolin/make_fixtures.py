#!/usr/bin/python3
"""Fixture of Grupolin's Wyckoff listing: the special positions (letter and
multiplicity) and the general multiplicity of groups of every crystal
system, from cctbx's wyckoff_table().

    /usr/bin/python3 tools/grupolin/make_fixtures.py
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))
from fixture_header import header  # noqa: E402

from cctbx import sgtbx  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(HERE))
OUT = os.path.join(ROOT, "programs/grupolin/model/tests/data/wyckoff.txt")
# (the symbol Grupolin is given, the symbol cctbx is asked)
GROUPS = [("P 21/c", "P 1 21/c 1"), ("C 2/c", "C 1 2/c 1"), ("P n m a", "P n m a"), ("F d d d", "F d d d :2"),
          ("P 41 21 2", "P 41 21 2"), ("I 41/a m d", "I 41/a m d :2"), ("P 4/m m m", "P 4/m m m"),
          ("R -3 c", "R -3 c :H"), ("P 63/m m c", "P 63/m m c"), ("P 6 2 2", "P 6 2 2"), ("F m -3 m", "F m -3 m"),
          ("I a -3 d", "I a -3 d"), ("P m -3 n", "P m -3 n"), ("P -1", "P -1")]

with open(OUT, "w") as f:
    f.write(header("tools/grupolin/make_fixtures.py", ["python3-cctbx"]) + "\n")
    f.write("# symbol | general multiplicity | special positions from the last letter down: letter:multiplicity\n")
    for ours, s in GROUPS:
        t = sgtbx.space_group_info(s).wyckoff_table()
        special = [(t.position(i).letter(), t.position(i).multiplicity()) for i in range(1, t.size())]
        f.write(f"{ours} | {t.position(0).multiplicity()} | " + " ".join(f"{l}:{m}" for l, m in special) + "\n")
