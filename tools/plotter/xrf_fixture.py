#!/usr/bin/python3
"""The peak-fit file (.xrf) the sweep opens in the plotter.

Writes scripts/sweep/data/pbso4_fit.xrf: two pseudo-Voigt peaks of PbSO4
near 2theta 29 degrees on a sloping background, the fit's layout as the
plotter reads it (the title, "xrft", the scattering variable, the counts of
points and peaks, a heading, then per point 2theta, Yobs, Ycalc, the
difference and the background, the first lines followed by each peak's
position, its error, its intensity, FWHM and eta), computed with numpy.

    /usr/bin/python3 tools/plotter/xrf_fixture.py
"""
import os
import sys

import numpy as np

TOOLS = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
ROOT = os.path.dirname(TOOLS)
sys.path.insert(0, TOOLS)
from fixture_header import header  # noqa: E402

SCRIPT = "tools/plotter/xrf_fixture.py"
OUT = os.path.join(ROOT, "scripts", "sweep", "data", "pbso4_fit.xrf")
PEAKS = [(28.72, 0.00341, 1520.0, 0.182, 0.35), (29.31, 0.00412, 870.0, 0.191, 0.42)]
FIRST, STEP, COUNT = 27.8, 0.025, 81


def pseudo_voigt(x, pos, area, fwhm, eta):
    g = np.sqrt(4 * np.log(2) / np.pi) / fwhm * np.exp(-4 * np.log(2) * ((x - pos) / fwhm) ** 2)
    lor = 2 / (np.pi * fwhm) / (1 + 4 * ((x - pos) / fwhm) ** 2)
    return area * (eta * lor + (1 - eta) * g)


def main():
    x = FIRST + STEP * np.arange(COUNT)
    bgr = 210.0 - 3.0 * (x - FIRST)
    calc = bgr + sum(pseudo_voigt(x, p, a, w, e) for p, _, a, w, e in PEAKS)
    # The observed counts scatter about the fit by a fixed pattern of
    # square-root deviations, so the file is the same on every run.
    obs = np.round(calc + np.sqrt(calc) * np.sin(7.3 * np.arange(COUNT)))
    lines = [header(SCRIPT, ["python3-numpy"]), "xrft peak fit of two PbSO4 reflections",
             "Scattering Variable:  2Theta", f"Points: {COUNT}", f"Peaks: {len(PEAKS)}",
             "   2Theta      Yobs      Ycalc    Yobs-Ycalc  Backg    Posr   Error  Intensity  FWHM   Eta"]
    for i in range(COUNT):
        line = "%9.4f %10.2f %10.2f %10.2f %10.2f" % (x[i], obs[i], calc[i], obs[i] - calc[i], bgr[i])
        if i < len(PEAKS):
            pos, err, area, fwhm, eta = PEAKS[i]
            line += " %9.4f %8.5f %10.2f %7.4f %6.3f" % (pos, err, area, fwhm, eta)
        lines.append(line)
    with open(OUT, "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
