#!/usr/bin/python3
"""Writes numpy references of the low-pass Fourier filter of a real sequence
(vdl::fft::Fourier_Filter) for the FFT module's tests:

    /usr/bin/python3 tools/fft/fourier_filter_reference.py > library/fft/tests/data/fourier_filter.txt

The filter's definition, in double precision: b the smallest power of two
(at least 2) not below trunc(n + 2a), N = b/2; the N-point spectrum X(k) of
the first N values (the n inputs, then zeros) is damped by
D(k) = 1 - k^2 (a/b)^2, cut to zero from the first k in 1..N/2-1 with
D(k)/N <= 1e-8, D(0) = 1, D(N/2) = max(0, 1 - a^2/4); the result is half of
the inverse transform (numpy.fft.ifft).

Each case: a line "case n a", the n inputs (one a line, 9 digits), then a
line "expect N" and the N expected values.
"""
import numpy as np
import os
import sys
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from fixture_header import header  # noqa: E402


def residual(n, seed):
    """A smooth hump under noise, in single precision, like a background
    residual."""
    s = seed
    out = np.empty(n, dtype=np.float32)
    for i in range(n):
        s = (s * 1664525 + 1013904223) & 0xFFFFFFFF
        noise = np.float32((s >> 8) / 8388608.0) - np.float32(1.0)
        out[i] = np.float32(20.0 * np.exp(-((i - 0.4 * n) / (0.2 * n)) ** 2) + 5.0 * noise)
    return out


def filtered(x, a):
    n = len(x)
    b = 2
    while b < int(np.trunc(n + 2.0 * a)):
        b *= 2
    big_n = b // 2
    v = np.zeros(big_n)
    v[:min(n, big_n)] = x[:big_n]
    spec = np.fft.fft(v)
    d = np.zeros(big_n)
    d[0] = 1.0
    e = (a / b) ** 2
    cut = False
    for k in range(1, big_n // 2):
        f = max(0.0, (1.0 - k * k * e) / big_n)
        cut = cut or f <= 1.0e-8
        d[k] = 0.0 if cut else f * big_n
        d[big_n - k] = d[k]
    if big_n >= 2:
        d[big_n // 2] = max(0.0, 1.0 - 0.25 * a * a)
    return 0.5 * np.fft.ifft(spec * d).real


def main():
    print(header("tools/fft/fourier_filter_reference.py", ["python3-numpy"]))
    # (n, a, seed): the Part's length cases, no damping, a window that
    # reaches zero early, and a pattern-sized one.
    for n, a, seed in [(100, 10.0, 1), (112, 8.0, 2), (100, 0.0, 3), (64, 3.0, 4), (240, 30.5, 5),
                       (5840, 200.0, 6)]:
        x = residual(n, seed)
        print(f"case {n} {a}")
        for v in x:
            print(f"{float(v):.9g}")
        y = filtered(x.astype(np.float64), a)
        print(f"expect {len(y)}")
        for v in y:
            print(f"{v:.9g}")


if __name__ == "__main__":
    main()
