#!/usr/bin/python3
"""Pulls the printed table material (listed rows, boxes, names and rules of
the four tables) out of its markdown listing into plain tab-separated files
in library/space_group_tables/tests/data.

    extract_printed.py <listing.md>

Writes:
  printed_settings.tsv     number, H-M symbol, Hall symbol, label (612 rows)
  printed_boxes.tsv    row, H-M symbol, six box values (the printed boxes)
  printed_wyckoff_names.tsv     row, symbol, count (273 rows)
  printed_wyckoff_rows.tsv   row, symbol, count, entries joined by ';'
  printed_transforms.tsv  row list, ML, KO, BC, ZA ('=' for the identity)
  printed_generator_names.tsv   number, symbol (230 rows)
  printed_generators.tsv number, symbol, generator text (without leading blank)
  printed_class_names.tsv  "laue" or "pg", index, five-character name
  printed_laue_pg.tsv  numbers, Laue index, Laue index on rhombohedral axes
                       (blank when the same), point group ("7" or
                       "7=,ba-c;9=cab,-cba;..." by axis label)
  printed_wyckoff_entries.tsv   symbol, entry number, triplet (the entries
                       named one by one, the ends of the origin-choice-2 rows)
  printed_transform_labels.tsv  rows, letter, numbers, suffix
"""
import re
import sys
from pathlib import Path

HERE = Path(__file__).resolve().parent
DATA = HERE.parent.parent / "library" / "space_group_tables" / "tests" / "data"
sys.path.insert(0, str(HERE.parent))
from fixture_header import header  # noqa: E402

TOP = header("tools/space_group_tables/extract_printed.py", [], source="from the printed tables of its markdown listing") + "\n"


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
        f.write(TOP)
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
        f.write(TOP)
        for r in boxes:
            f.write("\t".join(map(str, r)) + "\n")

    # Wyckoff row names: 'N "SYM" (k)'
    start = text.index("Row names. Every row by its number")
    seg = text[start:text.index("\n", text.index("\n", start) + 1)]
    names = re.findall(r'(\d+) "([^"]*)" \((\d+)\)', seg)
    assert len(names) == 273, len(names)
    with open(DATA / "printed_wyckoff_names.tsv", "w") as f:
        f.write(TOP)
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
        f.write(TOP)
        for r in wp:
            f.write("\t".join(r) + "\n")

    # Transformation combinations: '| rows | ML | KO | BC | ZA |'
    tc = []
    for ln in lines:
        m = re.match(r'^\| ([\d, -]+) \| (=|"[^"]*") \| (=|"[^"]*") \| (=|"[^"]*") \| (=|"[^"]*") \|$', ln)
        if m:
            tc.append([m.group(1)] + [g.strip('"') for g in m.groups()[1:]])
    with open(DATA / "printed_transforms.tsv", "w") as f:
        f.write(TOP)
        for r in tc:
            f.write("\t".join(r) + "\n")

    # Generator row names and printed rows.
    start = text.index("Row names (the symbols, by row number)")
    seg = text[start:text.index("\n", start)]
    gn = re.findall(r'(\d+) "([^"]*)"', seg)
    assert len(gn) == 230, len(gn)
    with open(DATA / "printed_generator_names.tsv", "w") as f:
        f.write(TOP)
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
        f.write(TOP)
        for r in gp:
            f.write("\t".join(r) + "\n")

    extract_rules(text, names)


def ranges(listing):
    out = []
    for part in listing.split(","):
        a, _, b = part.strip().partition("-")
        out.extend(range(int(a), int(b or a) + 1))
    return out


