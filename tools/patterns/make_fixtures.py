#!/usr/bin/python3
"""Pattern files of every layout the pattern module reads, with their expected
points, for library/patterns/tests/data.

- Real files: cime.dat of Debian's objcryst-fox examples (copied beside its
  source note) and the PbSO4 files of examples/pbso4, with x and y as
  libxy-bin's xyconv reads them (-t dbws).
- Files written here from the layouts that xyconv also reads (UXD, UDF, XRDML,
  DMC, CSV, XYDATA): x and y as xyconv gives them (scans of an XRDML file
  summed).
- Files written here from the layouts that no Debian program reads (GSAS,
  JCAMP, ISIS, the instrument layouts, NLS, counting times, pair
  distributions): the points this script computes from the layout.
- XYDATA resampled onto a constant step: scipy's natural CubicSpline.

- The PbSO4 counts of examples/pbso4/neutron.dat written as other programs
  write these layouts, each value separated from the next: rows of counts
  separated by one blank in the layouts of fixed columns (GSAS STD, PWL,
  DMC, the old PWK pairs), listed in separated_refused.txt with the line
  that must be named, never read as glued numbers; JCAMP rows separated by
  blanks and UDF counts separated by commas in fields 9, 10 and 6 wide (the
  last line short), which their layouts describe so, read to the last
  digit (UDF as xyconv reads it).

Each expected file opens with the header line; then "n x_min x_max step" and
one "x y variance" line per point (".expect"), or "x y" lines (".xy").
"""
import gzip
import os
import shutil
import subprocess
import sys

import numpy as np
from scipy.interpolate import CubicSpline

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))
from fixture_header import header  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(HERE))
DATA = os.path.join(ROOT, "library", "patterns", "tests", "data")
SCRIPT = "tools/patterns/make_fixtures.py"
FOX = "/usr/share/doc/objcryst-fox/example/tutorial-cimetidine/cime.dat.gz"
rng = np.random.default_rng(35)
f32 = np.float32


def write(name, text):
    with open(os.path.join(DATA, name), "w", newline="\n") as f:
        f.write(text)


def xyconv(name, kind, blocks_summed=False):
    """x and y of the file as xyconv reads it; the scans of a multi-block
    file summed point by point."""
    out = subprocess.run(["xyconv", "-t", kind, os.path.join(DATA, name), "-"], capture_output=True,
                         text=True, check=True).stdout
    blocks, cur = [], []
    for ln in out.splitlines():
        if ln.startswith("#"):
            if cur and "block" in ln.lower():
                blocks.append(cur)
                cur = []
            continue
        if ln.strip():
            cur.append([float(v) for v in ln.split()[:2]])
    if cur:
        blocks.append(cur)
    pts = np.array(blocks[0])
    if blocks_summed:
        for b in blocks[1:]:
            pts[:, 1] += np.array(b)[:, 1]
    lines = [header(SCRIPT, ["libxy-bin"])] + [f"{x:.6f} {y:.6f}" for x, y in pts]
    write(os.path.splitext(name)[0] + ".xy", "\n".join(lines) + "\n")


def expect(name, x, y, var, x_min, x_max, step, packages=()):
    lines = [header(SCRIPT, list(packages), source=None if packages else "from the layout")]
    lines.append(f"{len(x)} {x_min!r} {x_max!r} {step!r}")
    lines += [f"{float(a)!r} {float(b)!r} {float(c)!r}" for a, b, c in zip(x, y, var)]
    write(name + ".expect", "\n".join(lines) + "\n")


def counts(n, lo=100, hi=9000):
    return rng.integers(lo, hi, n)


def grid(x0, step, n):
    return np.array([f32(x0) + f32(i) * f32(step) for i in range(n)], dtype=f32)


def fixed(values, fmt, per_line):
    rows = [values[i:i + per_line] for i in range(0, len(values), per_line)]
    return "".join("".join(fmt % v for v in r) + "\n" for r in rows)


def real_files():
    with gzip.open(FOX, "rt") as f:
        write("cime.dat", f.read())
    for name in ("neutron.dat", "xray.dat"):
        shutil.copy(os.path.join(ROOT, "examples", "pbso4", name), os.path.join(DATA, name))
    for name in ("cime.dat", "neutron.dat", "xray.dat"):
        xyconv(name, "dbws")


