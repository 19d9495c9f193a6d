#!/usr/bin/env python3
"""Small runs of the facility's powder instruments in their block layouts,
with numors.json holding the values written that the run records must
equal, and hostile variants of them (sizes and counts that disagree with the
data). Writes into library/instrument/tests/data/.

    /usr/bin/python3 tools/instrument/make_numors.py
"""
import json
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), ".."))
from fixture_header import header  # noqa: E402

SCRIPT = "tools/instrument/make_numors.py"
OUT = os.path.join(os.path.dirname(__file__), "..", "..", "library", "instrument", "tests", "data")
HEAD = header(SCRIPT, [], source="from the run layouts (no outside oracle)")


def marker(letter):
    return letter * 10 + " " * 70


def count_line(*fields):
    return "".join("%8d" % f for f in fields)


def chunks(values, k):
    return [values[i:i + k] for i in range(0, len(values), k)]


def r_block(numor, texts=()):
    return [marker("R"), count_line(numor, len(texts), 7)] + list(texts)


def a_block(text, texts=()):
    n = len(text)
    lines = [text[i:i + 80].ljust(80) for i in range(0, n, 80)]
    return [marker("A"), count_line(n, len(texts))] + list(texts) + lines


def s_block():
    return [marker("S"), count_line(1, 2, 3, 4, 0, 6)]


def f_block(values, texts=()):
    out = [marker("F"), count_line(len(values), len(texts))] + list(texts)
    return out + ["".join("%16.8f" % v for v in c) for c in chunks(values, 5)]


def i_block(values, texts=()):
    out = [marker("I"), count_line(len(values), len(texts))] + list(texts)
    return out + ["".join("%8d" % v for v in c) for c in chunks(values, 10)]


def j_block(values):
    out = [marker("J"), count_line(len(values), 0)]
    return out + ["".join("%10d" % v for v in c) for c in chunks(values, 8)]


def write(name, lines):
    with open(os.path.join(OUT, name), "w") as f:
        f.write(HEAD + "\n")
        for ln in lines:
            f.write(ln.rstrip() + "\n")


def f32(x):
    """The value as a single-precision real, which the records hold."""
    import struct
    return struct.unpack("f", struct.pack("f", x))[0]


def a1(code):
    # code, user (columns 5-14), local contact and date (columns 15-32)
    return (code.ljust(4) + "jsmith".ljust(10) + "lc 12-Mar-26 10:15").ljust(80)


def header_of(text):
    return (text[4:14].ljust(10) + "   " + text[14:32]).rstrip()


def base(numor, code, title):
    return {"numor": numor, "instrument": code, "header": header_of(a1(code)), "title": title,
            "scan_type": "", "scan": [0, 0, 0], "monitor": 0, "time": 0, "wavelength": 0,
            "conditions": [0] * 5, "n_pixels": 0, "n_frames": 0, "n_angles": 0, "acq_flags": [0] * 11,
            "principal_angle": 0, "angle_calc_type": 0,
            "frame_table": None, "counts": None}


def ints_header(values):
    """I block 1 of 31 values with the given (index: value) entries."""
    v = [0] * 31
    for k, x in values.items():
        v[k - 1] = x
    return v


def reals_header(n, values):
    v = [round(0.5 + 0.25 * k, 4) for k in range(n)]
    for k, x in values.items():
        v[k - 1] = x
    return v


def pwk():
    n_pix, n_ang, n_fr = 6, 2, 3
    i1 = ints_header({4: 1, 5: n_ang, 7: n_fr, 24: n_pix})
    f1 = reals_header(50, {18: 2.4526, 46: 300.5, 47: 299.75, 48: 301.25, 49: 0.125, 50: 1.5})
    i2, ft, counts = [], [], []
    for j in range(n_fr):
        mon, t, ang = 10000 + j, 60000 + 10 * j, 10000 + 500 * j
        cells = [100 * j + i for i in range(n_pix)]
        i2 += [mon, t, ang, 77] + cells
        ft.append([f32(t * 0.001), mon, f32(ang * 0.001), 0])
        counts.append(cells)
    lines = r_block(1234) + a_block(a1("PWK")) + a_block("Fe2O3 at room temperature") + s_block()
    lines += i_block(i1) + f_block(f1) + i_block(i2)
    e = base(1234, "PWK", "Fe2O3 at room temperature")
    e.update(principal_angle=1, n_angles=n_ang, n_frames=n_fr, n_pixels=n_pix, scan_type="2theta",
             wavelength=2.4526, conditions=[300.5, 299.75, 301.25, 0.125, 1.5],
             frame_table=ft, counts=counts, time=sum(r[0] for r in ft),
             monitor=sum(r[1] for r in ft) / n_fr)
    return lines, e


