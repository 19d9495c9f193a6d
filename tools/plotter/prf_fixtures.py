#!/usr/bin/python3
"""Fixtures of the plotter's profile-file reader.

Writes into plotter/files/tests/data:

- twelve_phases.prf, vectors.prf, regions.prf: files of the standard
  layout ("3111") made here, with twelve phases (codes of phases 9 to 12
  negative), propagation vectors with their per-reflection numbers, and
  excluded regions under a position shift with cos and sin terms;
- <name>.expected for each of those and for the files the refinement
  program writes from examples/ (pbso4.prf, pbso4_3111.prf, c60.prf,
  mno.prf, pbso4_sxtal.prf; --qd2k PATH rewrites them): every array as a
  reader of the refinement program's layouts written with numpy finds it;
- pbso4_hkl.expected: the reflections of PbSO4 with the cell of
  pbso4.prf's title, lambda 1.909 A, from cctbx's miller.build_set, and
  their 2theta.

    /usr/bin/python3 tools/plotter/prf_fixtures.py [--qd2k build/programs/qd2k/qd2k]
"""
import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile

import numpy as np

TOOLS = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
ROOT = os.path.dirname(TOOLS)
sys.path.insert(0, TOOLS)
from fixture_header import header  # noqa: E402

SCRIPT = "tools/plotter/prf_fixtures.py"
DATA = os.path.join(ROOT, "plotter", "files", "tests", "data")
F32 = np.float32


# ---- a reader of the refinement program's layouts -----------------------------

def fields(line, widths):
    """Fixed-width fields of a line (a field past the end is blank)."""
    out, at = [], 0
    for w in widths:
        out.append(line[at:at + w])
        at += w
    return out


def num(text, kind=float):
    text = text.strip()
    if not text:
        return kind(0)
    return kind(float(text)) if kind is float else int(text)


def cosd(x):
    return F32(np.cos(np.float64(x) * np.pi / 180.0))


def sind(x):
    return F32(np.sin(np.float64(x) * np.pi / 180.0))


def shift(x, g1, g8, g9):
    x = F32(x)
    return F32(F32(g1) + F32(F32(g8) * cosd(x / F32(2)))) + F32(F32(g9) * sind(x / F32(2)))