def oracle_files():
    # UXD with _START and _DRIVE, a block of counts five to a line.
    y = counts(50)
    text = ("; UXD export\n_FILEVERSION = 1\n_DRIVE = 'COUPLED'\n_STEPTIME = 2.0\n_STEPSIZE = 0.020000\n"
            "_STEPCOUNT = 50\n_START = 10.000000\n_WL1 = 1.540600\n_WL2 = 1.544390\n_WLRATIO = 0.500000\n"
            "_COUNTS\n" + fixed(list(y), " %9d", 5))
    write("start_drive.uxd", text)
    xyconv("start_drive.uxd", "uxd")
    # UDF: 4001 points would be long; 21 points over 10..10.4, eight a line.
    y = counts(21)
    body = ""
    for i in range(0, 21, 8):
        row = y[i:i + 8]
        body += ",".join("%8d" % v for v in row) + ("," if i + 8 < 21 else "/") + "\n"
    text = ("SampleIdent,Sample5 ,/\nTitle1,synthetic UDF,/\nLabdaAlpha1,         1.54060,/\n"
            "LabdaAlpha2,         1.54439,/\nRatioAlpha21,0.50000,/\nDataAngleRange,10.0000,10.4000,/\n"
            "ScanStepSize,0.020,/\nRawScan\n" + body)
    write("scan.udf", text)
    xyconv("scan.udf", "philips_udf")
    # XRDML of two scans on one axis.
    s1, s2 = counts(101), counts(101)
    scan = ('  <scan appendNumber="{k}" mode="Continuous" scanAxis="Gonio" status="Completed">\n'
            "   <dataPoints>\n"
            '    <positions axis="2Theta" unit="deg">\n'
            "     <startPosition>20.0000</startPosition>\n"
            "     <endPosition>30.0000</endPosition>\n"
            "    </positions>\n"
            '    <commonCountingTime unit="seconds">1.00</commonCountingTime>\n'
            '    <intensities unit="counts">{c}</intensities>\n'
            "   </dataPoints>\n  </scan>\n")
    text = ('<?xml version="1.0" encoding="UTF-8"?>\n'
            '<xrdMeasurements xmlns="http://www.xrdml.com/XRDMeasurement/1.0" status="Completed">\n'
            ' <xrdMeasurement measurementType="Scan" status="Completed">\n'
            '  <usedWavelength intended="K-Alpha 1">\n'
            '   <kAlpha1 unit="Angstrom">1.5405980</kAlpha1>\n'
            '   <kAlpha2 unit="Angstrom">1.5444260</kAlpha2>\n'
            '   <kBeta unit="Angstrom">1.3922500</kBeta>\n'
            "   <ratioKAlpha2KAlpha1>0.5000</ratioKAlpha2KAlpha1>\n"
            "  </usedWavelength>\n"
            + scan.format(k=0, c=" ".join(map(str, s1))) + scan.format(k=1, c=" ".join(map(str, s2)))
            + " </xrdMeasurement>\n</xrdMeasurements>\n")
    write("two_scans.xrdml", text)
    xyconv("two_scans.xrdml", "xrdml", blocks_summed=True)
    # DMC/HRPT: title, a comment line, the range, intensities and sigmas ten
    # to a line in eight columns.
    y = counts(41)
    text = ("DMC synthetic pattern\n  comment line\n  10.000  0.100  14.000\n" + fixed(list(y), "%8d", 10)
            + fixed([float(np.sqrt(v)) for v in y], "%8.2f", 10))
    write("dmc.dat", text)
    xyconv("dmc.dat", "riet7")
    # CSV of a PANalytical export.
    n = 31
    x = [10.0 + 0.02 * i for i in range(n)]
    y = counts(n)
    text = ("[Measurement conditions]\nTitle 1,CSV synthetic\nK-Alpha1 wavelength,1.54060\n"
            "K-Alpha2 wavelength,1.54443\nRatio K-Alpha2/K-Alpha1,0.50000\nData angle range,10.0000,10.6000\n"
            "Scan step size,0.020\nNo. of points,31\n[Scan points]\nAngle,Intensity\n"
            + "".join(f"{a:.4f},{b:.2f}\n" for a, b in zip(x, y)))
    write("export.csv", text)
    xyconv("export.csv", "text")
    # XYDATA as the XYSIGMA writer lays it out.
    n = 40
    x = [5.0 + 0.05 * i for i in range(n)]
    y = counts(n)
    text = ("XYDATA\nTITLE synthetic XYSIGMA\nCOND: unknown-2theta- 10  - XYSIGMA\nFILE: columns.dat\n"
            "TEMP   300.000   300.000\nINTER   1.0000  1.0000  0 0.00000 <- internal multipliers\n"
            "! x y sigma\n" + "".join(f"{a:14.5f}{b:14.5f}{np.sqrt(b):14.5f}\n" for a, b in zip(x, y)))
    write("columns.dat", text)
    xyconv("columns.dat", "text")