def pwl(layout):
    numor = {1: 102576, 2: 102577, 3: 5}[layout]
    n_pix, n_ang = 8, 2
    title = "LaB6 layout %d" % layout
    lines = r_block(numor) + a_block(a1("PWL")) + a_block(title) + s_block()
    e = base(numor, "PWL", title)
    e.update(scan_type="2theta", n_frames=1, scan=[0, 0.2 if numor < 102577 else 0.1, 0])
    cells = [1000 + 3 * i for i in range(n_pix)]
    if layout == 1:
        i1 = ints_header({4: 2, 5: n_ang, 8: 9, 9: 3, 24: n_pix, 25: 1, 26: 2, 27: 3, 28: 4, 29: 5, 30: 6, 31: 7})
        f1 = reals_header(50, {7: 4.5, 18: 2.52, 46: 10.5, 47: 10.25, 48: 10.75, 49: 0.5, 50: 2.0})
        f2 = [120000.0, 50000.0, 333.0, 45000.0, 12500.0]
        lines += i_block(i1) + f_block(f1) + f_block(f2) + i_block(cells)
        ft = [f32(120.0), 50000.0, 333.0, f32(45.0), f32(12.5), 0]
        e.update(principal_angle=2, n_angles=n_ang, angle_calc_type=3, n_pixels=n_pix,
                 acq_flags=[1, 2, 3, 4, 5, 6, 7, 0, 0, 0, 0], wavelength=2.52,
                 conditions=[10.5, 10.25, 10.75, 0.5, 2.0], frame_table=[ft], counts=[cells],
                 time=f32(120.0), monitor=50000.0)
        e["scan"][0] = 4.5
    elif layout == 2:
        i1 = ints_header({8: 42})
        f1 = reals_header(50, {18: 1.594, 46: 4.5, 47: 4.25, 48: 4.75})
        i2 = [30000, 90000, 5500] + cells
        lines += i_block(i1) + f_block(f1) + i_block(i2)
        e.update(acq_flags=[42] + [0] * 10, wavelength=1.594, conditions=[4.5, 4.25, 4.75, 0, 0],
                 n_pixels=n_pix, monitor=30000.0, time=f32(90.0), counts=[cells])
        e["scan"][0] = f32(5.5)
    else:
        i1 = ints_header({8: 17})
        f1 = reals_header(20, {1: 25000.0, 2: 600.0, 3: 3.25, 15: 1.5, 16: 1.75, 17: 2.0, 18: 2.41})
        f2 = [float(c) + 0.5 for c in cells]
        lines += i_block(i1) + f_block(f1) + f_block(f2)
        e.update(acq_flags=[17] + [0] * 10, monitor=25000.0, time=600.0, wavelength=2.41,
                 conditions=[1.5, 1.75, 2.0, 0, 0], n_pixels=n_pix, counts=[f2])
        e["scan"][0] = 3.25
    return lines, e


def pwm():
    n_pix, n_ang, n_fr = 5, 2, 3
    a2 = ("Vanadium can, 1.5 K".ljust(72) + "omega").ljust(80)
    i1 = ints_header({4: 3, 5: n_ang, 7: n_fr, 9: 1, 24: n_pix, 25: 11, 31: 17})
    f1 = reals_header(50, {18: 1.2, 36: 5.0, 37: 0.05, 38: 2.5, 46: 1.5, 47: 1.25, 48: 1.75, 49: 0.25, 50: 3.0})
    lines = r_block(4711) + a_block(a1("PWM")) + a_block(a2) + s_block() + f_block(f1) + i_block(i1)
    ft, counts = [], []
    for j in range(n_fr):
        f = [1000.0 * (j + 1), 2000.0 + j, 50.0 * j, 10000.0 + 100 * j, 20000.0 + 100 * j]
        cells = [10 * j + i for i in range(n_pix)]
        lines += f_block(f) + i_block(cells)
        ft.append([f32(f[0] * 0.001), f[1], f[2], f32(f[3] * 0.001), f32(f[4] * 0.001)])
        counts.append(cells)
    e = base(4711, "PWM", "Vanadium can, 1.5 K")
    e.update(scan_type="omega", principal_angle=3, n_angles=n_ang, n_frames=n_fr, angle_calc_type=1,
             n_pixels=n_pix, acq_flags=[11, 0, 0, 0, 0, 0, 17, 0, 0, 0, 0], wavelength=1.2,
             scan=[5.0, 0.05, 2.5], conditions=[1.5, 1.25, 1.75, 0.25, 3.0], frame_table=ft, counts=counts,
             time=sum(r[0] for r in ft), monitor=sum(r[1] for r in ft) / n_fr)
    return lines, e


