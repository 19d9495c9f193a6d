"""Patterns of PbSO4 (the round-robin model of examples/pbso4) whose data
end where a refinement must settle on the model: qd2k's tests of the
reflections formed again before convergence and of the agreement factors
of the model a converged run writes.

pbso4_tof_cut: a time-of-flight bank of the examples/pbso4_tof instrument
(Zero 5, Dtt1 4800, Dtt2 -1.5, bank at 145 degrees, back-to-back
exponentials alph0 + alph1/d, beta0 + beta1/d^4 convolved with the
Gaussian of variance Sig-0 + Sig-1 d^2), scale 190 on a flat background of
100, each reflection of multiplicity m adding Scale m F^2 d^4
sin(theta_bank); F^2 from cctbx with the refinement's neutron scattering
lengths. The pattern is made over 3000-15000 microseconds (every
reflection of that window) and its data are cut to 3000-9930, across the
rising edge of the strong reflection (1 2 2) at 9926.2 microseconds (its
top at 9930): the tests cut it again at 9900 to 9930. Poisson counts
(seeded; the points past 9925 from a generator of their own, so that the
counts up to 9925 and the neutron pattern's are those of the cut at 9925
this fixture had before), sigma the square root of the exact count.

pbso4_cw_cut: a neutron pattern of the examples/pbso4 instrument (lambda
1.909 A, pseudo-Voigt of FWHM H, H^2 = U tan^2 + V tan + W, mixing Shape1,
over the points within Wdt = 8 widths), scale 1.5 on a flat background of
200, each reflection adding Scale m F^2 / (2 sin^2 theta cos theta); made
over 10-155.95 degrees in steps of 0.05 and cut to 60-100 degrees. Poisson
counts (seeded: with these counts the background polynomial of the
control file, about Bkpos 70 degrees, takes a last shift at convergence
that moves the Chi2 from 1.20 to 1.08).

Writes programs/qd2k/tests/data/pbso4_tof_cut.dat and .pcr (the control
file of examples/pbso4_tof at the model, 40 cycles) and pbso4_cw_cut.dat
and .pcr (that of examples/pbso4/pbso4_single.pcr at the model, its
background origin Bkpos at 70 degrees).

    /usr/bin/python3 tools/qd2k/settling_patterns.py
"""
import math
import os
import sys

import numpy as np

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, ".."))
sys.path.insert(0, here)
from cw_data import structure_pattern, write_counts  # noqa: E402
from fixture_header import header  # noqa: E402
from pbso4_model import ROOT, replace_once, single_pattern_control, structure_factors  # noqa: E402
from tof_data import d_range, edge  # noqa: E402

from cctbx.array_family import flex  # noqa: E402

out_dir = os.path.join(ROOT, "programs", "qd2k", "tests", "data")
script = "tools/qd2k/settling_patterns.py"
line = header(script, ["python3-cctbx", "python3-numpy"], comment="!")
rng = np.random.default_rng(12)


def write_xy(path, comments, t, counts, exact, x_format):
    write_counts(path, line, comments, t, counts, exact, x_format)


# --------------------------------------------------------- time of flight
SCALE, BACKGROUND = 190.0, 100.0
ZERO, DTT1, DTT2, BANK = 5.0, 4800.0, -1.5, 145.0
SIG1, SIG0 = 36.0, 2.0
ALPH0, BETA0, ALPH1, BETA1 = 0.05, 0.03, 0.2, 0.01
T_MIN, STEP, T_MAX, T_CUT, T_DATA = 3000.0, 5.0, 15000.0, 9925.0, 9930.0

t = T_MIN + STEP * np.arange(int(round((T_MAX - T_MIN) / STEP)) + 1)
d_low, d_max = d_range(T_MIN, T_MAX, DTT1)
ms, f = structure_factors("examples/pbso4_tof/pbso4_tof.pcr", max(d_low, 0.1))
f2 = np.array(flex.norm(f.data()))
d = np.array(ms.d_spacings().data())
mult = np.array(ms.multiplicities().data(), dtype=float)
hkl = list(ms.indices())
pos = ZERO + DTT1 * d + DTT2 * d * d
sin_bank = math.sin(math.radians(BANK / 2.0))
y = np.full_like(t, BACKGROUND)
for dk, mk, fk, tk in zip(d, mult, f2, pos):
    if tk > T_MAX:
        continue
    a, b = ALPH0 + ALPH1 / dk, BETA0 + BETA1 / dk ** 4
    s2 = SIG0 + SIG1 * dk ** 2
    near = np.abs(t - tk) < 60.0 * np.sqrt(s2) + 60.0 / min(a, b)
    dt = t[near] - tk
    n = a * b / (a + b)
    y[near] += SCALE * mk * fk * dk ** 4 * sin_bank * n * (edge(dt, a, s2, +1.0) + edge(dt, b, s2, -1.0))
