"""The unbroadened powder spectrum of an ordered stacking of close-packed
layers as the stacking-fault program steps it, and the peaks of the same
crystal from python3-cctbx, for the fixture scripts of tools/laminar.

The spectrum steps as the program's powder calculation does: every row
(h, k) inside the limiting sphere is integrated along l >= 0 from its own
start angle over steps of theta, the intensity of a step times the factor
2 / (sin theta sin 2theta) at the step's middle, added to the point where
the step starts. The intensity per layer along a row comes from an exact
antiderivative in l given by the caller (the recursion with its damping of
every transition, in closed form). All rows are walked (no sector), each
with weight 1, so a spectrum also checks the program's sector weights."""
import math

import numpy as np
from cctbx import miller, xray
from cctbx.array_family import flex
from cctbx.eltbx import xray_scattering


def metric(a, c_layer):
    """a0, b0, c0, d0 of the hexagonal layer cell: 1/d^2 = h^2 a0 + k^2 b0
    + l^2 c0 + h k d0 (gamma* = 60 degrees)."""
    a_star = 2.0 / (a * math.sqrt(3.0))
    return a_star ** 2, a_star ** 2, 1.0 / c_layer ** 2, a_star ** 2


def spectrum(a, c_layer, wavelength, tth_min, tth_max, tth_step, antiderivative):
    """The points of the spectrum (2theta = tth_min + tth_step (i - 1));
    antiderivative(h, k, l) is the integral of the row's intensity per
    layer from 0 to each l of the array l."""
    a0, b0, c0, d0 = metric(a, c_layer)
    th_min, th_max = math.radians(tth_min / 2.0), math.radians(tth_max / 2.0)
    d_theta = math.radians(tth_step / 2.0)
    n_points = int((th_max - th_min) / d_theta + 1.0)
    spec = np.zeros(n_points + 2)
    q_max = 2.0 * math.sin(th_max) / wavelength
    Q_max, Q_min = q_max ** 2, (2.0 * math.sin(th_min) / wavelength) ** 2
    det = 4.0 * a0 * b0 - d0 * d0
    X = 2.0 * q_max * math.sqrt(1.0 / det)
    h_max, k_max = int(math.sqrt(b0) * X), int(math.sqrt(a0) * X)
    for h in range(-h_max, h_max + 1):
        for k in range(-k_max, k_max + 1):
            S = h * h * a0 + k * k * b0 + h * k * d0
            if S > Q_max:
                continue
            if h == 0 and k == 0:
                th_s = max(th_min, min(th_max, d_theta))
                l_s = math.sqrt(max(0.0, ((2.0 * math.sin(th_s) / wavelength) ** 2 - S) / c0))
            else:
                th_0 = math.asin(min(1.0, wavelength / 2.0 * math.sqrt(S)))
                if th_0 >= th_min:
                    th_s, l_s = th_0, 0.0
                else:
                    l_s = math.sqrt((Q_min - S) / c0)
                    th_s = math.asin(wavelength / 2.0 * math.sqrt(S + c0 * l_s * l_s))
            i = int((th_s - th_min) / d_theta) + 1
            n = int(math.floor((th_max - 1e-10 - th_s) / d_theta + 1.0 + 0.5))
            if n <= 0:
                continue
            s = np.arange(n)
            th_a = th_s + s * d_theta
            delta = np.minimum(d_theta, th_max - th_a)
            l_b = np.sqrt(np.maximum(0.0, ((2.0 * np.sin(th_a + delta) / wavelength) ** 2 - S) / c0))
            l_a = np.concatenate(([l_s], l_b[:-1]))
            x = antiderivative(h, k, l_b) - antiderivative(h, k, l_a)
            th_m = th_a + delta / 2.0
            x *= 2.0 / (np.sin(th_m) * np.sin(2.0 * th_m))
            np.add.at(spec, i + s, x)
    return spec[1:n_points + 1]


def peaks(symmetry, sites, wavelength, tth_min, tth_max, echo=None):
    """The crystal's powder peaks from cctbx: [2theta, m |F|^2 / (sin^2
    theta cos theta)] summed over the reflections of one 2theta (within
    0.005 degrees), the structure factors by direct summation with the
    constant scattering lengths of sites [(label, (x, y, z), b)]. echo, when
    given, receives every reflection (2theta, hkl, m, |F|^2)."""
    scatterers = flex.xray_scatterer()
    table = {}
    for label, site, b in sites:
        scatterers.append(xray.scatterer(label=label, site=site, u=0.0, scattering_type=label))
        table[label] = xray_scattering.gaussian(b)
    structure = xray.structure(crystal_symmetry=symmetry, scatterers=scatterers)
    structure.scattering_type_registry(custom_dict=table)
    d_min = wavelength / (2.0 * math.sin(math.radians(tth_max / 2.0))) * 0.999
    ms = miller.build_set(symmetry, anomalous_flag=False, d_min=d_min)
    f = ms.structure_factors_from_scatterers(structure, algorithm="direct").f_calc()
    rows = sorted((t, hkl, m, abs(v) ** 2) for hkl, m, t, v in zip(
        ms.indices(), ms.multiplicities().data(), ms.two_theta(wavelength, deg=True).data(), f.data())
        if tth_min <= t <= tth_max and abs(v) ** 2 > 1e-9)
    found = []
    for t, hkl, m, f2 in rows:
        if echo:
            echo(t, hkl, m, f2)
        th = math.radians(t / 2.0)
        value = f2 * m / (math.sin(th) ** 2 * math.cos(th))
        if found and abs(found[-1][0] - t) < 0.005:
            found[-1][1] += value
        else:
            found.append([t, value])
    return found
