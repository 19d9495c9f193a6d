#!/usr/bin/python3
"""Fixtures of absentia's selection tests.

Copies smtbx's thpp.hkl/thpp.ins, turns iotbx's cu3182Isup2.hkl into a
SHELX-layout list, writes single-crystal and powder lists made with cctbx
for groups of every crystal system, and, for each list, the settings of the
crystal system that survive the absence test with their absence counts, as
cctbx's is_sys_absent decides them under the selection's rules.

The powder lists are integrated intensities as a profile matching in the
lattice's highest Laue class gives them: every index of that class up to
the maximum angle, sorted by 2theta, exact and near overlaps sharing their
intensity. Their expected files add the powder settings and, for each
surviving setting, its number of distinct reflection positions (the powder
merit), counted over cctbx's reflections of the setting.

    /usr/bin/python3 tools/absentia/make_fixtures.py
"""
import math
import os
import random
import re
import shutil
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))
from fixture_header import header  # noqa: E402

from cctbx import crystal, miller, sgtbx, uctbx  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(HERE))
OUT = os.path.join(ROOT, "programs/absentia/model/tests/data")
SCRIPT = "tools/absentia/make_fixtures.py"
SMTBX = "/usr/lib/python3/dist-packages/smtbx/regression/test_data"
IOTBX = "/usr/lib/python3/dist-packages/iotbx/regression/data"
RANGES = {"M": (15, 162), "O": (163, 409), "T": (410, 494), "R": (495, 526), "H": (527, 553), "C": (554, 612)}


def table_rows():
    text = open(os.path.join(ROOT, "library/space_group_tables/settings_data.cpp")).read()
    rows = re.findall(r'\{(\d+), "((?:[^"\\]|\\.)*)", "((?:[^"\\]|\\.)*)",', text)
    return [(int(n), hm, hall.replace('\\"', '"')) for n, hm, hall in rows]


ROWS = table_rows()
GROUPS = {}


def group_of(hall):
    if hall not in GROUPS:
        GROUPS[hall] = sgtbx.space_group(hall.strip())
    return GROUPS[hall]


def f32(x):
    import struct
    return struct.unpack("f", struct.pack("f", x))[0]


def survivors(system, centred, count):
    """The settings of the system's range the rules test, in table order:
    count(group) gives a setting's absence count, None when it is
    rejected. The accepted rows (1-based) with their counts, and the tested
    count."""
    first, last = RANGES[system]
    accepted = []
    for r in range(first, last + 1):
        number, hm, hall = ROWS[r - 1]
        if any(ROWS[a - 1][0] == number for a, _ in accepted):
            continue
        if hm.strip()[0] != "P" and not centred:
            continue
        c = count(group_of(hall))
        if c is not None:
            accepted.append((r, c))
    return accepted, last - first + 1


def select(refl, system, threshold_pct=3.0, nsig=3.0, centred=True):
    """refl: (h, k, l, I, sigma) as the reader keeps them. The accepted rows
    (1-based) with their counts, the good count and the tested count."""
    good = [1 if f32(nsig * s) < i else 0 for (_, _, _, i, s) in refl]
    good_count = sum(good)
    if refl:
        good[0] = 1
    imax = max([r[3] for r in refl] + [0.0])
    t = f32(f32(f32(imax) * f32(0.01)) * f32(threshold_pct))

    def count(g):
        c = 0
        for j, (h, k, l, i, s) in enumerate(refl):
            if not g.is_sys_absent((h, k, l)):
                continue
            if good[j] == 0 or t > i:
                c += 1
            if i > t and good[j] == 1:
                return None
        return c

    accepted, tested = survivors(system, centred, count)
    return accepted, good_count, tested


def read_shelx(path):
    refl = []
    for line in open(path):
        try:
            h, k, l = int(line[0:4]), int(line[4:8]), int(line[8:12])
            i = f32(float(line[12:20] or 0)); s = f32(float(line[20:28] or 0))
        except ValueError:
            break
        refl.append((h, k, l, i, s))
    return refl


def write_expected(name, refl, system, centred=True):
    accepted, good, tested = select(refl, system, centred=centred)
    with open(os.path.join(OUT, name + ".expected"), "w") as f:
        f.write(header(SCRIPT, ["python3-cctbx"]) + "\n")
        f.write(f"system {system} centred {'Y' if centred else 'N'} good {good} tested {tested}\n")
        for r, c in accepted:
            f.write(f"{r} {ROWS[r - 1][0]} {c}\n")


def make_list(hall, cell, seed, limit=5):
    """A single-crystal list of group hall: present reflections strong,
    absent ones weak, every index triple of the box once."""
    rnd = random.Random(seed)
    g = sgtbx.space_group(hall)
    refl = []
    for h in range(-limit, limit + 1):
        for k in range(-limit, limit + 1):
            for l in range(-limit, limit + 1):
                if (h, k, l) == (0, 0, 0):
                    continue
                if g.is_sys_absent((h, k, l)):
                    i, s = rnd.uniform(-1.0, 1.5), rnd.uniform(0.8, 1.2)
                else:
                    i = rnd.uniform(40.0, 900.0) if rnd.random() > 0.15 else rnd.uniform(0.0, 2.0)
                    s = rnd.uniform(1.0, 4.0)
                refl.append((h, k, l, f32(round(i, 2)), f32(round(s, 2))))
    return refl


