"""A neutron pattern of PbSO4 (the round-robin model of
examples/pbso4/pbso4.pcr) whose peaks are the instrument's, from the
resolution file examples/pbso4_resolution/instrument.irf, broadened by a sample of
500 A crystallites and a maximum strain of 10e-4, for qd2k with Res 1 and
profile 7: F^2 from cctbx with the neutron scattering lengths of the
refinement's table, on the grid of examples/pbso4/neutron.dat (10 to 155.95
degrees in steps of 0.05, lambda 1.909 A).

A reflection of multiplicity m adds Scale m F^2 / (2 sin^2 theta cos theta)
at its 2theta, on a flat background. The peak is the pseudo-Voigt of
profile 7 (the Gaussian FWHM HG and the Lorentzian FWHM HL combined by the
five-term polynomial of the total width), reaching the points within
Wdt = 8 total widths of it, with

    HG^2 = (Ui + U) tan^2 theta + Vi tan theta + Wi,
    HL   = Xi tan theta + (Yi + Y) / cos theta + Zi,

Ui .. Zi the resolution file's line and U, Y the sample's. The sample's
terms follow from the micro-structure file's definitions: its size line is
1/beta of the Lorentzian FWHM Y / cos theta (degrees) at wavelength lambda,
beta = (pi/180) (pi/2) Y / lambda, so Y = 360 lambda / (pi^2 D); its strain
is half the integral breadth of the Gaussian FWHM sqrt(U) tan theta times d,
e = (pi/180) sqrt(U) sqrt(pi/ln 2) / 8, so sqrt(U) = 8 e (180/pi) /
sqrt(pi/ln 2). Both are rounded to the six decimals of the control file,
and the size and strain they give are printed.

Writes examples/pbso4_resolution/neutron_res.dat: the exact pattern, X, Y,
sigma columns after six comment lines (sigma the square root of the count).

    /usr/bin/python3 tools/qd2k/pbso4_resolution_pattern.py
"""
import math
import os
import sys

import numpy as np

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, ".."))
sys.path.insert(0, here)
from cw_data import pseudo_voigt_peak, tch_fwhm_eta, write_pattern  # noqa: E402
from fixture_header import header  # noqa: E402
from pbso4_model import ROOT, structure_factors  # noqa: E402

from cctbx.array_family import flex  # noqa: E402

out_dir = os.path.join(ROOT, "examples", "pbso4_resolution")
lam, scale, background, wdt = 1.909, 1.5, 200.0, 8.0
size, strain = 500.0, 10.0e-4
y_s = round(360.0 * lam / (math.pi ** 2 * size), 6)
u_s = round((8.0 * strain * 180.0 / math.pi / math.sqrt(math.pi / math.log(2.0))) ** 2, 6)
t = 10.0 + 0.05 * np.arange(2920)

# The resolution file: title, comment, the line U V W X Y Z.
irf = [ln for ln in open(os.path.join(out_dir, "instrument.irf")).read().splitlines()[1:] if not ln.startswith("!")]
ui, vi, wi, xi, yi, zi = (float(v) for v in irf[0].split())

# Every reflection below 2theta = 179 degrees, as far as the refinement lists them: each adds its peak to the
# points its window reaches, inside the range or from beyond its end.
ms, f = structure_factors("examples/pbso4/pbso4.pcr", lam / (2.0 * math.sin(math.radians(89.5))))
f2 = np.array(flex.norm(f.data()))
d = np.array(ms.d_spacings().data())
mult = np.array(ms.multiplicities().data(), dtype=float)

y = np.full_like(t, background)
count = 0
for dk, mk, fk in zip(d, mult, f2):
    s = lam / (2.0 * dk)
    theta = math.asin(s)
    pk = 2.0 * math.degrees(theta)
    tan_t, cos_t = math.tan(theta), math.cos(theta)
    hg = math.sqrt((ui + u_s) * tan_t * tan_t + vi * tan_t + wi)
    hl = xi * tan_t + (yi + y_s) / cos_t + zi
    h, eta = tch_fwhm_eta(hg, hl)
    near, omega = pseudo_voigt_peak(t, pk, h, eta, wdt)
    if not near.any():
        continue
    count += 1
    y[near] += scale * mk * fk / (2.0 * s * s * cos_t) * omega

size_back = 360.0 * lam / (math.pi ** 2 * y_s)
strain_back = math.sqrt(u_s) * math.sqrt(math.pi / math.log(2.0)) / 8.0 * math.pi / 180.0
write_pattern(os.path.join(out_dir, "neutron_res.dat"),
              header("tools/qd2k/pbso4_resolution_pattern.py", ["python3-cctbx", "python3-numpy"], comment="!"),
              ["PbSO4 neutron pattern of the round-robin model, profile 7, resolution file instrument.irf",
               f"sample U {u_s} Y {y_s}: size {size_back:.3f} A, maximum strain {strain_back * 1e4:.4f} e-4",
               f"resolution U V W X Y Z {ui} {vi} {wi} {xi} {yi} {zi}",
               f"scale {scale}; Wdt {wdt}; {count} peaks, background {background}"],
              t, y, y)
print(f"U {u_s} Y {y_s}: size {size_back:.4f} A, strain {strain_back * 1e4:.5f} e-4, {count} peaks")
