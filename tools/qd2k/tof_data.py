"""What the time-of-flight pattern scripts share: the d range of the
refinement's reflection generator for a time window, and the data file
qd2k reads (X, Y, sigma columns after comment lines starting with "!")."""
import numpy as np


def d_range(t_min, t_max, dtt1):
    """The smallest and largest d the generator takes for the window: the
    largest whose peak can fall in it, the smallest widened below t_min by
    the generator's margin so that tails reaching the window are kept."""
    d_low = t_min / dtt1
    d_low -= 0.05 if d_low < 0.5 else 0.08 if d_low < 0.6 else 0.1 if d_low < 0.7 else 0.15
    return d_low, t_max / dtt1


def write_pattern(path, header_line, comments, t, values, exact):
    """Writes the pattern values at t, sigma the square root of exact."""
    with open(path, "w") as out:
        out.write(header_line + "\n")
        for c in comments:
            out.write("! " + c + "\n")
        out.write("! TOF (microseconds)  counts  sigma\n")
        for ti, yi, ei in zip(t, values, exact):
            out.write(f"{ti:10.2f} {yi:14.5f} {np.sqrt(ei):12.5f}\n")