def write_shelx(path, refl, note):
    with open(path, "w") as f:
        for h, k, l, i, s in refl:
            f.write(f"{h:4d}{k:4d}{l:4d}{i:8.2f}{s:8.2f}\n")
        f.write(f"{0:4d}{0:4d}{0:4d}{0.0:8.2f}{0.0:8.2f}\n")
        # The line that no reflection format reads ends the list.
        f.write(note + "\n")


# (name, Hall symbol, crystal-system letter), generated lists.
GENERATED = [
    ("p21c", "-P 2ybc", "M"), ("c2c", "-C 2yc", "M"), ("pc", "P -2yc", "M"),
    ("pnma", "-P 2ac 2n", "O"), ("fddd", "-F 2uv 2vw", "O"), ("pca21", "P 2c -2ac", "O"),
    ("ibam", "-I 2 2c", "O"), ("p41212", "P 4abw 2nw", "T"), ("i41amd", "-I 4bd 2", "T"),
    ("p4nc", "P 4n -2n", "T"), ("r3c", "R 3 -2\"c", "R"), ("p31", "P 31", "R"),
    ("p63mmc", "-P 6c 2c", "H"), ("p61", "P 61", "H"), ("p6cc", "P 6 -2c", "H"),
    ("ia3d", "-I 4bd 2c 3", "C"), ("fd3m", "-F 4vw 2vw 3", "C"), ("pa3", "-P 2ac 2ab 3", "C"),
    ("p213", "P 2ac 2ab 3", "C"), ("p4232", "P 4n 2 3", "C"),
]


def main():
    os.makedirs(OUT, exist_ok=True)
    for name in ("thpp.hkl", "thpp.ins"):
        shutil.copyfile(os.path.join(SMTBX, name), os.path.join(OUT, name))
    # cu3182: h, k, l, Fo squared and its sigma of the iotbx CIF list.
    refl = []
    for line in open(os.path.join(IOTBX, "cu3182Isup2.hkl")):
        w = line.split()
        if len(w) == 7 and w[6] == "o" and all(re.fullmatch(r"-?\d+", x) for x in w[:3]):
            refl.append((int(w[0]), int(w[1]), int(w[2]), f32(float(w[4])), f32(float(w[5]))))
    write_shelx(os.path.join(OUT, "cu3182.hkl"), refl,
                header(SCRIPT, ["python3-cctbx"], source="from iotbx regression data cu3182Isup2.hkl"))
    write_expected("thpp", read_shelx(os.path.join(OUT, "thpp.hkl")), "M")
    write_expected("cu3182", read_shelx(os.path.join(OUT, "cu3182.hkl")), "O")
    for n, (name, hall, system) in enumerate(GENERATED):
        path = os.path.join(OUT, name + ".hkl")
        write_shelx(path, make_list(hall, None, 1000 + n), header(SCRIPT, ["python3-cctbx"]))
        write_expected(name, read_shelx(path), system)
    write_expected("pnma_p", read_shelx(os.path.join(OUT, "pnma.hkl")), "O", centred=False)
    for n, (name, symbol, laue, cell, system) in enumerate(POWDER):
        write_powder(name, symbol, laue, cell, system, 2000 + n)


def select_powder(refl, system, max_angle, dfwh, threshold_pct=3.0):
    """refl: (h, k, l, I, sigma, 2theta, FWHM) of the file, in float32. The
    reader's cut, the good test over neighbours and the absence test of the
    powder rules: the accepted rows with their counts, the good and the
    tested counts."""
    kept, imax = [], 0.0
    for r in refl:
        imax = max(imax, r[3])
        if r[5] > f32(f32(max_angle) + f32(f32(dfwh) * r[6])):
            break
        kept.append(r)
    n = len(kept)
    good = [0] * n
    good[0] = 1
    for j in range(1, n - 1):
        w = f32(f32(f32(f32(kept[j - 1][6] + kept[j][6]) + kept[j + 1][6]) * f32(dfwh)) / f32(3.0))
        if f32(kept[j][5] - w) > kept[j - 1][5] and f32(kept[j + 1][5] - w) > kept[j][5]:
            good[j] = 1
    t = f32(f32(f32(imax) * f32(0.01)) * f32(threshold_pct))

    def count(g):
        c = 0
        for j, (h, k, l, i, _, _, _) in enumerate(kept):
            if good[j] != 1 or not g.is_sys_absent((h, k, l)):
                continue
            if i > t:
                return None
            if t > i:
                c += 1
        return c

    accepted, tested = survivors(system, True, count)
    return accepted, sum(good), tested


