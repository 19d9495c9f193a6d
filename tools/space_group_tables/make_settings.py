#!/usr/bin/python3
"""Generates the settings table of the space-group tables module and the
operator fixture of its tests.

Input (library/space_group_tables/tests/data): printed_settings.tsv (number, H-M symbol, Hall symbol, label per row),
        printed_boxes.tsv (the boxes fixed by hand, row by row).
Output: library/space_group_tables/settings_data.cpp
        library/space_group_tables/tests/data/hall_operators.txt

Laue class and point group follow from the number (and, for groups 25-46,
from the axis label; rhombohedral axes have their own Laue classes).
Asymmetric-unit boxes: cctbx's direct-space asymmetric unit of the setting,
its bounding box rounded outwards onto the grid of 1/24 (values limited to
those the table uses, the box moved by a lattice vector where that helps);
orthorhombic settings with an axis label take the box of their conventional
row permuted by the label; alias rows repeat the box of the row before; the
hand-fixed boxes override. Every box is checked here: random points mapped
by the setting's operators must have an image inside it.

The H-M symbol of every row is checked against its Hall symbol with cctbx.

Run with /usr/bin/python3 (needs python3-cctbx, python3-numpy).
"""
from fractions import Fraction
from pathlib import Path
import os
import sys
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from fixture_header import data_lines, header  # noqa: E402

import numpy as np
from cctbx import sgtbx

HERE = Path(__file__).resolve().parent
DATA = HERE.parent.parent / "library" / "space_group_tables" / "tests" / "data"
ROOT = HERE.parent.parent
MOD = ROOT / "library" / "space_group_tables"
GRID = [-12, -9, -6, -3, 0, 2, 3, 4, 6, 8, 9, 12, 16, 18, 24, 30]

# H-M symbols that no reading of the row's Hall symbol gives, mended to the
# symbol of the Hall symbol's group (row: (printed, mended)).
MENDED = {375: ("B A M B", "B B M B")}

# Hand-fixed boxes that hold no asymmetric unit: row 281 ("I M 2 A", 0 0 0 6 12
# 12) spans 1/16 of the cell for a group of order 8; it takes the box that the
# axis-label rule gives.
REJECTED_BOXES = {281}


def laue_pg(number, label):
    ranges = [
        ((1, 1), 1, 1), ((2, 2), 1, 2), ((3, 5), 2, 3), ((6, 9), 2, 4), ((10, 15), 2, 5),
        ((16, 24), 3, 6), ((25, 46), 3, 7), ((47, 74), 3, 10), ((75, 80), 4, 11),
        ((81, 82), 4, 12), ((83, 88), 4, 13), ((89, 98), 5, 14), ((99, 110), 5, 15),
        ((111, 114), 5, 16), ((121, 122), 5, 16), ((115, 120), 5, 17), ((123, 142), 5, 18),
        ((143, 146), 8, 19), ((147, 148), 8, 20), ((168, 173), 11, 27), ((174, 174), 11, 28),
        ((175, 176), 11, 29), ((177, 182), 12, 30), ((183, 186), 12, 31), ((187, 188), 12, 33),
        ((189, 190), 12, 32), ((191, 194), 12, 34), ((195, 199), 13, 35), ((200, 206), 13, 36),
        ((207, 214), 14, 37), ((215, 220), 14, 38), ((221, 230), 14, 39),
    ]
    trig = {149: (10, 24), 151: (10, 24), 153: (10, 24), 150: (9, 21), 152: (9, 21), 154: (9, 21),
            155: (9, 21), 156: (9, 22), 158: (9, 22), 157: (10, 25), 159: (10, 25),
            160: (9, 22), 161: (9, 22), 162: (10, 26), 163: (10, 26), 164: (9, 23),
            165: (9, 23), 166: (9, 23), 167: (9, 23)}
    if number in trig:
        laue, pg = trig[number]
        if label == "R":
            laue = 7
        return laue, pg
    for (lo, hi), laue, pg in ranges:
        if lo <= number <= hi:
            if number in (143, 144, 145, 146, 147, 148) and label == "R":
                laue = 6
            if 25 <= number <= 46:
                pg = {"": 7, "ba-c": 7, "cab": 9, "-cba": 9, "bca": 8, "a-cb": 8}[label]
            return laue, pg
    raise ValueError(number)


