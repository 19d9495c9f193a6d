#!/usr/bin/python3
"""The refinement job of the refinement benchmark of bench/qd2k_lidocaine_bench.cpp: an observed pattern
of lidocainementhol and the control files that refine it.

    /usr/bin/python3 tools/qd2k/lidocaine_fit_job.py CALC.pcr CALC.prf CODE

CALC.pcr is the X-ray calculation that bench/qd2k_lidocaine_bench.cpp sets up
(0.49 angstrom, 2 to 60 degrees by 0.002, 29,001 points) and CALC.prf its
calculated profile. Writes CODE.dat, the observed counts in the free
format ("Thmin Step Thmax title", then the counts): the calculated peaks at
a twentieth of their height over the same background, with Poisson noise
(numpy's default generator, seed 140, so the file is the same every run),
and CODE1.pcr and CODE2.pcr, the refinement (Job 0) of that pattern with 1
and 2 cycles from a moved start: scale, zero, the three cell lengths and
U, V, W refined, 8 parameters (Eps 0.001, the least the cycle line takes,
so that the second cycle runs; the control file is not rewritten). The
cycle's cost is the time of CODE2 less that of CODE1.
Run with /usr/bin/python3 (python3-numpy).
"""
import sys

import numpy as np

POINTS = 29001
SHARE = 0.05  # of the calculated peaks in the observed pattern
SEED = 140
# The start (the calculation's values: scale 0.001 and zero 0 by the
# calculation's own control file, the cell and widths as importa wrote
# them) moved by these.
START = {"scale": 0.10000e-02 * SHARE * 1.2, "zero": 0.01, "cell": (0.002, 0.003, 0.003),
         "uvw": (0.0050, -0.0070, 0.0060)}


def profile(prf):
    """The calculated counts and the background of the profile file."""
    with open(prf) as f:
        lines = f.readlines()
    start = next(i for i, line in enumerate(lines) if line.lstrip().startswith("2Theta")) + 1
    rows = [line.split() for line in lines[start:start + POINTS]]
    two_theta = np.array([float(r[0]) for r in rows])
    calc = np.array([float(r[2]) for r in rows])
    back = np.array([float(r[4]) for r in rows])
    return two_theta, calc, back


def observed(prf, path):
    two_theta, calc, back = profile(prf)
    counts = np.random.default_rng(SEED).poisson(np.maximum((calc - back) * SHARE + back, 0.0))
    step = (two_theta[-1] - two_theta[0]) / (len(two_theta) - 1)
    with open(path, "w") as f:
        f.write("%.4f %.4f %.4f lidocainementhol, calculated with Poisson noise\n"
                % (two_theta[0], step, two_theta[-1]))
        for k in range(0, len(counts), 10):
            f.write("".join("%8d" % c for c in counts[k:k + 10]) + "\n")


def control(calc_pcr, cycles):
    with open(calc_pcr) as f:
        lines = f.read().split("\n")
    out = []
    k = 0
    while k < len(lines):
        line = lines[k]
        out.append(line)
        head = line.lstrip()
        if head.startswith("!Job Npr"):
            words = lines[k + 1].split()
            words[0] = "0"  # X-ray pattern refinement
            out.append("".join("%4s" % w for w in words))
            k += 1
        elif head.startswith("!Ipr Ppl"):
            words = lines[k + 1].split()
            words[4] = "0"  # the control file kept as it is
            words[10] = "0"  # free-format data
            out.append("".join("%4s" % w for w in words))
            k += 1
        elif head.startswith("!NCY"):
            words = lines[k + 1].split()
            out.append("%3d  0.001  " % cycles + "  ".join(words[2:]))
            k += 1
        elif "!Number of refined parameters" in line:
            out[-1] = "       8    !Number of refined parameters"
        elif head.startswith("!  Zero"):
            out.append("  %.5f   21.0  0.00000    0.0  0.00000    0.0 0.000000    0.00   0" % START["zero"])
            k += 1
        elif head.startswith("!  Scale"):
            words = lines[k + 1].split()
            out.append("  %.5E   " % START["scale"] + "   ".join(words[1:]))
            out.append("    11.00000     0.000     0.000     0.000     0.000     0.000")
            k += 2
        elif head.startswith("!       U         V          W"):
            words = lines[k + 1].split()
            words[:3] = ["%.6f" % v for v in START["uvw"]]
            out.append("   " + "   ".join(words))
            out.append("     31.000     41.000     51.000      0.000      0.000      0.000      0.000")
            k += 2
        elif head.startswith("!     a          b         c"):
            words = lines[k + 1].split()
            cell = [float(w) + d for w, d in zip(words[:3], START["cell"])]
            out.append("   " + "  ".join("%.6f" % v for v in cell) + "  " + "  ".join(words[3:6]))
            out.append("   61.00000   71.00000   81.00000    0.00000    0.00000    0.00000")
            k += 2
        k += 1
    return "\n".join(out)


def main(argv):
    if len(argv) != 4:
        sys.stderr.write(__doc__)
        return 2
    calc_pcr, calc_prf, code = argv[1:]
    observed(calc_prf, code + ".dat")
    for cycles in (1, 2):
        with open("%s%d.pcr" % (code, cycles), "w") as f:
            f.write(control(calc_pcr, cycles))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
