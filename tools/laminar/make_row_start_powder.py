"""Peaks of neutron powder spectra whose rows start at a sharp peak, for the
stacking-fault program's tests: ordered hcp nickel and rock salt stacked
along [111], each with the peak areas of the program's steps integrated
exactly (numpy) and the crystal's own intensities (python3-cctbx).

    /usr/bin/python3 tools/laminar/make_row_start_powder.py \\
        > programs/laminar/tests/data/row_start_powder.txt

Both are neutron spectra of 1.5406 A, 2theta 10..120 degrees by 0.02, B = 0,
the scattering lengths of the suite's data.sfc (Ni 1.03, Na 0.363, Cl 0.9577).
The hk0 peaks of nickel (rows with h - k not 3n) and the peaks of rock salt
on rows of h + 2k = 3n lie at l = 0, at the start of their rows, where the
first step holds half a peak.

The spectrum steps as the program's powder calculation does
(close_packed.spectrum); the intensity per layer along a row is the
program's recursion with its damping rho = 0.999 of every transition, in
closed form:

- nickel: two layer types of one Ni atom at the origin, stacked A B A B by
  (1/3, 2/3, 1) and (2/3, 1/3, 1) (layer spacing 2.0345 A, a = 2.4917 A):
  I(l) / b^2 = 1 + 2 sum_{n >= 1} rho^n p_n cos(2 pi n l), p_n = 1 for even
  n and cos(2 pi (h + 2k) / 3) for odd n, integrated through -log(1 - z)
  and -log(1 - z^2) / 2, z = rho e^(2 pi i l);
- rock salt: one layer type, Na at the origin and Cl at (1/3, 2/3, 1/2),
  stacked by (2/3, 1/3, 1) (a = 5.6402 / sqrt 2 A, layer spacing
  5.6402 / sqrt 3 A): I(l) = (A + B cos(2 pi psi + pi l)) P(l) with A =
  b_Na^2 + b_Cl^2, B = 2 b_Na b_Cl, psi = (h + 2k) / 3 and P(l) = 1 + 2
  sum_{n >= 1} rho^n cos(2 pi n (l + phi)), phi = (2h + k) / 3: A P through
  -log(1 - z), z = rho e^(2 pi i (l + phi)), and the cosine term through
  sum z^n / (2n + 1) = atanh(sqrt z) / sqrt z. Both are checked against a
  numerical integral (scipy.integrate.quad) before they are used.

Each point (2theta = 10 + 0.02 (i - 1)) belongs to its nearest cctbx peak.
Lines: "case name", then "peak 2theta area value" for each peak: the sum
of the exact spectrum's points that belong to it, and cctbx's m |F|^2 /
(sin^2 theta cos theta) summed over the reflections of that 2theta (nickel
in P6_3/mmc with Ni at 1/3 2/3 1/4, rock salt in F m -3 m with Na at 0 0 0
and Cl at 1/2 1/2 1/2); and "scan h k L end f1 f2 f3 f4" for nickel: the
exact integrals of I / b^2 over intervals of l of width L = 0.005 1.03^i
(i = 0..124) on the rows (1, 0) and (1, 1), from l = 0 (end) and from the
next peak inside the row (l = 1/2, or 1 on the rows of h - k = 3n) less
0.5, 0.37, 0.13 and 0.01 L (f1 to f4)."""
import math
import os
import sys

import numpy as np
from cctbx import crystal
from scipy import integrate

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from fixture_header import header  # noqa: E402
import close_packed  # noqa: E402

WAVELENGTH = 1.5406
TTH_MIN, TTH_MAX, TTH_STEP = 10.0, 120.0, 0.02
RHO = 0.999
B_NI, B_NA, B_CL = 1.03, 0.363, 0.9577
NI_A, NI_C = 2.4917, 2.0345
NACL_CUBIC = 5.6402
NACL_A, NACL_C = NACL_CUBIC / math.sqrt(2.0), NACL_CUBIC / math.sqrt(3.0)
INSIDE_FRACTIONS = (0.5, 0.37, 0.13, 0.01)


def hcp_intensity(h, k, l):
    c = math.cos(2.0 * math.pi * (h + 2 * k) / 3.0)
    z = RHO * np.exp(2j * np.pi * l)
    return 1.0 + 2.0 * ((1.0 - c) * z * z / (1.0 - z * z) + c * z / (1.0 - z)).real


def hcp_antiderivative(h, k, l):
    c = math.cos(2.0 * math.pi * (h + 2 * k) / 3.0)
    z = RHO * np.exp(2j * np.pi * l)
    s = c * -np.log(1.0 - z) + (1.0 - c) * -0.5 * np.log(1.0 - z * z)
    return l + s.imag / np.pi


def nacl_phases(h, k):
    return (h + 2 * k) / 3.0, (2 * h + k) / 3.0