def group_of(hall):
    return sgtbx.space_group_info(symbol="Hall: " + hall).group()


def grid_box(sgi):
    """Bounding box of cctbx's asymmetric unit on the table's grid."""
    asu = sgi.direct_space_asu()
    lo = [Fraction(str(v)) for v in asu.box_min()]
    hi = [Fraction(str(v)) for v in asu.box_max()]
    box_lo, box_hi = [], []
    for a, b in zip(lo, hi):
        best = None
        for shift in range(-2, 3):
            l24, h24 = (a + shift) * 24, (b + shift) * 24
            gl = [g for g in GRID if g <= l24]
            gh = [g for g in GRID if g >= h24]
            if gl and gh and (best is None or gh[0] - gl[-1] < best[1] - best[0]):
                best = (gl[-1], gh[0])
        if best is None or best[1] - best[0] > 24:
            best = (0, 24)
        box_lo.append(best[0])
        box_hi.append(best[1])
    return box_lo + box_hi


def permute(box, label):
    """Box of an orthorhombic setting from the conventional box, by the axes
    label (a reversed axis keeps its range)."""
    axes = label.replace("-", "")
    idx = {"a": 0, "b": 1, "c": 2}
    order = [idx[ch] for ch in axes]
    return [box[k] for k in order] + [box[3 + k] for k in order]


def ops_array(group):
    rs, ts = [], []
    for op in group.all_ops():
        d = op.as_double_array()
        rs.append(np.array(d[:9]).reshape(3, 3))
        ts.append(np.array(d[9:]))
    return np.array(rs), np.array(ts)


def box_holds_asu(group, box, rng, n=400):
    rs, ts = ops_array(group)
    lo = np.array(box[:3]) / 24.0
    hi = np.array(box[3:]) / 24.0
    pts = rng.random((n, 3))
    img = np.einsum("oij,pj->poi", rs, pts) + ts[None, :, :]
    ok = np.ceil(lo - img - 1e-9) <= np.floor(hi - img + 1e-9)
    return bool(ok.all(axis=2).any(axis=1).all())