def layout_files():
    # GSAS, constant wavelength, STD: counts and intensities (i2, f6.0).
    n = 25
    y, c = counts(n, 10, 99999), rng.integers(0, 4, n)
    text = ("GSAS CW synthetic".ljust(80) + "\nInstrument parameter file: none".ljust(80) + "\n"
            + f"BANK 1 {n} 3 CONST 1000.00 5.00 0 0 STD".ljust(80) + "\n"
            + "".join("".join("%2d%6d" % (c[j], y[j]) for j in range(i, min(i + 10, n))) + "\n"
                      for i in range(0, n, 10)))
    write("cw_std.gsa", text)
    x = grid(10.0, 0.05, n)
    expect("cw_std.gsa", x, y, [f32(abs(v)) / f32(max(k, 1)) for v, k in zip(y, c)], 10.0, float(x[-1]), 0.05)
    # GSAS ESD of constant wavelength: five pairs (f8, f8) to a line.
    n = 12
    y, s = counts(n), rng.integers(5, 60, n)
    text = ("GSAS ESD synthetic\n" + f"BANK 1 {n} 3 CONST 2000 2 0 0 ESD\n"
            + fixed([v for p in zip(y, s) for v in p], "%8d", 10))
    write("cw_esd.gsa", text)
    x = grid(20.0, 0.02, n)
    expect("cw_esd.gsa", x, y, [f32(v) * f32(v) for v in s], 20.0, float(x[-1]), 0.02)
    # GSAS time of flight, three STD banks; bank 2 is read.
    text = "GSAS TOF synthetic\n"
    banks = {}
    for b, n in ((1, 13), (2, 17), (3, 9)):
        y = counts(n)
        banks[b] = y
        text += f"BANK {b} {n} 2 CONST {1000 * b}.0 {4 * b}.0 0 0 STD\n" + fixed(list(y), "%8d", 10)
    write("tof_banks.gsa", text)
    y = banks[2]
    x = grid(2000.0, 8.0, 17)
    expect("tof_banks.gsa", x, y, [abs(v) for v in y], 2000.0, float(x[-1]), 8.0)
    # GSAS ALT with RALF binning: positions in 1/32 microseconds, intensity
    # per 1000 microseconds of bin width.
    n = 10
    pos = np.cumsum(rng.integers(3200, 3400, n)) + 32000 * 50
    y, s = counts(n, 100, 9999), rng.integers(5, 99, n)
    text = ("GSAS ALT synthetic\n" + f"BANK 1 {n} 3 RALF {pos[0]} 3200 32 0 ALT\n"
            + "".join("".join("%8d%7d%5d" % (pos[j], y[j], s[j]) for j in range(i, min(i + 4, n))) + "\n"
                      for i in range(0, n, 4)))
    write("alt_ralf.gsa", text)
    xs = [f32(p) / f32(32) for p in pos]
    d = [xs[i + 1] - xs[i] for i in range(n - 1)]
    ye = [f32(1000) * f32(y[i]) / d[i] for i in range(n - 1)]
    ve = [(f32(1000) * f32(s[i]) / d[i]) ** 2 for i in range(n - 1)]
    expect("alt_ralf.gsa", xs[:-1], ye, ve, float(f32(pos[0]) / f32(32)), float(xs[-2]), 100.0)
    # GSAS bank whose data stop at the next BANK line: the points read.
    y = counts(20)
    text = ("GSAS short bank\n" + "BANK 1 30 3 CONST 1000 5 0 0 STD\n" + fixed(list(y), "%8d", 10)
            + "BANK 2 5 1 CONST 1000 5 0 0 STD\n" + fixed(list(counts(5)), "%8d", 10))
    write("short_bank.gsa", text)
    x = grid(1000.0, 5.0, 20)
    expect("short_bank.gsa", x, y, [abs(v) for v in y], 1000.0, float(x[-1]), 5.0)

    # JCAMP: twelve points, five to a line, the last line cut.
    y = counts(12)
    text = ("JCAMP synthetic\n##$WAVELENGTH ALPHA1=1.5406\n##$WAVELENGTH ALPHA2=1.5444\n"
            "##$INTENSITY RATIO ALPHA2/ALPHA1=0.5\n## FIRSTX=30.0\n## LASTX= 30.22\n## DELTAX=0.02\n"
            "## NPOINTS=12\n## XYDATA= X++<Y..Y>\n")
    for i in range(0, 15, 5):
        vals = list(y[i:i + 5]) + [999] * (5 - len(y[i:i + 5]))
        text += "%9.3f " % (30.0 + 0.02 * i) + "".join("%11.3f" % v for v in vals) + "\n"
    text += "## END=\n"
    write("scan.jcp", text)
    xj = []
    for i in range(0, 12, 5):
        x0 = f32(round(30.0 + 0.02 * i, 3))
        xj += [x0 + f32(j) * f32(0.02) for j in range(min(5, 12 - i))]
    expect("scan.jcp", xj, y, [abs(v) for v in y], 30.0, 30.22, 0.02)

    # ISIS, two banks in the plain layout: times, intensities, errors.
    text = "ISIS synthetic\nfree header line\n"
    exp = []
    for b, n in ((1, 3), (2, 4)):
        x = [1000.0 * b + 10.0 * i for i in range(n)]
        y = rng.integers(1, 90, n) / 100.0
        e = rng.integers(1, 9, n) / 1000.0
        text += f"BANK {b} {n} whatever\n" + "".join(f"{a:.1f} {v:.4f} {s:.4f}\n" for a, v, s in zip(x, y, e))
        exp.append((x, y, e))
    write("isis.dat", text)
    for b, (x, y, e) in enumerate(exp, 1):
        yy = [f32(v) * f32(1000) for v in y]
        vv = [(f32(s) * f32(1000)) ** 2 for s in e]
        vv = [v if v >= 0.1 else f32(1000) for v in vv]
        expect(f"isis_bank{b}", x, yy, vv, x[0], x[-1], 10.0)

    # PWK type: title, step, start, monitors, blocks of ten (i2, f6.0), end mark.
    y, c = counts(40), rng.integers(0, 3, 40)
    text = ("PWK synthetic title\n" + " " * 16 + "%8.3f\n" % 0.1 + "%8.3f\n" % 5.0 + "%8d%8d\n" % (2000, 1000)
            + "".join("".join("%2d%6d" % (c[j], y[j]) for j in range(i, i + 10)) + "\n" for i in range(0, 40, 10))
            + " 1 12345" * 10 + "\n" + " 0 -1000" + " 0     0" * 9 + "\n")
    write("pwk.dat", text)
    x = grid(5.0, 0.1, 40)
    expect("pwk.dat", x, y, [f32(abs(v)) * f32(2) / f32(max(k, 1)) for v, k in zip(y, c)], 5.0, float(x[-1]), 0.1)
    # Old PWK: start, step, end, then ten pairs a line.
    y, c = counts(11), rng.integers(1, 3, 11)
    text = "5.0, 0.1, 6.0\n" + "".join("".join("%2d%6d" % (c[j], y[j]) for j in range(i, min(i + 10, 11))) + "\n"
                                       for i in range(0, 11, 10))
    write("pwk_old.dat", text)
    x = grid(5.0, 0.1, 11)
    expect("pwk_old.dat", x, y, [f32(abs(v)) / f32(k) for v, k in zip(y, c)], 5.0, 6.0, 0.1)
    # PWL/PWP: ignored line, two title lines, fixed-column numbers, count,
    # pairs (i2, f8.0) ten a line, an end record.
    n = 23
    y, c = counts(n), rng.integers(-1, 4, n)
    rec4 = "%13.1f" % 123456.0 + " " * 10 + "%8.3f" % 12.5 + " " * 45 + "%9.3f%9.3f%9.3f%9.3f" % (0.1, 295.0, 0, 290.5)
    text = ("run 1234\nPWL title one\n  and two\n" + rec4 + "\n%4d\n" % n
            + "".join("".join("%2d%8d" % (c[j], y[j]) for j in range(i, min(i + 10, n))) + "\n"
                      for i in range(0, n, 10)) + "END\n")
    write("pwl.dat", text)
    x = grid(12.5, 0.1, n)
    expect("pwl.dat", x, y, [f32(abs(v)) / f32(max(k, 1)) for v, k in zip(y, c)], 12.5, float(x[-1]), 0.1)
    # NLS: a comment line, the range, blocks of ten intensities and sigmas;
    # 25 points: three blocks, the last one of five.
    y, s = counts(25), rng.integers(0, 90, 25)
    s[0] = 0
    text = "! NLS synthetic\n  2.0  0.5  14.0\n"
    for i in range(0, 25, 10):
        text += "".join("%8d" % v for v in y[i:i + 10]) + "\n" + "".join("%8d" % v for v in s[i:i + 10]) + "\n"
    write("nls.dat", text)
    x = grid(2.0, 0.5, 25)
    expect("nls.dat", x, y, [f32(v) * f32(v) if v >= 1e-5 else 1.0 for v in s], 2.0, 14.0, 0.5)
    # Counting times: title, three free lines, range, five (f6.0, f10.0) pairs a line.
    n = 7
    t, y = rng.integers(1, 4, n), counts(n)
    text = ("counting times synthetic\nline 2\nline 3\nline 4\n 10.0 0.05 10.3\n"
            + "".join("".join("%6d%10d" % (t[j], y[j]) for j in range(i, min(i + 5, n))) + "\n"
                      for i in range(0, n, 5)))
    write("times.dat", text)
    tm = f32(sum(f32(v) for v in t)) / f32(n)
    ye = [f32(v) * tm / f32(k) for v, k in zip(y, t)]
    expect("times.dat", grid(10.0, 0.05, n), ye, ye, 10.0, 10.3, 0.05)
    # Pair distribution: header to the "#L r(A)" line, then r, G, ignored, dG.
    n = 15
    r = [0.5 + 0.01 * i for i in range(n)]
    g = rng.integers(-500, 500, n) / 100.0
    dg = rng.integers(1, 50, n) / 100.0
    text = ("# PDF file\n# title= nickel G(r)\n#L r(A)  G(r)  dr  dG(r)\n"
            + "".join(f"{a:.3f} {b:.3f} 0.000 {e:.3f}\n" for a, b, e in zip(r, g, dg)))
    write("nickel.gr", text)
    expect("nickel.gr", r, g, [(f32(e)) ** 2 for e in dg], r[0], r[-1], 0.01)


