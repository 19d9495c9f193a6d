"""What the time-of-flight pattern scripts share: the d range of the
refinement's reflection generator for a time window, the edges of a
back-to-back exponential pulse convolved with a Gaussian, and the data file
qd2k reads (X, Y, sigma columns after comment lines starting with "!")."""
import numpy as np


# How far past the window a peak of these patterns may stand and still
# reach into it: its rise and Gaussian are spent long before.
REACH = 1000.0


def d_range(t_min, t_max, dtt1):
    """The smallest and largest d of the reflections whose peaks can reach
    the window: the smallest widened below t_min by the margin in d of the
    refinement's generator (which the tails of the pulses stay within), the
    largest that of a peak REACH past t_max. A reflection adds its peak
    where the peak reaches, inside the window or beyond its ends."""
    d_low = t_min / dtt1
    d_low -= 0.05 if d_low < 0.5 else 0.08 if d_low < 0.6 else 0.1 if d_low < 0.7 else 0.15
    return d_low, (t_max + REACH) / dtt1


_GL_X, _GL_W = np.polynomial.legendre.leggauss(8)
_GL_X, _GL_W = 0.5 * (_GL_X + 1.0), 0.5 * _GL_W


def edge(dt, rate, s2, sign, panels=400):
    """Integral over u >= 0 of exp(-rate u) G(dt + sign u), G the unit
    Gaussian of variance s2, by panels of width about sigma/2 (a composite
    Gauss-Legendre rule of eight points a panel)."""
    span = 40.0 * np.sqrt(s2) + 40.0 / rate
    h = span / panels
    u = (np.arange(panels)[:, None] + _GL_X[None, :]).ravel() * h
    w = np.tile(_GL_W, panels) * h
    x = dt[:, None] + sign * u[None, :]
    g = np.exp(-x * x / (2.0 * s2)) / np.sqrt(2.0 * np.pi * s2)
    return (g * np.exp(-rate * u)[None, :] * w[None, :]).sum(axis=1)


def write_pattern(path, header_line, comments, t, values, exact):
    """Writes the pattern values at t, sigma the square root of exact."""
    with open(path, "w") as out:
        out.write(header_line + "\n")
        for c in comments:
            out.write("! " + c + "\n")
        out.write("! TOF (microseconds)  counts  sigma\n")
        for ti, yi, ei in zip(t, values, exact):
            out.write(f"{ti:10.2f} {yi:14.5f} {np.sqrt(ei):12.5f}\n")