def main():
    rows = []
    for ln in data_lines(DATA / "printed_settings.tsv"):
        f = ln.split("\t")
        rows.append([int(f[0]), f[1], f[2], f[3] if len(f) > 3 else ""])
    for r, (printed, mended) in MENDED.items():
        assert rows[r - 1][1] == printed
        rows[r - 1][1] = mended
    fixed = {}
    for ln in data_lines(DATA / "printed_boxes.tsv"):
        f = ln.split("\t")
        if int(f[0]) not in REJECTED_BOXES:
            fixed[int(f[0])] = [int(v) for v in f[2].split()]

    # Symbols against Hall symbols.
    unparsed = []
    for i, (num, hm, hall, lab) in enumerate(rows, 1):
        sgi = sgtbx.space_group_info(symbol="Hall: " + hall)
        assert sgi.type().number() == num, (i, hm, hall)
        try:
            other = sgtbx.space_group_info(hm).group()
        except RuntimeError:
            unparsed.append((i, hm))
            continue
        assert other == sgi.group(), ("H-M symbol disagrees with Hall symbol", i, hm, hall)
    print("symbols cctbx does not parse (checked by number only):", unparsed)

    n = len(rows)
    boxes = [None] * n
    alias = [i > 0 and rows[i][2] == rows[i - 1][2] and rows[i][0] == rows[i - 1][0]
             for i in range(n)]
    ortho_base = {}  # (number, origin choice) -> box of the row without axis label
    for i in range(n):
        num, hm, hall, lab = rows[i]
        if alias[i]:
            continue
        if 16 <= num <= 74 and lab in ("", "1", "2") and not (hm.endswith(":1") and lab == ""):
            boxes[i] = grid_box(sgtbx.space_group_info(symbol="Hall: " + hall))
            if i + 1 in fixed:
                boxes[i] = fixed[i + 1]
            ortho_base[(num, lab)] = boxes[i]
    for i in range(n):
        num, hm, hall, lab = rows[i]
        if alias[i] or boxes[i] is not None:
            continue
        if 16 <= num <= 74 and lab:
            origin = lab[0] if lab[0] in "12" else ""
            axes = lab[1:] if origin else lab
            boxes[i] = permute(ortho_base[(num, origin)], axes)
        elif not (16 <= num <= 74):
            boxes[i] = grid_box(sgtbx.space_group_info(symbol="Hall: " + hall))
    # The ':1' rows with a blank label take the box of their setting's row
    # beside them where it holds an asymmetric unit of their own operators
    # (the inversion centre is off the origin), else their own box.
    rng = np.random.default_rng(20240611)
    for i in range(n):
        num, hm, hall, lab = rows[i]
        if 16 <= num <= 74 and hm.endswith(":1") and lab == "":
            plain = hm[:-2]
            j = i - 1 if rows[i - 1][1] == plain else i + 1
            assert rows[j][1] == plain, hm
            boxes[i] = boxes[j]
            if not box_holds_asu(group_of(hall), boxes[i], rng):
                boxes[i] = grid_box(sgtbx.space_group_info(symbol="Hall: " + hall))
                print("own box for", i + 1, hm, boxes[i])
    for i in range(n):
        if i + 1 in fixed:
            boxes[i] = fixed[i + 1]
        if alias[i]:
            boxes[i] = boxes[i - 1]
        assert boxes[i] is not None, i

    bad = []
    for i, (num, hm, hall, lab) in enumerate(rows):
        assert all(v in GRID for v in boxes[i]), (i + 1, boxes[i])
        if not box_holds_asu(group_of(hall), boxes[i], rng):
            bad.append((i + 1, hm, hall, lab, boxes[i]))
    for b in bad:
        print("box misses part of the cell:", b)
    assert not bad

    out = []
    out.append("// Rows of the space-group settings table, generated by")
    out.append("// tools/space_group_tables/make_settings.py: numbers, symbols and labels from")
    out.append("// the published list of settings; Laue class and point group by group number;")
    out.append("// asymmetric-unit boxes from cctbx's direct-space asymmetric units on the grid")
    out.append("// of 1/24 (orthorhombic settings with an axis label permute their conventional")
    out.append("// box, alias rows repeat the box before them, a few boxes fixed by hand).")
    out.append("// Row 375 reads \"B B M B\", the symbol of its Hall symbol -B 2b 2b.")
    out.append("// Do not edit: regenerate.")
    out.append('#include "vdl/space_group_tables/settings_table.hpp"')
    out.append("")
    out.append("namespace vdl::space_group_tables {")
    out.append("")
    out.append("// Number, H-M, Hall, Laue, point group, box, label.")
    out.append("const Setting_Data Settings_Data[Settings_Rows] = {")
    for i, (num, hm, hall, lab) in enumerate(rows):
        laue, pg = laue_pg(num, lab)
        hall_c = hall.replace("\\", "\\\\").replace('"', '\\"')
        box = ", ".join(f"{v:3d}" for v in boxes[i])
        out.append(f'    {{{num:3d}, "{hm}", "{hall_c}", {laue:2d}, {pg:2d}, {{{box}}}, "{lab}"}},  // {i + 1}')
    out.append("};")
    out.append("")
    out.append("}  // namespace vdl::space_group_tables")
    (MOD / "settings_data.cpp").write_text("\n".join(out) + "\n")

    # Operators per distinct Hall symbol: centring vectors, then the
    # operators modulo centring.
    data = MOD / "tests" / "data"
    data.mkdir(parents=True, exist_ok=True)
    lines = [header("tools/space_group_tables/make_settings.py", ["python3-cctbx"]),
             "# Operators of every Hall symbol of the settings table, from cctbx.",
             "# Hall symbol | centring translations | operators (modulo centring)."]
    seen = set()
    for num, hm, hall, lab in rows:
        if hall in seen:
            continue
        seen.add(hall)
        g = group_of(hall)
        ltr = [sgtbx.rt_mx(sgtbx.rot_mx(), t).as_xyz() for t in g.ltr()]
        ops = []
        for i_inv in range(g.f_inv()):
            for i_smx in range(g.n_smx()):
                ops.append(g(0, i_inv, i_smx).mod_positive().as_xyz())
        lines.append(f"{hall}|{';'.join(ltr)}|{';'.join(ops)}")
    (data / "hall_operators.txt").write_text("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