def pwn():
    f1 = reals_header(39, {1: 1.0e5, 2: 300.0, 5: 4.74, 11: 12.5, 12: 7.5})
    f2 = [290.5, 291.0, 295.0]
    lines = r_block(88) + a_block(a1("pwn")) + a_block("Title: Cu powder Subtitle: calibration") + s_block()
    lines += f_block(f1) + f_block(f2)
    counts = []
    for b in range(9):
        cells = [b * 1000 + k for k in range(64)]
        lines += i_block(cells)
        counts.append(cells)
    ft = [[0.0] * 9 for _ in range(9)]
    ft[0][:3] = [300.0, 1.0e5, 12.5]
    ft[0][3:9] = f1[30:36]
    e = base(88, "PWN", " Cu powder")
    e["header"] = header_of(a1("pwn"))
    e.update(scan_type="2Theta", monitor=1.0e5, time=300.0, wavelength=4.74, scan=[7.5, 0, 0],
             conditions=[295.0, 291.0, 290.5, 0, 0], n_pixels=64, n_frames=9, frame_table=ft, counts=counts)
    return lines, e


def a_text(text, length):
    """The text of an A block as a reader's buffer of length characters holds
    it: each 80-character line appended to the trimmed buffer with a line feed."""
    buf = ""
    for i in range(0, len(text), 80):
        buf = (buf.rstrip(" ") + text[i:i + 80].ljust(80) + "\n")[:length]
    return buf.rstrip(" ")


def pwp_title(a2):
    t = a_text(a2, 1024)
    p, q = t.find("Title :") + 1, t.find("Local") + 1
    title = t[p + 6:q - 2][:32] if q - 2 >= p + 7 else ""
    r, e = t.find("SAMPLE             :") + 1, t.find("Experimentalist") + 1
    part = t[r + 19:e - 2].rstrip() if e - 2 >= r + 20 else ""
    return (part + "--" + title.rstrip())[:32].rstrip()


def pwp():
    n = 1600
    a2 = ("Title : Ni reference".ljust(40) + " Local contact: ab".ljust(40) +
          "SAMPLE             : Ni powder".ljust(60) + " Experimentalist: cd").ljust(240)
    cells = [(k * 37) % 5000 for k in range(n)]
    lines = r_block(321) + a_block(a1("PWP")) + a_block(a2) + s_block()
    lines += f_block(reals_header(6, {4: 1.886}))
    lines += f_block([1.0, 2.0]) + f_block([3.0]) + f_block([4.0])
    lines += f_block(reals_header(52, {51: 4.5e6, 52: 1800.0}))
    lines += f_block(reals_header(6, {2: 10.0, 3: 10.5, 4: 11.0, 5: 2.35}))
    lines += j_block(cells)
    e = base(321, "PWP", pwp_title(a2))
    e.update(scan_type="2theta", n_frames=1, wavelength=1.886, monitor=4.5e6, time=1800.0,
             conditions=[10.0, 10.5, 11.0, 0, 0], scan=[2.35, f32(160.0 / n), 0], n_pixels=n, counts=[cells])
    return lines, e