def positions(cell, hall, smax):
    """The distinct sin(theta)/lambda of the present reflections of the
    group from 0.01 to smax: 1 + the gaps of at least 1e-4 between them."""
    sym = crystal.symmetry(unit_cell=uctbx.unit_cell(cell), space_group=group_of(hall))
    ms = miller.build_set(sym, anomalous_flag=False, d_min=0.5 / smax * 0.999)
    stl = sorted(0.5 / d for d in ms.d_spacings().data())
    for v in stl:
        assert abs(v - smax) > 2e-6 and abs(v - 0.01) > 2e-6, (hall, v)
    stl = [v for v in stl if 0.01 <= v <= smax]
    gaps = [b - a for a, b in zip(stl, stl[1:])]
    assert all(abs(g - 1e-4) > 2e-6 for g in gaps), hall
    return 1 + sum(1 for g in gaps if g >= 1e-4)


# (name, H-M symbol of the group, the list's Laue class, cell, letter).
POWDER = [
    ("pw_p42nbc", "P 42/n b c", "P 4/m m m", (8.12, 8.12, 5.73, 90, 90, 90), "T"),
    ("pw_p63mcm", "P 63/m c m", "P 6/m m m", (7.05, 7.05, 6.31, 90, 90, 120), "H"),
    ("pw_pbca", "P b c a", "P m m m", (7.31, 9.46, 6.12, 90, 90, 90), "O"),
    ("pw_c2c", "C 1 2/c 1", "P 1 2/m 1", (9.84, 5.61, 7.42, 90, 108.7, 90), "M"),
    ("pw_r3c", "R -3 c :H", "P -3 m 1", (4.99, 4.99, 17.06, 90, 90, 120), "R"),
]
LAMBDA, MAX_ANGLE, DFWH = 1.5406, 90.0, 1.5


def fwhm(two_theta):
    t = math.tan(math.radians(two_theta / 2))
    return math.sqrt(0.012 * t * t - 0.006 * t + 0.006)


def make_powder(symbol, laue, cell, seed):
    """Every index of the Laue class up to a little past the maximum angle,
    sorted by 2theta; present reflections strong, absent ones weak, and the
    reflections closer than a third of a FWHM share their intensity."""
    rnd = random.Random(seed)
    g = sgtbx.space_group_info(symbol).group()
    sym = crystal.symmetry(unit_cell=uctbx.unit_cell(cell), space_group_symbol=laue)
    uc = sym.unit_cell()
    ms = miller.build_set(sym, anomalous_flag=False, d_min=LAMBDA / (2 * 0.74))
    rows = []
    for hkl, m in zip(ms.indices(), ms.multiplicities().data()):
        tt = uc.two_theta(hkl, LAMBDA, deg=True)
        if tt > MAX_ANGLE + 4:
            continue
        i = rnd.uniform(0.0, 0.5) if g.is_sys_absent(hkl) else rnd.uniform(40.0, 900.0)
        rows.append([tuple(hkl), m, i, round(tt, 4), round(fwhm(tt), 4)])
    rows.sort(key=lambda r: (r[3], r[0]))
    j = 0
    while j < len(rows):
        k = j + 1
        while k < len(rows) and rows[k][3] - rows[k - 1][3] < rows[k][4] / 3:
            k += 1
        share = sum(r[2] for r in rows[j:k]) / (k - j)
        for r in rows[j:k]:
            r[2] = share
        j = k
    return [(h, k, l, m, round(i, 2), round(1.0 + i ** 0.5, 2), tt, fw) for (h, k, l), m, i, tt, fw in rows]


def write_powder(name, symbol, laue, cell, system, seed):
    rows = make_powder(symbol, laue, cell, seed)
    path = os.path.join(OUT, name + ".hkl")
    with open(path, "w") as f:
        f.write(f"Pattern of {symbol} from cctbx  Lambda: {LAMBDA}  CELL: " + " ".join(str(c) for c in cell) + "\n")
        f.write(f"{len(rows)}\n")
        for h, k, l, m, i, s, tt, fw in rows:
            f.write(f"{h:4d}{k:4d}{l:4d}{m:4d}{i:12.2f}{s:10.2f}{tt:10.4f}{fw:9.4f}\n")
        f.write(header(SCRIPT, ["python3-cctbx"]) + "\n")
    refl = [(h, k, l, f32(i), f32(s), f32(tt), f32(fw)) for h, k, l, _, i, s, tt, fw in rows]
    accepted, good, tested = select_powder(refl, system, MAX_ANGLE, DFWH)
    smax = f32(f32(math.sin(math.radians(f32(MAX_ANGLE * 0.5)))) / f32(LAMBDA))
    with open(os.path.join(OUT, name + ".expected"), "w") as f:
        f.write(header(SCRIPT, ["python3-cctbx"]) + "\n")
        f.write(f"system {system} centred Y good {good} tested {tested} powder {LAMBDA} {MAX_ANGLE} {DFWH} "
                + " ".join(str(c) for c in cell) + "\n")
        for r, c in accepted:
            f.write(f"{r} {ROWS[r - 1][0]} {c} {positions(cell, ROWS[r - 1][2], smax)}\n")


if __name__ == "__main__":
    main()
