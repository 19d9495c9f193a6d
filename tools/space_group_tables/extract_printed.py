#!/usr/bin/python3
"""Pulls the printed table material out of the design document of the tables
module into plain tab-separated files in library/space_group_tables/tests/data.

    extract_printed.py <document.md>

Writes:
  printed_settings.tsv     number, H-M symbol, Hall symbol, label (612 rows)
  printed_boxes.tsv    row, H-M symbol, six box values (the printed boxes)
  printed_wyckoff_names.tsv     row, symbol, count (273 rows)
  printed_wyckoff_rows.tsv   row, symbol, count, entries joined by ';'
  printed_transforms.tsv  row list, ML, KO, BC, ZA ('=' for the identity)
  printed_generator_names.tsv   number, symbol (230 rows)
  printed_generators.tsv number, symbol, generator text (without leading blank)
"""
import re
import sys
from pathlib import Path

HERE = Path(__file__).resolve().parent
DATA = HERE.parent.parent / "library" / "space_group_tables" / "tests" / "data"


def main(doc):
    lines = Path(doc).read_text().splitlines()
    text = "\n".join(lines)

    # Settings listing: "- N (rows a-b): "HM" `Hall` (label); ..."
    out = []
    entry = re.compile(r'"([^"]*)" `([^`]*)`(?: \(([^)]*)\))?')
    for ln in lines:
        m = re.match(r'^- (\d+) \(rows? (\d+)(?:-(\d+))?\): (.*)$', ln)
        if not m:
            continue
        num, a, b = int(m.group(1)), int(m.group(2)), int(m.group(3) or m.group(2))
        ents = entry.findall(m.group(4))
        assert len(ents) == b - a + 1, (ln, len(ents))
        for hm, hall, lab in ents:
            out.append((num, hm, hall, lab))
    assert len(out) == 612, len(out)
    with open(DATA / "printed_settings.tsv", "w") as f:
        for r in out:
            f.write("\t".join(map(str, r)) + "\n")

    # Printed boxes: "| row | "HM" | a b c d e f | ... |"
    boxes = []
    for ln in lines:
        m = re.match(r'^\| (\d+) \| "([^"]*)" \| (-?\d+(?: -?\d+){5}) \|', ln)
        if m:
            boxes.append((int(m.group(1)), m.group(2), m.group(3)))
    # Exceptions told in the text of the box rules.
    for row, vals in re.findall(r'row (\d+) \("[^"]*"\) (?:has )?(\d+ \d+ \d+ \d+ \d+ \d+)', text):
        boxes.append((int(row), out[int(row) - 1][1], vals))
    with open(DATA / "printed_boxes.tsv", "w") as f:
        for r in boxes:
            f.write("\t".join(map(str, r)) + "\n")

    # Wyckoff row names: 'N "SYM" (k)'
    start = text.index("Row names. Every row by its number")
    seg = text[start:text.index("\n", text.index("\n", start) + 1)]
    names = re.findall(r'(\d+) "([^"]*)" \((\d+)\)', seg)
    assert len(names) == 273, len(names)
    with open(DATA / "printed_wyckoff_names.tsv", "w") as f:
        for r in names:
            f.write("\t".join(r) + "\n")

    # Wyckoff rows in full: '| row | "SYM" | count | "e", "e" | mults |'
    wp = []
    for ln in lines:
        m = re.match(r'^\| (\d+) \| "([^"]*)" \| (\d+) \| ((?:"[^"]*"(?:, )?)+) \| ([\d,]+) \|$', ln)
        if m:
            ents = re.findall(r'"([^"]*)"', m.group(4))
            assert len(ents) == int(m.group(3))
            wp.append((m.group(1), m.group(2), m.group(3), ";".join(ents), m.group(5)))
    with open(DATA / "printed_wyckoff_rows.tsv", "w") as f:
        for r in wp:
            f.write("\t".join(r) + "\n")

    # Transformation combinations: '| rows | ML | KO | BC | ZA |'
    tc = []
    for ln in lines:
        m = re.match(r'^\| ([\d, -]+) \| (=|"[^"]*") \| (=|"[^"]*") \| (=|"[^"]*") \| (=|"[^"]*") \|$', ln)
        if m:
            tc.append([m.group(1)] + [g.strip('"') for g in m.groups()[1:]])
    with open(DATA / "printed_transforms.tsv", "w") as f:
        for r in tc:
            f.write("\t".join(r) + "\n")

    # Generator row names and printed rows.
    start = text.index("Row names (the symbols, by row number)")
    seg = text[start:text.index("\n", start)]
    gn = re.findall(r'(\d+) "([^"]*)"', seg)
    assert len(gn) == 230, len(gn)
    with open(DATA / "printed_generator_names.tsv", "w") as f:
        for r in gn:
            f.write("\t".join(r) + "\n")
    gp = []
    for ln in lines:
        m = re.match(r'^\| (\d+) \| "([^"]*)" \| "([^"]*)" \|$', ln)
        if m:
            gp.append(m.groups())
    for m in re.finditer(r'their generator texts are " ([^"]*)" and " ([^"]*)"', text):
        gp.append(("227", "F d -3 m", m.group(1)))
        gp.append(("228", "F d -3 c", m.group(2)))
    with open(DATA / "printed_generators.tsv", "w") as f:
        for r in gp:
            f.write("\t".join(r) + "\n")


if __name__ == "__main__":
    main(sys.argv[1])
