"""The unbroadened powder spectrum of ordered hcp cobalt (a = 2.507 A, layer
spacing 2.035 A, one Co atom a layer, B = 0, neutrons of 1.5406 A, 2theta
10..120 degrees by 0.05), for the stacking-fault program's tests.

    /usr/bin/python3 tools/laminar/make_cobalt_powder.py \\
        > programs/laminar/tests/data/cobalt_powder.txt

The spectrum steps as the program's powder calculation does: every row
(h, k) inside the limiting sphere is integrated along l >= 0 from its own
start angle over steps of theta, the intensity of a step times the factor
2 / (sin theta sin 2theta) at the step's middle, added to the point where
the step starts. The intensity per layer along a row is the program's
recursion with its damping rho = 0.999 of every transition, in closed form:
for the alternating stacking A B A B (offset (1/3, 2/3) from A to B),

    I(l) / b^2 = 1 + 2 sum_{n >= 1} rho^n p_n cos(2 pi n l),

p_n = 1 for even n and cos(2 pi (h + 2k) / 3) for odd n, whose integral is
exact through -log(1 - z) and -log(1 - z^2) / 2 with z = rho e^(2 pi i l).
All rows are walked (no sector), each with weight 1, so the spectrum also
checks the sector weights of the 6/mmm group. b^2 = 1 (one scale).

Lines: "spectrum i value" for the points above 1e-7 of the largest
(1-based i, 12 digits), and,
from python3-cctbx, "refl h k l mult 2theta |F|^2" of the crystal's
reflections (P6_3/mmc, Co at 1/3 2/3 1/4 and 2/3 1/3 3/4, unit scattering
length) with "peak 2theta intensity", m |F|^2 / (sin^2 theta cos theta)
summed over the reflections of one 2theta."""
import math
import os
import sys

import numpy as np
from cctbx import crystal, miller, xray
from cctbx.array_family import flex
from cctbx.eltbx import xray_scattering

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from fixture_header import header  # noqa: E402

A, C_LAYER = 2.507, 2.035
WAVELENGTH = 1.5406
TTH_MIN, TTH_MAX, TTH_STEP = 10.0, 120.0, 0.05
RHO = 0.999


def metric():
    a_star = 2.0 / (A * math.sqrt(3.0))
    # Q = h^2 a0 + k^2 b0 + l^2 c0 + h k d0 (gamma* = 60 degrees)
    return a_star ** 2, a_star ** 2, 1.0 / C_LAYER ** 2, a_star ** 2


def antiderivative(l, c):
    z = RHO * np.exp(2j * np.pi * l)
    s = c * -np.log(1.0 - z) + (1.0 - c) * -0.5 * np.log(1.0 - z * z)
    return l + s.imag / np.pi


def spectrum():
    a0, b0, c0, d0 = metric()
    th_min, th_max = math.radians(TTH_MIN / 2.0), math.radians(TTH_MAX / 2.0)
    d_theta = math.radians(TTH_STEP / 2.0)
    n_points = int((th_max - th_min) / d_theta + 1.0)
    spec = np.zeros(n_points + 2)
    q_max = 2.0 * math.sin(th_max) / WAVELENGTH
    Q_max, Q_min = q_max ** 2, (2.0 * math.sin(th_min) / WAVELENGTH) ** 2
    det = 4.0 * a0 * b0 - d0 * d0
    X = 2.0 * q_max * math.sqrt(1.0 / det)
    h_max, k_max = int(math.sqrt(b0) * X), int(math.sqrt(a0) * X)
    for h in range(-h_max, h_max + 1):
        for k in range(-k_max, k_max + 1):
            S = h * h * a0 + k * k * b0 + h * k * d0
            if S > Q_max:
                continue
            c = math.cos(2.0 * math.pi * (h + 2 * k) / 3.0)
            if h == 0 and k == 0:
                th_s = max(th_min, min(th_max, d_theta))
                l_s = math.sqrt(max(0.0, ((2.0 * math.sin(th_s) / WAVELENGTH) ** 2 - S) / c0))
            else:
                th_0 = math.asin(min(1.0, WAVELENGTH / 2.0 * math.sqrt(S)))
                if th_0 >= th_min:
                    th_s, l_s = th_0, 0.0
                else:
                    l_s = math.sqrt((Q_min - S) / c0)
                    th_s = math.asin(WAVELENGTH / 2.0 * math.sqrt(S + c0 * l_s * l_s))
            i = int((th_s - th_min) / d_theta) + 1
            n = int(math.floor((th_max - 1e-10 - th_s) / d_theta + 1.0 + 0.5))
            if n <= 0:
                continue
            s = np.arange(n)
            th_a = th_s + s * d_theta
            delta = np.minimum(d_theta, th_max - th_a)
            l_b = np.sqrt(np.maximum(0.0, ((2.0 * np.sin(th_a + delta) / WAVELENGTH) ** 2 - S) / c0))
            l_a = np.concatenate(([l_s], l_b[:-1]))
            x = antiderivative(l_b, c) - antiderivative(l_a, c)
            th_m = th_a + delta / 2.0
            x *= 2.0 / (np.sin(th_m) * np.sin(2.0 * th_m))
            np.add.at(spec, i + s, x)
    return spec[1:n_points + 1]


def oracle():
    symmetry = crystal.symmetry(unit_cell=(A, A, 2.0 * C_LAYER, 90, 90, 120), space_group_symbol="P63/mmc")
    scatterers = flex.xray_scatterer()
    scatterers.append(xray.scatterer(label="Co", site=(1 / 3, 2 / 3, 0.25), u=0.0, scattering_type="Co"))
    structure = xray.structure(crystal_symmetry=symmetry, scatterers=scatterers)
    structure.scattering_type_registry(custom_dict={"Co": xray_scattering.gaussian(1.0)})
    d_min = WAVELENGTH / (2.0 * math.sin(math.radians(TTH_MAX / 2.0))) * 0.999
    ms = miller.build_set(symmetry, anomalous_flag=False, d_min=d_min)
    f = ms.structure_factors_from_scatterers(structure, algorithm="direct").f_calc()
    rows = sorted((t, hkl, m, abs(v) ** 2) for hkl, m, t, v in zip(
        ms.indices(), ms.multiplicities().data(), ms.two_theta(WAVELENGTH, deg=True).data(), f.data())
        if TTH_MIN <= t <= TTH_MAX and abs(v) ** 2 > 1e-9)
    peaks = []
    for t, (h, k, l), m, f2 in rows:
        print(f"refl {h} {k} {l} {m} {t!r} {f2!r}")
        th = math.radians(t / 2.0)
        value = f2 * m / (math.sin(th) ** 2 * math.cos(th))
        if peaks and abs(peaks[-1][0] - t) < 0.005:
            peaks[-1][1] += value
        else:
            peaks.append([t, value])
    for t, value in peaks:
        print(f"peak {t!r} {value!r}")


def main():
    print(header("tools/laminar/make_cobalt_powder.py", ["python3-numpy", "python3-cctbx"]))
    values = spectrum()
    top = values.max()
    for i, v in enumerate(values):
        if v > 1e-7 * top:
            print(f"spectrum {i + 1} {v:.12g}")
    oracle()


if __name__ == "__main__":
    main()