def resampled():
    # XYDATA with INTER code 1: the points put on a step of 0.07 by a natural
    # cubic spline through y and through sigma.
    n = 30
    x = np.sort(5.0 + np.cumsum(rng.uniform(0.03, 0.07, n)))
    x = np.round(x, 5)
    y = np.round(1000 + 400 * np.sin(x * 3.0) + rng.uniform(0, 50, n), 5)
    s = np.round(np.sqrt(y), 5)
    text = ("XYDATA\nTITLE resampled\nCOND: none\nFILE: resample.dat\nTEMP  10.0\n"
            "INTER   1.0000  1.0000  1 0.07000 <- internal multipliers\n"
            + "".join(f"{a:14.5f}{b:14.5f}{c:14.5f}\n" for a, b, c in zip(x, y, s)))
    write("resample.dat", text)
    xf = np.array(x, dtype=f32).astype(float)
    m = int(f32(f32(xf[-1] - xf[0]) / f32(0.07)) + f32(1.05))
    grid_x = [float(f32(xf[0]) + f32(k) * f32(0.07)) for k in range(m)]
    ys = CubicSpline(xf, np.array(y, dtype=f32).astype(float), bc_type="natural")(grid_x)
    vs = np.abs(CubicSpline(xf, (np.array(s, dtype=f32).astype(float)) ** 2, bc_type="natural")(grid_x))
    expect("resample.dat", grid_x, ys, vs, grid_x[0], grid_x[-1], 0.07, ["python3-scipy"])


