"""What the constant-wavelength pattern scripts share: the pseudo-Voigt
peaks of the refinement (FWHM H, H^2 = U tan^2 + V tan + W, mixing Shape1,
reaching the points within Wdt widths) and the data file qd2k reads (X, Y,
sigma columns after comment lines starting with "!")."""
import math

import numpy as np


def pseudo_voigt_pattern(t, peaks, background, u, v, w, shape1, wdt):
    """The pattern at the 2theta values t (degrees) of the peaks (2theta,
    integrated intensity) on a flat background."""
    y = np.full_like(t, background)
    for pos, intensity in peaks:
        tan = math.tan(math.radians(0.5 * pos))
        near, omega = pseudo_voigt_peak(t, pos, math.sqrt(u * tan * tan + v * tan + w), shape1, wdt)
        y[near] += intensity * omega
    return y


def pseudo_voigt_peak(t, pos, h, eta, wdt):
    """The points of t within wdt FWHM h of pos, and there the normalised
    pseudo-Voigt of mixing eta."""
    x2 = ((t - pos) / h) ** 2
    near = x2 <= wdt * wdt
    omega = (eta * 0.63661977 / (1.0 + 4.0 * x2[near])
             + (1.0 - eta) * 0.93943727 * np.exp(-2.7725887 * x2[near])) / h
    return near, omega


def tch_fwhm_eta(hg, hl):
    """The total FWHM and mixing of the pseudo-Voigt of profile 7 from its
    Gaussian and Lorentzian FWHM (the five-term polynomial of the width)."""
    h5 = (hg ** 5 + 2.69269 * hg ** 4 * hl + 2.42843 * hg ** 3 * hl ** 2 + 4.47163 * hg ** 2 * hl ** 3
          + 0.07842 * hg * hl ** 4 + hl ** 5)
    h = h5 ** 0.2
    q = hl / h
    return h, max(1.0e-6, ((0.11116 * q - 0.47719) * q + 1.36603) * q)


def lorentz(pos, cthm=0.0):
    """The intensity factor of a reflection at 2theta pos (degrees):
    (1 + Cthm cos^2 2theta) / (2 sin^2 theta cos theta)."""
    th = math.radians(0.5 * pos)
    return (1.0 + cthm * math.cos(2.0 * th) ** 2) / (2.0 * math.sin(th) ** 2 * math.cos(th))


def write_pattern(path, header_line, comments, t, values, exact):
    """Writes the pattern values at t, sigma the square root of exact."""
    with open(path, "w") as out:
        out.write(header_line + "\n")
        for c in comments:
            out.write("! " + c + "\n")
        out.write("! 2theta (deg)  counts  sigma\n")
        for ti, yi, ei in zip(t, values, exact):
            out.write(f"{ti:10.3f} {yi:14.5f} {np.sqrt(ei):12.5f}\n")