def sxtal(code, q_frames=False, point=False):
    """A single-crystal run of three frames of six pixels; with q_frames its
    frames carry three angles (six values), which makes an SXK or SXL run a
    q-scan."""
    n_pix, n_fr = 6, 3
    n_ang = 3 if q_frames else 1
    numor = {"SXK": 4711, "SXL": 77, "SXN": 1000000}[code]
    a2 = ("Ho2Ti2O7 (1 1 0) scan".ljust(72) + "omega").ljust(80)
    i1 = ints_header({2: 1 if point else 2, 4: 3, 5: n_ang, 7: n_fr, 9: 2, 24: n_pix, 25: 5, 31: 9})
    f1 = reals_header(50, {})
    lines = r_block(numor) + a_block(a1(code)) + a_block(a2) + i_block(i1) + f_block(f1)
    ft, counts = [], []
    for j in range(n_fr):
        f = [2000.0 + j, 5000.0 + j, 123.0 + j] + [1000.0 * (k + 1) + j for k in range(n_ang)]
        cells = [j * 10 + i for i in range(n_pix)]
        lines += s_block() + f_block(f) + i_block(cells)
        ft.append([f32(f[0] * 0.001), f[1], f[2]] + [f32(x * 0.001) for x in f[3:]])
        counts.append(cells)
    e = {"numor": numor, "instrument": code, "header": header_of(a1(code)), "title": "Ho2Ti2O7 (1 1 0) scan",
         "scan_type": "q-scan" if q_frames and code != "SXN" else "omega",
         "principal_angle": 3, "n_angles": n_ang, "n_frames": n_fr, "angle_calc_type": 2, "n_pixels": n_pix,
         "acq_flags": [5, 0, 0, 0, 0, 0, 9, 0, 0, 0, 0], "hkl_min": f1[0:3], "angles": f1[3:8],
         "ub": [f1[8 + 3 * i + j] for j in range(3) for i in range(3)], "wavelength": f1[17],
         "hkl_max": f1[21:24], "delta_hkl": f1[24:27], "aux_real": f1[29], "scan": f1[35:38], "preset": f1[38],
         "coupling_factor": f1[42], "conditions": f1[45:50], "frame_table": ft, "counts": counts}
    return lines, e


def sxp(n_fr=6):
    """An area-detector frame file: the header, then n_fr frames of an S
    block (its count line opening with the frame number), an F block and an
    I block of 2 x 3 pixels."""
    n_pix, n_ang = 6, 1
    a2 = "Tb2Ti2O7 area scan".ljust(80)
    i1 = ints_header({4: 2, 5: n_ang, 7: n_fr, 24: n_pix})
    lines = r_block(9) + a_block(a1("SXP")) + a_block(a2) + i_block(i1) + f_block(reals_header(50, {}))
    frames = {}
    for f in range(1, n_fr + 1):
        vals = [1000.0 * f, 500.0 + f, 60.0 + f, 2000.0 + f]
        cells = [100 * f + i for i in range(n_pix)]
        lines += [marker("S"), count_line(f, 2, 3, 4, 0, 6)] + f_block(vals) + i_block(cells)
        frames[str(f)] = {"frame_table": [f32(vals[0] * 0.001), vals[1], vals[2], f32(vals[3] * 0.001)],
                          "counts": cells}
    return lines, {"numor": 9, "title": "Tb2Ti2O7 area scan", "scan_type": "", "frames": frames}


def pwp_info():
    """A PWP run whose A2 text holds TAB-separated entries and whose F blocks
    name their values in their text lines (five names of 16 columns)."""
    a2 = "Sample: Ni powder\tLocal Contact: ab\tNo colon here\tProposal: 5-21-1\t" + "x" * 40
    names = ["Wavelength", "Monitor", "Time", "Step", "Start", "Extra"]
    text1 = ["heading line", "".join(n.ljust(16) for n in names[:5]), names[5].ljust(16)]
    lines = r_block(4711) + a_block(a1("PWP")) + a_block(a2) + s_block()
    lines += f_block([1.5, 2.5, 3.5], texts=text1)
    lines += f_block([1.0, 2.0]) + f_block([3.0]) + f_block([4.0]) + f_block([5.0]) + f_block([6.0])
    lines += j_block([7, 8, 9])
    return lines