def extract_rules(text, wyckoff_names):
    # Names of the Laue classes and point groups.
    names = []
    seg = text[text.index("| index | name | index | name |"):]
    seg = seg[:seg.index("The same name list continues with 15")]
    laue = {}
    for a, b, c, d in re.findall(r'\| (\d+) \| "([^"]*)" \| (\d+) \| "([^"]*)" \|', seg):
        laue[int(a)], laue[int(c)] = b, d
    tail = text[text.index("The same name list continues with 15"):]
    for i, n in re.findall(r'(\d+) "([^"]*)"', tail[:tail.index("\n")]):
        laue[int(i)] = n
    names += [("laue", i, laue[i]) for i in sorted(laue)]
    seg = text[text.index("Point-group index (`PG_Index`)"):]
    seg = seg[:seg.index("\n")]
    names += [("pg", int(i), n) for i, n in re.findall(r'(\d+) "([^"]*)"', seg)]
    with open(DATA / "printed_class_names.tsv", "w") as f:
        f.write(TOP)
        for r in names:
            f.write("\t".join(map(str, r)) + "\n")

    # Laue class and point group by number.
    seg = text[text.index("| numbers | `Laue_Index` | `PG_Index` |"):]
    seg = seg[:seg.index("Setting labels (`Setting_Code`)")]
    rules = []
    for ln in seg.splitlines()[2:]:
        cells = [c.strip() for c in ln.strip().strip("|").split("|")]
        if len(cells) != 3:
            continue
        m = re.fullmatch(r"(\d+)(?:; (\d+) on rhombohedral axes)?", cells[1])
        pg = cells[2]
        if not pg.isdigit():
            parts = []
            for idx, labels in re.findall(r'(\d+) for ((?:the label blank|"[^"]*")(?: or "[^"]*")*)', pg):
                labs = ["" if x == "the label blank" else x.strip('"') for x in labels.split(" or ")]
                parts.append(idx + "=" + ",".join(labs))
            pg = ";".join(parts)
        rules.append((cells[0].replace(" ", ""), m.group(1), m.group(2) or "", pg))
    assert sum(len(ranges(r[0])) for r in rules) == 230
    with open(DATA / "printed_laue_pg.tsv", "w") as f:
        f.write(TOP)
        for r in rules:
            f.write("\t".join(r) + "\n")

    # Wyckoff entries named one by one.
    seg = text[text.index("Stored representatives that are not the Tables' first triplet"):]
    seg = seg[:seg.index("In the two rows of a group with two origin choices")]
    count = {s: int(c) for _, s, c in wyckoff_names}
    entries = []
    for ln in seg.splitlines():
        ln = ln.split(" (")[0] if ln.startswith('- "P 6 2 2"') else ln
        for sent in re.split(r"(?<=\.) ", ln.lstrip("- ")):
            m = re.match(r'"([^"]*)": entr(?:y|ies) ([\d, and]+?) (?:is|are) (.*)$', sent)
            if m:
                nums = [int(x) for x in re.findall(r"\d+", m.group(2))]
                vals = re.findall(r'"([^"]*)"', m.group(3))
                assert len(nums) == len(vals), sent
                entries += [(m.group(1), k, v) for k, v in zip(nums, vals)]
                continue
            named = re.findall(r'"([^"]*)" entry (\d+)', sent)
            if named:
                val = re.search(r'are "([^"]*)"', sent).group(1)
                entries += [(s, int(k), val) for s, k in named]
                ends = re.search(r"end in ((?:\"[^\"]*\"(?:, | and )?)+)", sent)
                for (s, _), v in zip(named, re.findall(r'"([^"]*)"', ends.group(1))):
                    plain = s[:-2]
                    entries.append((plain, count[plain], v))
    assert len(entries) == 13, entries
    with open(DATA / "printed_wyckoff_entries.tsv", "w") as f:
        f.write(TOP)
        for r in entries:
            f.write("\t".join(map(str, r)) + "\n")

    # Transformation-table labels.
    seg = text[text.index("| rows | letter | numbers | suffix |"):]
    seg = seg[:seg.index("Transformation texts.")]
    labels = re.findall(r'^\| ([\d-]+) \| (\w) \| ([\d-]+) \| (none|"[^"]*") \|$', seg, re.M)
    assert sum(len(ranges(r[0])) for r in labels) == 230
    with open(DATA / "printed_transform_labels.tsv", "w") as f:
        f.write(TOP)
        for rows, letter, nums, suffix in labels:
            f.write("\t".join((rows, letter, nums, "" if suffix == "none" else suffix.strip('"'))) + "\n")


if __name__ == "__main__":
    main(sys.argv[1])
