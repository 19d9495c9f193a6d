#!/usr/bin/python3
"""Data files of every layout of the profile readers, and what the readers
must make of them.

Run with Debian's /usr/bin/python3 (numpy) and libxy-bin's xyconv on the
PATH, from the top of the repository:

    /usr/bin/python3 tools/profile_data/make_layouts.py

The round-robin counts of examples/pbso4 (neutron.dat, xray.dat) are written
in each layout; the expected points are computed here in float32 from the
layout's rules, and for UXD, UDF, XRDML (blocks summed), the Xcelerator CSV
point rows and the synchrotron block layout they are also checked against
what xyconv reads from the same file. Small synthetic files cover the
dead-time scans, the position-sensitive detector, the multi-bank TOF data
and the GSAS ALT banks.

The same counts are also written as other programs write these layouts,
each value separated from the next (separated_layouts): rows of counts
separated by one blank in the layouts of fixed columns (Ins 1 and 3, a
GSAS STD bank), which must be refused naming the first data line, never
read as glued numbers; the rows of a JCP file separated by blanks, and UDF
counts separated by commas in fields 9, 10 and 6 wide (the last line
short), which the layouts describe so and which must read as written
(UDF also against xyconv).

Writes into refinement/profile_data/tests/data/layouts/:
  <case>.<ext>   the data file
  <case>.txt     INSTR, extension; NPTS, Thmin, Step, Thmax, Cnorm, TSAMP,
                 Equal_Step; TOFRG window; then X Y VAR IWW per point
  refused.txt    the files to refuse: case, INSTR, extension, the line named
"""
import os
import subprocess
import sys

import numpy as np

sys.path.insert(0, os.path.join(os.path.dirname(__file__), ".."))
from fixture_header import header  # noqa: E402

F = np.float32
OUT = "refinement/profile_data/tests/data/layouts"
HEAD = header("tools/profile_data/make_layouts.py", ["python3-numpy", "libxy-bin"])


def counts(name):
    with open(f"examples/pbso4/{name}.dat") as f:
        first = f.readline().split()
        rest = f.read().split()
    return F(first[0]), F(first[1]), F(first[2]), np.array(rest, dtype=np.float32)


def grid(thmin, step, n):
    return F(thmin) + np.arange(n, dtype=np.float32) * F(step)


def seqsum(a):
    """Sum in float32, point after point, as the reader adds."""
    s = F(0.0)
    for v in np.asarray(a, dtype=np.float32):
        s = F(s + v)
    return s


def mean_ratio(var, y):
    return F(seqsum(F(var) / np.maximum(F(y), F(0.001))) / F(len(y)))


def xyconv(kind, path, text=None):
    src = path
    if text is not None:
        src = path + ".xyconv"
        with open(src, "w") as f:
            f.write(text)
    out = subprocess.run(["xyconv", "-t", kind, src, "-"], capture_output=True, text=True, check=True).stdout
    if text is not None:
        os.remove(src)
    blocks, cur = [], []
    for line in out.splitlines():
        if line.startswith("### block"):
            if cur:
                blocks.append(np.array(cur))
            cur = []
            continue
        if not line.strip() or line.startswith("#"):
            continue
        cur.append([float(v) for v in line.split()[:2]])
    if cur:
        blocks.append(np.array(cur))
    return blocks


def write_case(name, ext, instr, data_text, x, y, var, iww=None, tsamp=0.0, cnorm=1.0, equal=1,
               rng=None, window=(0.0, 0.0)):
    path = f"{OUT}/{name}{ext}"
    with open(path, "w", newline="") as f:
        f.write(data_text)
    n = len(y)
    if iww is None:
        iww = np.ones(n, dtype=int)
    thmin, step, thmax = rng if rng else (x[0], x[1] - x[0], x[-1])
    with open(f"{OUT}/{name}.txt", "w") as f:
        f.write(HEAD + "\n")
        f.write(f"{instr} {ext}\n")
        f.write(f"{n} {float(F(thmin))!r} {float(F(step))!r} {float(F(thmax))!r} {float(F(cnorm))!r} "
                f"{float(F(tsamp))!r} {equal}\n")
        f.write(f"{window[0]!r} {window[1]!r}\n")
        for a, b, c, d in zip(x, y, var, iww):
            f.write(f"{float(F(a))!r} {float(F(b))!r} {float(F(c))!r} {int(d)}\n")
    return path