def hostile(good):
    """Variants that must fail with the error set."""
    out = {}
    lines = good["pwk"]
    # Size products past 2^31: 50000 x 50000 cells.
    i1 = ints_header({4: 1, 5: 2, 7: 50000, 24: 50000})
    out["pwk_huge.dat"] = lines[:lines.index(marker("I"))] + i_block(i1) + i_block([1, 2, 3])
    # A data count of 99999999 with three data lines.
    out["pwk_count.dat"] = [ln if ln != count_line(31, 0) else count_line(99999999, 0) for ln in lines]
    # A text count of 99999999 in the F block.
    out["pwk_text.dat"] = [ln if ln != count_line(50, 0) else count_line(50, 99999999) for ln in lines]
    # The counts block one value short of its count.
    mpwk = list(lines)
    k = len(mpwk) - 1 - mpwk[::-1].index(marker("I"))
    n = int(mpwk[k + 1][:8])
    mpwk[k + 1] = count_line(n + 11, 0)
    out["pwk_short.dat"] = mpwk
    # PWM frame count beyond what the file holds.
    m = good["pwm"]
    i1 = ints_header({4: 3, 5: 2, 7: 99999999, 24: 99999999})
    k = m.index(count_line(31, 0)) - 1
    out["pwm_huge.dat"] = m[:k] + i_block(i1) + m[k + 2 + 4:]
    return out


def instrument_files():
    """A four-circle diffractometer with its efficiencies (rows of 32 pixels,
    256 characters a line) and a Laue one with wavelength limits alone."""
    four = ["! four-circle diffractometer of the tests", "INFO Four-circle test instrument",
            "NAME  D9T", "GEOM 2 Eulerian cradle", "BLFR z-up", "DIST_UNITS mm", "ANGL_UNITS deg",
            "DET_TYPE Flat_rect ipsd 3", "DIST_DET 488.5", "WAVE 0.8405", "DIM_XY 64.0 64.0 32 4",
            "GAPS_DET 2.0 2.5", "UBMAT", "  -0.0989455  0.0045075 -0.1588914",
            "   0.0671905 -0.1487497 -0.0460609", "  -0.1005396 -0.0642365  0.0607861",
            "SETTING 1 0 0  0 1 0  0 0 1", "NUM_ANG 4", "ANG_LIMITS",
            "  2Theta  2.0 130.0 0.05", "  Omega   1.0  49.0 -0.1", "  Chi    77.0 202.0 0.0",
            "  \"Phi x\" -180.0 180.0 0.25", "NUM_DISP 1", "DISP_LIMITS", "  Z  -5.0 5.0 0.5",
            "DET_OFF 0.1 0.2 0.3", "DET_ALPHAS"]
    alphas = []
    for j in range(4):
        row = [round(0.9 + 0.001 * (i + 32 * j), 3) for i in range(32)]
        four.append("".join("%8.3f" % a for a in row))
        alphas.append(row)
    laue = ["# Laue diffractometer of the tests", "info Laue test instrument", "name LaueT",
            "geom 3 Laue cylinder", "wave_limits 0.8 4.0", "UBMAT", "0.1 0 0", "0 0.1 0", "0 0 0.1"]
    write("four_circle.instr", four)
    write("laue.instr", laue)
    return {"four_circle.instr": {"alphas": alphas}}


def main():
    os.makedirs(OUT, exist_ok=True)
    runs = {"pwk.dat": pwk(), "pwl1.dat": pwl(1), "pwl2.dat": pwl(2), "pwl3.dat": pwl(3),
            "pwm.dat": pwm(), "pwn.dat": pwn(), "pwp.dat": pwp()}
    expected = {}
    for name, (lines, e) in runs.items():
        write(name, lines)
        expected[name] = e
    sruns = {"sxk.dat": sxtal("SXK"), "sxk_q.dat": sxtal("SXK", q_frames=True), "sxl.dat": sxtal("SXL"),
             "sxn_q.dat": sxtal("SXN", q_frames=True), "sxl_point.dat": sxtal("SXL", point=True)}
    for name, (lines, e) in sruns.items():
        write(name, lines)
        expected[name] = e
    write("pwp_info.dat", pwp_info())
    lines, e = sxp()
    write("sxp.dat", lines)
    expected["sxp.dat"] = e
    # A frame file whose header declares more frames than it holds.
    lines, e = sxp()
    write("sxp_short.dat", [ln if ln != count_line(31, 0) else ln for ln in lines][:len(lines) - 2 * 9])
    good = {"pwk": runs["pwk.dat"][0], "pwm": runs["pwm.dat"][0]}
    for name, lines in hostile(good).items():
        write(name, lines)
    expected.update(instrument_files())
    with open(os.path.join(OUT, "numors.json"), "w") as f:
        f.write(HEAD + "\n")
        json.dump(expected, f, indent=1, sort_keys=True)
        f.write("\n")


if __name__ == "__main__":
    main()