def separated_files():
    with open(os.path.join(ROOT, "examples", "pbso4", "neutron.dat")) as f:
        first = f.readline().split()
        y = np.array(f.read().split(), dtype=f32)
    thmin, step, thmax = f32(first[0]), f32(first[1]), f32(first[2])
    n = len(y)
    x = grid(thmin, step, n)

    def rows(values, per_line):
        return "".join(" ".join(values[i:i + per_line]) + "\n" for i in range(0, len(values), per_line))

    pairs = [f"1 {v:.0f}" for v in y]
    plain = [f"{v:.0f}" for v in y]
    refused = []
    text = ("PbSO4 GSAS, separated pairs\nInstrument parameter file: none\n"
            + f"BANK 1 {n} {(n + 9) // 10} CONST {thmin * 100:.2f} {step * 100:.2f} 0 0 STD".ljust(80) + "\n"
            + rows(pairs, 10))
    write("separated_std.gsa", text)
    refused.append(("separated_std.gsa", "GSAS", 4))
    rec4 = "%13.1f" % 123456.0 + " " * 10 + "%8.3f" % thmin + " " * 45 + "%9.3f%9.3f%9.3f%9.3f" % (step, 295.0, 0, 290.5)
    text = "run 1234\nPWL, separated pairs\n  and two\n" + rec4 + "\n%4d\n" % n + rows(pairs, 10) + "END\n"
    write("separated_pwl.dat", text)
    refused.append(("separated_pwl.dat", "PWL", 6))
    text = f"DMC, separated counts\n  comment line\n{thmin:.3f} {step:.3f} {thmax:.2f}\n" + rows(plain, 10)
    write("separated_dmc.dat", text)
    refused.append(("separated_dmc.dat", "DMC", 4))
    text = f"{thmin:.3f} {step:.3f} {thmax:.2f}\n" + rows(pairs, 10)
    write("separated_old.dat", text)
    refused.append(("separated_old.dat", "PWKOLD", 2))
    lines = [header(SCRIPT, ["python3-numpy"], source="from the layouts")]
    lines += [f"{name} {mode} {line}" for name, mode, line in refused]
    write("separated_refused.txt", "\n".join(lines) + "\n")

    var = [f32(abs(v)) if v != 0 else f32(1.0) for v in y]
    # JCAMP: each row the abscissa and five counts, separated by one blank.
    text = (f"JCAMP, separated counts\n## FIRSTX={thmin:.3f}\n## LASTX= {thmax:.3f}\n## DELTAX={step:.4f}\n"
            f"## NPOINTS={n}\n## XYDATA= X++<Y..Y>\n")
    xj = np.zeros(n, dtype=f32)
    for i in range(0, n, 5):
        a = f32("%.3f" % x[i])
        text += "%.3f " % x[i] + " ".join(plain[i:i + 5]) + "\n"
        for k in range(min(5, n - i)):
            xj[i + k] = a + f32(k) * step
    write("separated.jcp", text + "## END=\n")
    expect("separated.jcp", xj, y, var, float(thmin), float(thmax), float(step), ["python3-numpy"])
    # UDF: counts separated by commas in fields 9 and 10 wide, eight a
    # line, and 6 wide, twelve a line, the last line short.
    head = ("SampleIdent,PbSO4 neutron counts ,/\nLabdaAlpha1,1.54056,/\n"
            f"DataAngleRange,{thmin:.4f},{thmax:.4f},/\nScanStepSize,{step:.3f},/\nRawScan\n")
    for width, per in ((9, 8), (10, 8), (6, 12)):
        body = ",\n".join(",".join("%*.0f" % (width, v) for v in y[i:i + per]) for i in range(0, n, per))
        name = f"separated_{width}.udf"
        write(name, head + body + "/\n")
        xyconv(name, "philips_udf")


if __name__ == "__main__":
    os.makedirs(DATA, exist_ok=True)
    real_files()
    oracle_files()
    layout_files()
    resampled()
    separated_files()