def fixed(fmt, values):
    return "".join(fmt % v for v in values)


def lines_of(values, per, fmt):
    return "".join(fixed(fmt, values[i:i + per]) + "\n" for i in range(0, len(values), per))


def jcp_rows(x, y, step, xfmt, values):
    """The XYDATA rows of a JCP file, an abscissa written xfmt and five
    intensities written by values(row) each; and the abscissae the reader
    makes of them (a row's first and the step)."""
    n = len(y)
    text, xj = "", np.zeros(n, dtype=np.float32)
    for i in range(0, n, 5):
        a = F(xfmt.strip() % x[i])
        text += xfmt % x[i] + values(y[i:i + 5]) + "\n"
        for k in range(min(5, n - i)):
            xj[i + k] = F(a + F(F(k) * step))
    return text, xj


def neutron_layouts():
    thmin, step, thmax, y = counts("neutron")
    n = len(y)
    x = grid(thmin, step, n)
    sig = np.sqrt(y.astype(np.float64))
    # 1: range, then (counter count, intensity) pairs.
    pairs = [(1, v) for v in y]
    text = f"{thmin:.3f} {step:.3f} {thmax:.2f}\n"
    text += "".join("".join("%2d%6.0f" % p for p in pairs[i:i + 10]) + "\n" for i in range(0, n, 10))
    write_case("neutron_1", ".dat", 1, text, x, y, y, rng=(thmin, step, thmax))
    # 3: run header, twelve values (Thmin field 3, Step field 9, TSAMP 12).
    vals = [1234.0, 5678.0, thmin, 1.0, 2.0, 3.0, 4.0, 5.0, step, 6.0, 7.0, 295.5]
    text = "    1\n PbSO4 round robin D1A       ILL\n 0 4711\n"
    text += "%13.0f%9.0f " % (vals[0], vals[1]) + "".join("%8.3f " % v for v in vals[2:]) + "\n"
    text += "%4d%s\n" % (n, " counts")
    text += "".join("".join("%2d%8.0f" % p for p in pairs[i:i + 10]) + "\n" for i in range(0, n, 10))
    text += "%10d\n" % 2
    write_case("neutron_3", ".dat", 3, text, x, y, y, tsamp=295.5,
               rng=(thmin, step, F(thmin + F(F(n - 1) * step))))
    # 4: comments, range, blocks of ten intensities and ten deviations.
    text = "! PbSO4 round robin\n! deviation blocks\n"
    text += f"{thmin:.3f} {step:.3f} {thmax:.2f}\n"
    for i in range(0, n, 10):
        text += fixed("%8.0f", y[i:i + 10]) + "\n" + fixed("%8.1f", sig[i:i + 10]) + "\n"
    s1 = np.array(["%8.1f" % v for v in sig], dtype=np.float32)
    var4 = F(s1 * s1)
    write_case("neutron_4", ".dat", 4, text, x, y, var4, cnorm=mean_ratio(var4, y), rng=(thmin, step, thmax))
    # 5: title lines, parameters with monitors, range, counts and deviations.
    text = "PbSO4\nround robin\ncounts with monitor\n! a comment\n"
    text += f"{n} 300.0 295.0 1 1000000 1000000\n{thmin:.3f} {step:.3f} {thmax:.2f}\n"
    text += lines_of(list(y), 10, " %.0f")
    text += lines_of(list(sig), 8, " %.7f")
    s5 = np.array(["%.7f" % v for v in sig], dtype=np.float32)
    var5 = F(s5 * s5)
    write_case("neutron_5", ".dat", 5, text, x, y, var5, tsamp=300.0,
               cnorm=F(seqsum(var5 / y) / F(n)), rng=(thmin, step, thmax))
    # 6: title, step, start, monitors, pairs up to the -1000 line; the ten
    # points before that line do not count.
    text = f"PbSO4 D1A monitor ratio TSAMP 4.2\n{'':16s}{step:8.3f}\n{thmin:8.3f}\n{1.0e6:8.0f}{1.0e6:8.0f}\n"
    ext = list(pairs) + [(1, 0.0)] * 10
    text += "".join("".join("%2d%6.0f" % p for p in ext[i:i + 10]) + "\n" for i in range(0, len(ext), 10))
    text += "".join("%2d%6.0f" % p for p in [(1, -1000.0)] + [(0, 0.0)] * 9) + "\n"
    write_case("neutron_6", ".dat", 6, text, x, y, y, tsamp=4.2,
               rng=(thmin, step, F(thmin + F(F(n - 1) * step))))
    # 7: count, temperature, title, then five (X, Y, sigma) triplets a line.
    s7 = np.sqrt(2.0 * y.astype(np.float64))
    trip = [(a, b, c) for a, b, c in zip(x, y, s7)]
    text = "%5d %5.0f %s\n" % (n, 300.0, "PbSO4 synchrotron triplets")
    text += "".join("".join("%7.2f %8.1f %5.1f" % t for t in trip[i:i + 5]) + "\n" for i in range(0, n, 5))
    xr = np.array(["%7.2f" % v for v in x], dtype=np.float32)
    sr = np.array(["%5.1f" % v for v in s7], dtype=np.float32)
    var7 = F(F(F(0.5) * sr) * sr)
    write_case("neutron_7", ".dat", 7, text, xr, y, var7, tsamp=300.0, cnorm=mean_ratio(var7, y), equal=0,
               rng=(xr[0], F(xr[1] - xr[0]), xr[-1]))
    # 8: two title lines, range, intensities, deviations (ten a line each).
    text = "PbSO4 synchrotron blocks TSAMP 10.0\nsecond title\n"
    text += f"{thmin:.3f} {step:.3f} {thmax:.2f}\n"
    text += lines_of(list(y), 10, "%8.0f") + lines_of(list(sig), 10, "%8.3f")
    s8 = np.array(["%8.3f" % v for v in sig], dtype=np.float32)
    var8 = F(s8 * s8)
    path = write_case("neutron_8", ".dat", 8, text, x, y, var8, tsamp=10.0, cnorm=mean_ratio(var8, y),
                      rng=(thmin, step, thmax))
    (b,) = xyconv("riet7", path)
    assert len(b) == n and np.allclose(b[:, 1], y) and np.allclose(b[:, 0], x, atol=1e-4)
    # 11: four heading lines, range, (time, count) pairs; equal times.
    text = "PbSO4 variable time TSAMP 77.0\nline 2\nline 3\nline 4\n"
    text += f"{thmin:.3f} {step:.3f} {thmax:.2f}\n"
    tp = [(10.0, v) for v in y]
    text += "".join("".join("%6.0f%10.0f" % t for t in tp[i:i + 5]) + "\n" for i in range(0, n, 5))
    write_case("neutron_11", ".dat", 11, text, x, y, y, tsamp=77.0, rng=(thmin, step, thmax))
    # GSAS STD, constant-wavelength: coefficients in centidegrees.
    text = "PbSO4 round robin GSAS\nInstrument parameter file: none\n"
    nrec = (n + 9) // 10
    text += ("BANK 1 %d %d CONST %.2f %.2f 0 0 STD" % (n, nrec, thmin * 100, step * 100)).ljust(80) + "\n"
    text += "".join("".join("%2d%6.0f" % p for p in pairs[i:i + 10]).ljust(80) + "\n" for i in range(0, n, 10))
    t0, st = F(F(thmin * 100) / F(100.0)), F(F(step * 100) / F(100.0))
    write_case("neutron_gsas_std", ".gsa", 12, text, grid(t0, st, n), y, y,
               rng=(t0, st, F(t0 + F(F(n - 1) * st))))