def decode(code):
    q = int(code / 2 ** 27)
    phase = q if q >= 0 else 8 - q
    m = abs(code)
    return phase, (m // 65536) % 256 - 128, (m // 256) % 256 - 128, m % 256 - 128, (m // 16777216) % 8


def block(lines, at, n, per_line, width, kind=float):
    """n values, per_line a line of width columns each (a separator column
    after each real of the intensity blocks is part of width)."""
    values = []
    while len(values) < n:
        line = lines[at]
        at += 1
        k = min(per_line, n - len(values))
        values += [num(line[j * width:(j + 1) * width][:width if kind is int else width], kind) for j in range(k)]
    return values, at


def read_standard(lines):
    thmax, thmin, step = (F32(num(v)) for v in fields(lines[2], [8, 8, 8]))
    nph, npts, l1, l2, g1, g8, g9 = fields(lines[3], [3, 7, 10, 10, 10, 10, 10])
    nph, npts = int(nph), int(npts)
    g1, g8, g9 = F32(num(g1)), F32(num(g8)), F32(num(g9))
    at = 4
    first = min(nph, 8)
    line = lines[at].rstrip()
    at += 1
    if first > 4 and len(line) == 10 * first:
        vals = [num(v, int) for v in fields(line, [5] * 16)]
    else:
        vals = [num(v, int) for v in fields(line, [5] * 8 + [3] * 8)]
    counts, nvk = vals[:first], vals[first:2 * first]
    if nph > 8:
        n = nph - 8
        vals = [num(v, int) for v in fields(lines[at], [5] * (2 * n + 1))]
        at += 1
        counts += vals[:n]
        nvk += vals[n:2 * n]
    nvk = [abs(v) for v in nvk]
    nrefl = sum(counts)
    yobs, at = block(lines, at, npts, 8, 8)
    ycalc, at = block(lines, at, npts, 8, 8)
    codes, at = block(lines, at, nrefl, 8, 10, int)
    pos, at = block(lines, at, nrefl, 10, 8)
    nexcl = num(lines[at], int)
    at += 1
    regions = []
    for _ in range(nexcl):
        lo, hi = (F32(num(v)) for v in fields(lines[at], [8, 8]))
        at += 1
        regions.append((lo - shift(lo, g1, g8, g9), hi - shift(hi, g1, g8, g9)))
    kvec = {}
    ivk = [0] * nrefl
    if sum(nvk) > 0:
        for ph in range(1, nph + 1):
            for k in range(1, nvk[ph - 1] + 1):
                kvec[(ph, k)] = [F32(num(v)) for v in fields(lines[at], [10, 10, 10])]
                at += 1
        ivk, at = block(lines, at, nrefl, 24, 3, int)
    x = []
    for i in range(npts):
        x0 = F32(thmin + F32(F32(i) * step))
        x.append(F32(x0 - shift(x0, g1, g8, g9)))
    refl = []
    for c, p, v in zip(codes, pos, ivk):
        ph, h, k, l, wl = decode(c)
        refl.append((F32(p), ph, h, k, l, wl, v))
    return dict(x=x, yobs=[F32(v) for v in yobs], ycalc=[F32(v) for v in ycalc], bgr=[F32(0)] * npts,
                refl=refl, regions=regions, nphases=nph, xmin=thmin, xmax=thmax,
                scat="TOF" if x[0] > 180 else "2theta")


def read_columns(lines):
    head = lines[1]
    nph, npts = int(head[0:3]), int(head[3:10])
    g1, g8, g9 = (F32(num(v)) for v in fields(head[34:70], [12, 12, 12]))
    tof = g8 > 10
    correct = (lambda v: F32(v) - g1) if tof else (lambda v: F32(F32(v) - shift(v, g1, g8, g9)))
    at = 2
    words = []
    while len(words) < 2 * nph + 1:
        words += lines[at].split()
        at += 1
    counts, nvk, nexcl = [int(w) for w in words[:nph]], [abs(int(w)) for w in words[nph:2 * nph]], int(words[2 * nph])
    at += sum(nvk)
    regions = []
    for _ in range(nexcl):
        lo, hi = (F32(num(v)) for v in fields(lines[at], [14, 14]))
        regions.append((correct(lo), correct(hi)))
        at += 1
    heading = lines[at].rstrip()
    at += 1
    interleaved = len(heading) == 52
    nrefl = sum(counts)
    x, yobs, ycalc, bgr, refl = [], [], [], [], []
    for i in range(npts):
        line = lines[at + i]
        x.append(correct(num(line[0:12])))
        yobs.append(F32(num(line[13:21])))
        ycalc.append(F32(num(line[22:30])))
        bgr.append(F32(num(line[40:48])))
    at += npts
    raw = []
    for i in range(nrefl):
        line = lines[at + i]
        raw.append((correct(num(line[0:12])), num(line[49:57], int), num(line[59:62], int), num(line[62:65], int),
                    num(line[65:68], int), num(line[70:73], int), num(line[73:76], int)))
    step = int(max(max(yobs), max(ycalc)) * F32(0.0625))
    for p, tick, h, k, l, v, wl in raw:
        phase = next((j + 1 for j in range(nph) if tick == -j * step), 1)
        refl.append((p, phase, h, k, l, wl, v))
    assert not interleaved, "no interleaved file among the fixtures"
    return dict(x=x, yobs=yobs, ycalc=ycalc, bgr=bgr, refl=refl, regions=regions, nphases=nph, xmin=x[0],
                xmax=x[-1], scat="TOF" if tof else "2theta")


def read_single_crystal(lines):
    rows = [ln.split() for ln in lines[2:]]
    x = [F32(r[0]) for r in rows]
    refl = [(F32(r[0]), 1, int(r[5]), int(r[6]), int(r[7]), 1, 0) for r in rows]
    return dict(x=x, yobs=[F32(r[1]) for r in rows], ycalc=[F32(r[2]) for r in rows], bgr=[F32(0)] * len(rows),
                refl=refl, regions=[], nphases=1, xmin=min(x), xmax=max(x), scat="mono")


def read_prf(path):
    with open(path) as f:
        lines = f.read().splitlines()
    if lines[1].startswith("3111"):
        return read_standard(lines)
    if lines[1].startswith(" Sin"):
        return read_single_crystal(lines)
    return read_columns(lines)


def write_expected(name, d):
    def g(v):
        return "%.9g" % v
    out = [header(SCRIPT, ["python3-numpy"])]
    out.append(f"scat {d['scat']} nphases {d['nphases']} xmin {g(d['xmin'])} xmax {g(d['xmax'])}")
    out.append(f"points {len(d['x'])}")
    for x, y, c, b in zip(d["x"], d["yobs"], d["ycalc"], d["bgr"]):
        out.append(f"{g(x)} {g(y)} {g(c)} {g(b)}")
    out.append(f"reflections {len(d['refl'])}")
    for p, ph, h, k, l, wl, v in d["refl"]:
        out.append(f"{g(p)} {ph} {h} {k} {l} {wl} {v}")
    out.append(f"regions {len(d['regions'])}")
    for lo, hi in d["regions"]:
        out.append(f"{g(lo)} {g(hi)}")
    with open(os.path.join(DATA, name + ".expected"), "w") as f:
        f.write("\n".join(out) + "\n")


# ---- files of the standard layout made here ------------------------------------

def code_of(phase, h, k, l, wl=1):
    p = phase - 8 if phase > 8 else phase
    c = p * 2 ** 27 + wl * 2 ** 24 + (h + 128) * 65536 + (k + 128) * 256 + (l + 128)
    return -c if phase > 8 else c


def rows(values, per_line, fmt):
    return ["".join(fmt % v for v in values[i:i + per_line]) for i in range(0, len(values), per_line)]


def standard_file(name, title, nph, thmin, step, npts, shift3, refl, regions=(), kvecs=None):
    """refl: (phase, h, k, l, position, vector number)."""
    thmax = thmin + step * (npts - 1)
    x = thmin + step * np.arange(npts)
    yobs = 100 + 900 * np.exp(-((x - (thmin + thmax) / 2) / 3) ** 2)
    ycalc = yobs * 0.97 + 5
    counts = [sum(1 for r in refl if r[0] == ph) for ph in range(1, nph + 1)]
    nvk = [len(kvecs.get(ph, [])) if kvecs else 0 for ph in range(1, nph + 1)]
    out = [title, "3111   1.0000   0.0000", "%8.3f%8.3f%8.5f%8d%8d" % (thmax, thmin, step, 8, 0),
           "%3d%7d%10.5f%10.5f%10.5f%10.5f%10.5f" % ((nph, npts, 1.54056, 1.54439) + shift3)]
    first = min(nph, 8)
    out.append("".join("%5d" % v for v in counts[:first] + nvk[:first]))
    if nph > 8:
        out.append("".join("%5d" % v for v in counts[8:] + nvk[8:]) + "%5d" % len(regions))
    out += rows(list(yobs), 8, "%7.2f ")
    out += rows(list(ycalc), 8, "%7.2f ")
    out += rows([code_of(r[0], r[1], r[2], r[3]) for r in refl], 8, "%10d")
    out += rows([r[4] for r in refl], 10, "%8.3f")
    out.append("%8d" % len(regions))
    out += ["%8.2f%8.2f" % r for r in regions]
    if sum(nvk):
        for ph in range(1, nph + 1):
            out += ["%10.5f%10.5f%10.5f" % tuple(k) for k in kvecs.get(ph, [])]
        out += rows([r[5] for r in refl], 24, "%3d")
    with open(os.path.join(DATA, name), "w") as f:
        f.write("\n".join(out) + "\n")


def made_files():
    title = header(SCRIPT, ["python3-numpy"])
    refl = []
    for ph in range(1, 13):
        for j in range(2):
            refl.append((ph, ph - 6, j, -j + 1, 20.0 + ph * 3 + j, 0))
    standard_file("twelve_phases.prf", title, 12, 10.0, 0.1, 500, (0.05, 0.0, 0.0), refl)
    kvecs = {2: [(0.5, 0.5, 0.5), (0.0, 0.0, 0.25)]}
    refl = [(1, 1, 1, 1, 25.0, 0), (2, 1, 1, 1, 12.5, 1), (2, 0, 0, 1, 14.0, 2), (1, 2, 0, 0, 30.1, 0),
            (2, 1, 0, 0, 18.2, 2)]
    standard_file("vectors.prf", title, 2, 5.0, 0.05, 700, (0.0, 0.0, 0.0), refl, kvecs=kvecs)
    refl = [(1, 1, 0, 0, 15.0, 0), (1, 1, 1, 0, 21.0, 0), (1, 2, 0, 0, 31.0, 0)]
    standard_file("regions.prf", title + "   TEMP: 295.5", 1, 10.0, 0.1, 300, (-0.1, 0.2, -0.3), refl,
                  regions=[(0.0, 12.0), (20.0, 22.5), (36.0, 40.0)])


# ---- the refinement program's files ---------------------------------------------

QD2K_FILES = {"pbso4.prf": ("pbso4", "pbso4", "neutron.dat", None),
              "pbso4_3111.prf": ("pbso4", "pbso4", "neutron.dat", "1"),
              "c60.prf": ("c60_tof", "c60", "c60.dat", None),
              "mno.prf": ("mno_magnetic", "mno", "mno.dat", None),
              "pbso4_sxtal.prf": ("pbso4_sxtal", "pbso4_sxtal", "pbso4_sxtal.int", None)}


def run_qd2k(qd2k):
    for name, (folder, job, data, prf) in QD2K_FILES.items():
        with tempfile.TemporaryDirectory() as tmp:
            for f in os.listdir(os.path.join(ROOT, "examples", folder)):
                shutil.copy(os.path.join(ROOT, "examples", folder, f), tmp)
            if prf:
                pcr = os.path.join(tmp, job + ".pcr")
                text = open(pcr).read().splitlines()
                for i, line in enumerate(text):
                    if line.startswith("!Ipr Ppl Ioc Ls1 Ls2 Ls3 Prf"):
                        values, rest = text[i + 1].split("!", 1)
                        words = values.split()
                        words[6] = prf
                        text[i + 1] = "".join("%4s" % w for w in words) + "  !" + rest
                open(pcr, "w").write("\n".join(text) + "\n")
            subprocess.run([qd2k, job, data], cwd=tmp, check=True, stdout=subprocess.DEVNULL)
            shutil.copy(os.path.join(tmp, job + ".prf"), os.path.join(DATA, name))


def cctbx_reflections():
    from cctbx import crystal, miller
    with open(os.path.join(DATA, "pbso4.prf")) as f:
        title = f.readline()
    cell = [float(v) for v in re.search(r"CELL:\s*(.*?)\s*SPGR", title).group(1).split()]
    wavelength = 1.909
    cs = crystal.symmetry(unit_cell=cell, space_group_symbol="P n m a")
    d_min = wavelength / (2 * np.sin(np.radians(155.95 / 2)))
    ms = miller.build_set(cs, anomalous_flag=False, d_min=d_min)
    rows = []
    for hkl, d in zip(ms.indices(), ms.d_spacings().data()):
        rows.append((2 * np.degrees(np.arcsin(wavelength / (2 * d))), hkl))
    rows.sort()
    out = [header(SCRIPT, ["python3-cctbx"]), f"lambda {wavelength} cell " + " ".join(str(v) for v in cell)]
    out += ["%.5f %d %d %d" % (t, h[0], h[1], h[2]) for t, h in rows]
    with open(os.path.join(DATA, "pbso4_hkl.expected"), "w") as f:
        f.write("\n".join(out) + "\n")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--qd2k", help="the refinement program, to write its profile files anew")
    args = ap.parse_args()
    os.makedirs(DATA, exist_ok=True)
    if args.qd2k:
        run_qd2k(os.path.abspath(args.qd2k))
    made_files()
    for name in list(QD2K_FILES) + ["twelve_phases.prf", "vectors.prf", "regions.prf"]:
        write_expected(name[:-4], read_prf(os.path.join(DATA, name)))
    cctbx_reflections()


if __name__ == "__main__":
    main()