def nacl_intensity(h, k, l):
    psi, phi = nacl_phases(h, k)
    f2 = B_NA ** 2 + B_CL ** 2 + 2.0 * B_NA * B_CL * math.cos(2.0 * math.pi * psi + math.pi * l)
    x = 2.0 * math.pi * (l + phi)
    return f2 * (1.0 - RHO ** 2) / (1.0 - 2.0 * RHO * math.cos(x) + RHO ** 2)


def atanh_ratio(w2):
    """atanh(w) / w of w^2, even in w."""
    w = np.sqrt(w2 + 0j)
    small = np.abs(w) < 1e-8
    safe = np.where(small, 1.0, w)
    return np.where(small, 1.0 + w2 / 3.0, np.arctanh(safe) / safe)


def nacl_antiderivative(h, k, l):
    psi, phi = nacl_phases(h, k)
    A, B = B_NA ** 2 + B_CL ** 2, 2.0 * B_NA * B_CL
    l = np.asarray(l, dtype=float)
    z = RHO * np.exp(2j * np.pi * (l + phi))
    first = A * (l + (-np.log(1.0 - z)).imag / np.pi)
    u = np.exp(1j * np.pi * l)
    eta = np.conj(z)
    g = u * (atanh_ratio(z) - eta * atanh_ratio(eta))
    second = B * (np.exp(2j * np.pi * psi) * g).imag / np.pi
    return first + second


def check_antiderivative(intensity, antiderivative, rows):
    for h, k in rows:
        for l0, l1 in ((0.0, 0.013), (0.0, 0.4), (0.31, 0.37), (0.2, 1.7)):
            exact = antiderivative(h, k, np.array([l1]))[0] - antiderivative(h, k, np.array([l0]))[0]
            marks = [x for x in np.arange(-3.0, 3.0, 1.0 / 6.0) if l0 < x < l1]
            numeric, _ = integrate.quad(lambda x: intensity(h, k, x), l0, l1, points=marks or None, limit=400,
                                        epsabs=1e-12, epsrel=1e-11)
            if abs(exact - numeric) > 1e-9 * max(1.0, abs(numeric)):
                raise SystemExit(f"antiderivative of row {h} {k} over {l0} {l1}: {exact} against {numeric}")


def areas(values, found):
    area = [0.0] * len(found)
    for i, v in enumerate(values):
        t = TTH_MIN + TTH_STEP * i
        best = min(range(len(found)), key=lambda j: abs(t - found[j][0]))
        area[best] += v
    return area


def write_case(name, values, found):
    print(f"case {name}")
    for (t, value), area in zip(found, areas(values, found)):
        print(f"peak {t!r} {area!r} {value!r}")


def nickel():
    check_antiderivative(hcp_intensity, hcp_antiderivative, [(1, 0), (1, 1), (2, -1)])
    values = close_packed.spectrum(NI_A, NI_C, WAVELENGTH, TTH_MIN, TTH_MAX, TTH_STEP, hcp_antiderivative)
    symmetry = crystal.symmetry(unit_cell=(NI_A, NI_A, 2.0 * NI_C, 90, 90, 120), space_group_symbol="P63/mmc")
    found = close_packed.peaks(symmetry, [("Ni", (1 / 3, 2 / 3, 0.25), B_NI)], WAVELENGTH, TTH_MIN, TTH_MAX)
    write_case("nickel", values * B_NI ** 2, found)
    # Intervals of l of widths L from 0.005 to 0.2 on the rows (1, 0) and
    # (1, 1): from the peak at the start of the row, and around the next peak
    # inside it (l = 1/2, or 1 on the rows of h - k = 3n) at fractions of L.
    for h, k in ((1, 0), (1, 1)):
        inside = 1.0 if (h - k) % 3 == 0 else 0.5
        for i in range(125):
            width = 0.005 * 1.03 ** i
            starts = [0.0] + [inside - f * width for f in INSIDE_FRACTIONS]
            values = [hcp_antiderivative(h, k, np.array([a + width]))[0] - hcp_antiderivative(h, k, np.array([a]))[0]
                      for a in starts]
            print(f"scan {h} {k} {width!r} " + " ".join(repr(v) for v in values))


def rock_salt():
    check_antiderivative(nacl_intensity, nacl_antiderivative, [(1, 0), (1, 1), (2, -1), (0, 2)])
    values = close_packed.spectrum(NACL_A, NACL_C, WAVELENGTH, TTH_MIN, TTH_MAX, TTH_STEP, nacl_antiderivative)
    symmetry = crystal.symmetry(unit_cell=(NACL_CUBIC,) * 3 + (90, 90, 90), space_group_symbol="F m -3 m")
    sites = [("Na", (0.0, 0.0, 0.0), B_NA), ("Cl", (0.5, 0.5, 0.5), B_CL)]
    found = close_packed.peaks(symmetry, sites, WAVELENGTH, TTH_MIN, TTH_MAX)
    write_case("rock_salt", values, found)


def main():
    print(header("tools/laminar/make_row_start_powder.py", ["python3-numpy", "python3-scipy", "python3-cctbx"]))
    nickel()
    rock_salt()


if __name__ == "__main__":
    main()