def xray_layouts():
    thmin, step, thmax, y = counts("xray")
    n = len(y)
    x = grid(thmin, step, n)
    var = np.where(y > 1e-5, y, F(1.0)).astype(np.float32)
    # UXD, two columns of 2theta and counts.
    text = ("; PbSO4 round robin\n_FILEVERSION=1\n_DRIVE='COUPLED'\n_STEPTIME=1.0\n"
            f"_STEPSIZE={step:.3f}\n_STEPCOUNT={n}\n_START={thmin:.3f}\n_2THETACOUNTS\n")
    text += "".join("%10.4f %10.0f\n" % (a, b) for a, b in zip(x, y))
    path = write_case("xray_uxd", ".uxd", 9, text, x, y, var, rng=(thmin, step, F(thmin + F(F(n - 1) * step))))
    (b,) = xyconv("uxd", path)
    assert len(b) == n and np.allclose(b[:, 1], y)
    # UXD, counts per second in one column: the reader multiplies by the
    # step time, xyconv reads them as they stand.
    cps = (y / 4.0).astype(np.float64)
    text = ("; PbSO4 round robin, counts per second\n_DRIVE='COUPLED'\n_STEPTIME=4.0\n"
            f"_STEPSIZE={step:.3f}\n_START={thmin:.3f}\n_2THETACPS\n")
    text += "".join("%10.4f\t%12.2f\n" % (a, b) for a, b in zip(x, cps))
    yc = np.array(["%12.2f" % v for v in cps], dtype=np.float32) * F(4.0)
    path = write_case("xray_uxd_cps", ".uxd", 9, text, x, yc, np.where(yc > 1e-5, yc, F(1.0)),
                      rng=(thmin, step, F(thmin + F(F(n - 1) * step))))
    (b,) = xyconv("uxd", path)
    assert len(b) == n and np.allclose(b[:, 1] * 4.0, yc)
    # UDF: comma keywords, eight counts a line.
    text = ("SampleIdent,PbSO4 round robin ,/\nLabdaAlpha1,1.54056,/\nLabdaAlpha2,1.54439,/\n"
            f"RatioAlpha21,0.50000,/\nDataAngleRange,{thmin:.4f},{thmax:.4f},/\nScanStepSize,{step:.3f},/\n"
            "RawScan\n")
    rows = [", ".join("%7.0f" % v for v in y[i:i + 8]) for i in range(0, n, 8)]
    text += ",\n".join(rows) + ",/\n"
    nu = int(F(F(F(thmax - thmin) / step) + F(1.2)))
    assert nu == n
    path = write_case("xray_udf", ".udf", 13, text, x, y, var, rng=(thmin, step, F(thmin + F(F(n - 1) * step))))
    (b,) = xyconv("philips_udf", path)
    assert len(b) == n and np.allclose(b[:, 1], y)
    # XRDML: three scans whose sum is the pattern.
    s1 = np.floor(y / 3.0)
    s2 = np.floor((y - s1) / 2.0)
    s3 = y - s1 - s2
    text = '<?xml version="1.0" encoding="UTF-8"?>\n<xrdMeasurements>\n<xrdMeasurement measurementType="Scan">\n'
    for s in (s1, s2, s3):
        text += ('<scan>\n<dataPoints>\n<positions axis="2Theta" unit="deg">\n'
                 f"<startPosition>{thmin:.4f}</startPosition>\n<endPosition>{thmax:.4f}</endPosition>\n"
                 "</positions>\n<intensities unit=\"counts\">" + " ".join("%.0f" % v for v in s) +
                 "</intensities>\n</dataPoints>\n</scan>\n")
    text += "</xrdMeasurement>\n</xrdMeasurements>\n"
    st = F(F(thmax - thmin) / F(n - 1))
    xg = grid(thmin, st, n)
    path = write_case("xray_xrdml", ".xrdml", 13, text, xg, y, var, rng=(thmin, st, thmax))
    blocks = xyconv("xrdml", path)
    assert len(blocks) == 3 and np.allclose(sum(bl[:, 1] for bl in blocks), y)
    # Xcelerator CSV: heading keywords, then the point rows.
    pts = "Angle,Intensity\n" + "".join("%.3f,%.0f\n" % (a, b) for a, b in zip(x, y))
    text = (f"[Measurement conditions]\nTitle 1,PbSO4 round robin\nK-Alpha1 wavelength,1.54056\n"
            f"K-Alpha2 wavelength,1.54439\nRatio K-Alpha2/K-Alpha1,0.5\n"
            f"Data angle range,{thmin:.3f},{thmax:.3f}\nScan step size,{step:.3f}\nNo. of points,{n}\n"
            "[Scan points]\n" + pts)
    xc = np.array(["%.3f" % v for v in x], dtype=np.float32)
    path = write_case("xray_csv", ".csv", 13, text, xc, y, var, equal=0, rng=(thmin, step, thmax))
    (b,) = xyconv("csv", path, pts)
    assert len(b) == n and np.allclose(b[:, 1], y) and np.allclose(b[:, 0], xc, atol=1e-6)
    # JCP: "##" labels, records of an abscissa and five intensities.
    text = (f"## TITLE= PbSO4 round robin\n##$WAVELENGTH ALPHA1= 1.54056\n##$WAVELENGTH ALPHA2= 1.54439\n"
            f"##$INTENSITY RATIO ALPHA2/ALPHA1= 0.5\n## FIRSTX= {thmin:.3f}\n## LASTX= {thmax:.3f}\n"
            f"## DELTAX= {step:.4f}\n## NPOINTS= {n}\n## XYDATA= X++<Y..Y>\n")
    rows, xj = jcp_rows(x, y, step, "%9.3f ", lambda row: "".join("%11.3f" % v for v in row))
    text += rows + "## END=\n"
    write_case("xray_jcp", ".jcp", 13, text, xj, y, var, equal=0, rng=(thmin, step, thmax))
    # GSAS ESD: (intensity, deviation) pairs, five a record.
    sig = np.sqrt(y.astype(np.float64))
    flat = [v for a, b in zip(y, sig) for v in (a, b)]
    nrec = (n + 4) // 5
    text = "PbSO4 round robin X-ray GSAS ESD\n"
    text += ("BANK 1 %d %d CONST %.2f %.2f 0 0 ESD" % (n, nrec, thmin * 100, step * 100)).ljust(80) + "\n"
    text += "".join("".join("%8.0f%8.3f" % (flat[i], flat[i + 1]) for i in range(j, min(j + 10, 2 * n), 2))
                    .ljust(80) + "\n" for j in range(0, 2 * n, 10))
    se = np.array(["%8.3f" % v for v in sig], dtype=np.float32)
    ve = F(se * se)
    t0, st = F(F(thmin * 100) / F(100.0)), F(F(step * 100) / F(100.0))
    write_case("xray_gsas_esd", ".gsa", 12, text, grid(t0, st, n), y, ve, cnorm=mean_ratio(ve, y),
               rng=(t0, st, F(t0 + F(F(n - 1) * st))))


