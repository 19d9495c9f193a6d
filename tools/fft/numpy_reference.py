#!/usr/bin/python3
"""Writes numpy.fft reference transforms for the FFT module's tests, in the
same format as tools/fft/fftw_oracle.cpp (see there), computed in double
precision and rounded to single:

    /usr/bin/python3 tools/fft/numpy_reference.py > library/fft/tests/data/numpy_reference.txt

The cases pin each engine's sign and scaling convention with numpy's own
definitions: fft/ifft for the split-radix engine, ifftn*N and fftn/N for the
grid engine, fftn/ifftn with norm="ortho" for the mixed-radix engine.
"""
import numpy as np
import os
import sys
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from fixture_header import header  # noqa: E402


def signal(n, seed):
    s = seed
    out = np.empty(n, dtype=np.complex128)
    for i in range(n):
        s = (s * 1664525 + 1013904223) & 0xFFFFFFFF
        re = np.float32((s >> 8) / 8388608.0) - np.float32(1.0)
        s = (s * 1664525 + 1013904223) & 0xFFFFFFFF
        im = np.float32((s >> 8) / 8388608.0) - np.float32(1.0)
        out[i] = complex(float(re), float(im))
    return out


def case(engine, direction, extents, transform, seed):
    n = int(np.prod(extents))
    x = signal(n, seed)
    # Column-major data: reshape with the first extent fastest.
    a = x.reshape(tuple(reversed(extents)))
    y = transform(a).reshape(n)
    print(engine, direction, len(extents), *extents)
    f = lambda v: "%.9g" % np.float32(v)
    for i in range(n):
        print(f(x[i].real), f(x[i].imag), f(y[i].real), f(y[i].imag))


print(header("tools/fft/numpy_reference.py", ["python3-numpy"]))
case("split", 0, [32], np.fft.fft, 101)
case("split", 1, [32], np.fft.ifft, 102)
case("grid", 1, [8, 8, 8], lambda a: np.fft.ifftn(a) * a.size, 103)
case("grid", -1, [8, 8, 8], lambda a: np.fft.fftn(a) / a.size, 104)
case("mixed", 0, [30], lambda a: np.fft.fft(a, norm="ortho"), 105)
case("mixed", 1, [48], lambda a: np.fft.ifft(a, norm="ortho"), 106)
case("mixed", 0, [4, 6], lambda a: np.fft.fftn(a, norm="ortho"), 107)