# The strong reflection just past the cut.
past = [(tk, k) for k, tk in enumerate(pos) if T_CUT < tk < T_CUT + 20.0]
t_past, k_past = max(past, key=lambda p: f2[p[1]] * mult[p[1]])
# The top of its profile, past its position by the pulse's decay.
beyond = (t > T_CUT) & (t < t_past + 40.0)
t_top, peak_counts = t[beyond][np.argmax(y[beyond])], y[beyond].max()
kept = t <= T_CUT + 1e-6
past_cut = (t > T_CUT + 1e-6) & (t <= T_DATA + 1e-6)
counts = np.concatenate([rng.poisson(y[kept]), np.random.default_rng(13).poisson(y[past_cut])]).astype(float)
kept = kept | past_cut
write_xy(os.path.join(out_dir, "pbso4_tof_cut.dat"),
         [f"PbSO4 time-of-flight bank of the round-robin model, 145 degrees, cut at {T_DATA:.0f} us",
          f"Zero {ZERO} Dtt1 {DTT1} Dtt2 {DTT2}; Sig-1 {SIG1} Sig-0 {SIG0}; scale {SCALE}",
          f"alph0 {ALPH0} beta0 {BETA0} alph1 {ALPH1} beta1 {BETA1}; background {BACKGROUND}",
          f"made over {T_MIN:.0f}-{T_MAX:.0f} us; ({' '.join(str(v) for v in hkl[k_past])}) at "
          f"{t_past:.1f} us, its top of {peak_counts:.0f} counts at {t_top:.0f} us",
          "TOF (microseconds)  counts  sigma"],
         t[kept], counts, y[kept], "10.2f")

tof_pcr = open(os.path.join(ROOT, "examples", "pbso4_tof", "pbso4_tof.pcr")).read()
tof_pcr = replace_once(tof_pcr, "COMM PbSO4 time-of-flight neutron pattern calculated from the round-robin model\n",
                       "COMM PbSO4 time-of-flight bank of the model, data cut below a strong reflection\n"
                       + line + "\n")
tof_pcr = replace_once(tof_pcr, "\ntof.dat\n", "\npbso4_tof_cut.dat\n")
tof_pcr = replace_once(tof_pcr, "\n 10  0.10  1.00", "\n 40  0.10  1.00")
tof_pcr = replace_once(tof_pcr, "  3000.0000   5.000000 15000.0000", f"  3000.0000   5.000000 {T_DATA:10.4f}")
tof_pcr = replace_once(tof_pcr, "\n  200.00       0.00000", f"\n  {SCALE:6.2f}       0.00000")
with open(os.path.join(out_dir, "pbso4_tof_cut.pcr"), "w") as out:
    out.write(tof_pcr)

# ------------------------------------------------- constant wavelength
LAMBDA, CW_SCALE, CW_BACKGROUND, WDT = 1.909, 1.5, 200.0, 8.0
U, V, W, SHAPE1 = 0.15, -0.4, 0.35, 0.5
TH_MIN, TH_STEP, TH_MAX, CUT_LOW, CUT_HIGH = 10.0, 0.05, 155.95, 60.0, 100.0

t = TH_MIN + TH_STEP * np.arange(int(round((TH_MAX - TH_MIN) / TH_STEP)) + 1)
ms, f = structure_factors("examples/pbso4/pbso4_single.pcr", LAMBDA / (2.0 * math.sin(math.radians(85.0))))
y = structure_pattern(t, ms, f, LAMBDA, CW_SCALE, CW_BACKGROUND, U, V, W, SHAPE1, WDT)
kept = (t >= CUT_LOW - 1e-6) & (t <= CUT_HIGH + 1e-6)
write_xy(os.path.join(out_dir, "pbso4_cw_cut.dat"),
         ["PbSO4 neutron pattern of the round-robin model, lambda 1.909 A, cut to 60-100 degrees",
          f"U {U} V {V} W {W}; Shape1 {SHAPE1}; scale {CW_SCALE}; Wdt {WDT}; background {CW_BACKGROUND}",
          "Poisson counts of the exact pattern; sigma the square root of the exact count",
          "2theta (deg)  counts  sigma"],
         t[kept], rng.poisson(y[kept]).astype(float), y[kept], "9.3f")

cw_pcr = single_pattern_control("PbSO4 neutron pattern of the model, cut to 60-100 degrees", line, "pbso4_cw_cut",
                                (CUT_LOW, TH_STEP, CUT_HIGH))
with open(os.path.join(out_dir, "pbso4_cw_cut.pcr"), "w") as out:
    out.write(cw_pcr)
print(f"past the cut: ({' '.join(str(v) for v in hkl[k_past])}) at {t_past:.1f} us, top {peak_counts:.0f} at {t_top}")