def synthetic_layouts():
    rnd = np.random.default_rng(47)
    # 2: position-sensitive detector, 400 cells from twice the first angle.
    y = rnd.integers(100, 5000, 400).astype(np.float32)
    text = "01-JAN-90\nPSD test\n 7 1234\nline four\nline five\n"
    for k in range(40):
        text += "%7.3f" % (5.0 + 4.0 * k) + fixed("%6.0f", y[10 * k:10 * k + 10]) + "\n"
    ye = y.copy()
    ye[0], ye[-1] = ye[1], ye[-2]
    write_case("psd_2", ".dat", 2, text, grid(F(10.0), F(0.2), 400), ye, ye, tsamp=1234.0,
               rng=(F(10.0), F(0.2), F(F(10.0) + F(79.8))))
    # -4: two AUG86 segments with dead time, monitors and background rate.
    tau, norm = F(2.4621e-6), F(1.0e5)
    segs = [(10.0, 0.1, 11.0, 5.0, 100.0, 0.5), (11.0, 0.1, 12.5, 5.0, 50.0, 0.3)]
    text = "AUG86%-56s\n" % " dead-time corrected scans" + "%8d%8.0f%10.0f\n" % (2, float(norm), 0.0)
    X, Y, V = [], [], []
    thmin = F(segs[0][0])
    for s, (x1, st, x2, t, m0, b) in enumerate(segs):
        text += fixed("%8.1f", (x1, st, x2, t, m0, b)) + "\n"
        nseg = int(F(F(F(x2) - F(x1)) / F(st)) + F(1.5))
        cnt = rnd.integers(1000, 90000, nseg).astype(np.float32)
        mon = rnd.integers(20000, 30000, nseg).astype(np.float32)
        for k in range(nseg):
            text += " " * 51 + "%10.0f %10.0f\n" % (cnt[k], mon[k])
            if s > 0 and k == 0:
                continue
            j = len(Y) + 1
            r = F(F(cnt[k]) / F(t))
            f = F(F(1.0) - F(r * tau))
            dm = F(F(mon[k]) - F(m0))
            d = F(F(F(f * F(t)) * dm) / norm)
            yy = F(F(norm * F(F(r / f) - F(b))) / dm)
            if abs(yy) < 0.01:
                yy = F(1.0)
            X.append(F(thmin + F(F(j - 1) * F(st))))
            Y.append(yy)
            V.append(F(F(cnt[k]) / F(d * d)))
    Y, V = np.array(Y, dtype=np.float32), np.array(V, dtype=np.float32)
    write_case("scans_m4", ".dat", -4, text, np.array(X), Y, V, cnorm=F(seqsum(V / Y) / F(len(Y))),
               rng=(thmin, F(segs[1][1]), F(segs[1][2])))
    # 14: multi-bank TOF data, two banks; the second RALF-binned file is a
    # case of its own. fac_y 2.5, a TOFRG window on the first bank.
    for name, ralf in (("multibank_14", False), ("multibank_14_ralf", True)):
        tof = (F(2000.0) + np.arange(60, dtype=np.float32) * F(8.0) * (1 + np.arange(60) / 200.0)).astype(np.float32)
        yy = rnd.uniform(0.5, 3.0, 60).astype(np.float32)
        ss = (np.sqrt(yy) / 10.0).astype(np.float32)
        fy = F(2.5)
        text = "PbSO4 TOF banks T=295.5K\nInstrument: HRPD\nRun number : HRPD 31415\nfac_y 2.5\n"
        text += "BANK 1 %s\n" % ("RALF" if ralf else "STD")
        rows = ["%.3f %.6f %.6f" % (a, b, c) for a, b, c in zip(tof, yy, ss)]
        text += "# a comment\n" + "\n".join(rows) + "\n"
        xs = np.array(["%.3f" % v for v in tof], dtype=np.float32)
        ys = np.array(["%.6f" % v for v in yy], dtype=np.float32)
        sd = np.array(["%.6f" % v for v in ss], dtype=np.float32)
        window = (0.0, 0.0) if ralf else (2100.0, 2400.0)
        keep = np.ones(60, bool) if ralf else (xs >= F(2100.0)) & (xs <= F(2400.0))
        xs, ys, sd = xs[keep], ys[keep], sd[keep]
        Yv = F(fy * ys)
        Vv = F(F(fy * sd) * F(fy * sd))
        if ralf:
            d = F(xs[1:] - xs[:-1])
            Yv = F(Yv[:-1] / d)
            Vv = F(Vv[:-1] / F(d * d))
        iww = np.maximum(1, np.floor(Yv / Vv + 0.5)).astype(int)
        steps = seqsum(F(xs[1:] - xs[:-1]))
        k = len(xs) - 1 - (1 if ralf else 0)
        write_case(name, ".dat", 14, text, xs[:len(Yv)], Yv, Vv, iww=iww, tsamp=295.5, equal=0,
                   rng=(xs[0], F(steps / F(k)), xs[len(Yv) - 1]), window=window)
    # GSAS ALT, RALF and CONST binning, TOF in 1/32 microseconds.
    for name, bintyp in (("gsas_alt_ralf", "RALF"), ("gsas_alt_const", "CONST")):
        n = 22
        t32 = np.round(64000.0 + np.arange(n) * 320.0 * (1 + np.arange(n) / 50.0)).astype(np.float32)
        yy = rnd.uniform(0.5, 9.0, n)
        ss = rnd.uniform(0.05, 0.9, n)
        trip = [(a, b, c) for a, b, c in zip(t32, yy, ss)]
        text = "PbSO4 TOF GSAS ALT\n"
        text += ("BANK 1 %d %d %s 64000.0 320.0 0 0 ALT" % (n, (n + 3) // 4, bintyp)).ljust(80) + "\n"
        # f7.4 and f5.2 read with the implied decimals of their fields.
        text += "".join("".join("%8.0f%7d%5d" % (a, round(b * 1e4), round(c * 1e2)) for a, b, c in trip[i:i + 4])
                        .ljust(80) + "\n" for i in range(0, n, 4))
        tx = F(t32 / F(32.0))
        yr = np.array([F(round(b * 1e4)) / F(1e4) for b in yy], dtype=np.float32)
        sr = np.array([F(round(c * 1e2)) / F(1e2) for c in ss], dtype=np.float32)
        if bintyp == "RALF":
            d = F(tx[1:] - tx[:-1])
            Yv = F(F(F(1000.0) * yr[:-1]) / d)
            sv = F(F(F(1000.0) * sr[:-1]) / d)
            Vv = F(sv * sv)
            rng = (F(F(64000.0) / F(32.0)), F(F(320.0) / F(32.0)), tx[n - 2])
            write_case(name, ".gsa", 12, text, tx[:-1], Yv, Vv, cnorm=mean_ratio(Vv, Yv), equal=0, rng=rng)
        else:
            Vv = F(sr * sr)
            write_case(name, ".gsa", 12, text, tx, yr, Vv, cnorm=mean_ratio(Vv, yr), equal=1,
                       rng=(F(64000.0), F(320.0), tx[-1]))


def separated_layouts():
    thmin, step, thmax, y = counts("neutron")
    n = len(y)
    x = grid(thmin, step, n)
    refused = []

    def separated_pairs(per_line):
        return "".join(" ".join("1 %.0f" % v for v in y[i:i + per_line]) + "\n" for i in range(0, n, per_line))

    # Ins 1: the range line, then the pairs separated by one blank.
    text = f"{thmin:.3f} {step:.3f} {thmax:.2f}\n" + separated_pairs(10)
    with open(f"{OUT}/separated_1.dat", "w") as f:
        f.write(text)
    refused.append(("separated_1", 1, ".dat", 2))
    # Ins 3: the run header, then the pairs separated by one blank.
    vals = [1234.0, 5678.0, thmin, 1.0, 2.0, 3.0, 4.0, 5.0, step, 6.0, 7.0, 295.5]
    text = "    1\n PbSO4 round robin D1A       ILL\n 0 4711\n"
    text += "%13.0f%9.0f " % (vals[0], vals[1]) + "".join("%8.3f " % v for v in vals[2:]) + "\n"
    text += "%4d%s\n" % (n, " counts") + separated_pairs(10) + "%10d\n" % 2
    with open(f"{OUT}/separated_3.dat", "w") as f:
        f.write(text)
    refused.append(("separated_3", 3, ".dat", 6))
    # A GSAS STD bank whose pairs are separated by one blank.
    nrec = (n + 9) // 10
    text = "PbSO4 round robin GSAS\nInstrument parameter file: none\n"
    text += ("BANK 1 %d %d CONST %.2f %.2f 0 0 STD" % (n, nrec, thmin * 100, step * 100)).ljust(80) + "\n"
    text += separated_pairs(10)
    with open(f"{OUT}/separated_gsas_std.gsa", "w") as f:
        f.write(text)
    refused.append(("separated_gsas_std", 12, ".gsa", 4))
    with open(f"{OUT}/refused.txt", "w") as f:
        f.write(HEAD + "\n")
        f.write("".join(f"{name} {instr} {ext} {line}\n" for name, instr, ext, line in refused))

    var = np.where(y > 1e-5, y, F(1.0)).astype(np.float32)
    # JCP: each row the abscissa and five counts, separated by one blank.
    text = (f"## TITLE= PbSO4 neutron counts\n## FIRSTX= {thmin:.3f}\n## LASTX= {thmax:.3f}\n"
            f"## DELTAX= {step:.4f}\n## NPOINTS= {n}\n## XYDATA= X++<Y..Y>\n")
    rows, xj = jcp_rows(x, y, step, "%.3f ", lambda row: " ".join("%.0f" % v for v in row))
    text += rows + "## END=\n"
    write_case("separated_jcp", ".jcp", 13, text, xj, y, var, equal=0, rng=(thmin, step, thmax))
    # UDF: counts separated by commas in fields 9 and 10 wide, eight a line,
    # and 6 wide with a short last line.
    head = ("SampleIdent,PbSO4 neutron counts ,/\nLabdaAlpha1,1.54056,/\n"
            f"DataAngleRange,{thmin:.4f},{thmax:.4f},/\nScanStepSize,{step:.3f},/\nRawScan\n")
    nu = int(F(F(F(thmax - thmin) / step) + F(1.2)))
    assert nu == n
    for width, per in ((9, 8), (10, 8), (6, 12)):
        rows = [",".join("%*.0f" % (width, v) for v in y[i:i + per]) for i in range(0, n, per)]
        assert len(y) % per != 0 or width != 6
        text = head + ",\n".join(rows) + "/\n"
        path = write_case(f"separated_udf_{width}", ".udf", 13, text, x, y, var,
                          rng=(thmin, step, F(thmin + F(F(n - 1) * step))))
        (b,) = xyconv("philips_udf", path)
        assert len(b) == n and np.array_equal(b[:, 1], y.astype(np.float64))


if __name__ == "__main__":
    os.makedirs(OUT, exist_ok=True)
    neutron_layouts()
    xray_layouts()
    synthetic_layouts()
    separated_layouts()
