"""Spin-density grid of a small P 1 21 1 phase by direct synthesis.

Two point densities (weights 1.0 and -0.3) and their images under x,y,z and
-x,y+1/2,-z give the structure factor of every reflection, F(h) = sum of
w exp(2 pi i h.r) over all images. The list holds one reflection of each
orbit; the grid is the direct sum of F(h')/V exp(-2 pi i h'.x) over every
image h' of the listed reflections and its Friedel mate, F(h') taken from
the points again (not from the listed value), on the 8 x 16 x 16 grid of the
cell 1.55 x 1.75 x 2.05 A, beta 100 degrees.

Prints the listed reflections with the real and imaginary parts of F, then
"i j k rho" for a set of grid points (0-based, x fastest).
"""
import sys

import numpy as np

sys.path.insert(0, __file__.rsplit("/", 2)[0])
from fixture_header import header  # noqa: E402

a, b, c, beta = 1.55, 1.75, 2.05, np.radians(100.0)
volume = a * b * c * np.sin(beta)
points = [((0.1, 0.2, 0.3), 1.0), ((0.35, 0.05, 0.7), -0.3)]
ops = [(np.eye(3, dtype=int), np.zeros(3)), (np.diag([-1, 1, -1]), np.array([0.0, 0.5, 0.0]))]
images = [(r @ np.array(x) + t, w) for x, w in points for r, t in ops]
listed = [(0, 0, 0), (1, 0, 0), (0, 1, 1), (1, -1, 2), (2, 1, 1), (1, 2, 0), (3, 0, 1), (0, 2, 1), (1, 1, -1)]
n = (8, 16, 16)


def structure_factor(h):
    return sum(w * np.exp(2j * np.pi * np.dot(h, x)) for x, w in images)


orbit = {}
for h in listed:
    for r, _ in ops:
        hp = tuple(int(v) for v in np.array(h) @ r)
        for g in (hp, tuple(-v for v in hp)):
            orbit[g] = structure_factor(np.array(g)) / volume

ix, iy, iz = np.meshgrid(*(np.arange(m) / m for m in n), indexing="ij")
rho = np.zeros(n)
for h, f in orbit.items():
    rho += (f * np.exp(-2j * np.pi * (h[0] * ix + h[1] * iy + h[2] * iz))).real

print(header("tools/final_output/spin_density_synthesis.py", ["python3-numpy"]))
print(len(listed))
for h in listed:
    f = structure_factor(np.array(h))
    print(f"{h[0]} {h[1]} {h[2]} {f.real:.9f} {f.imag:.9f}")
picked = [(0, 0, 0), (1, 3, 5), (7, 15, 15), (2, 8, 4), (4, 1, 12), (6, 10, 2), (3, 14, 9), (5, 5, 5)]
print(len(picked))
for i, j, k in picked:
    print(f"{i} {j} {k} {rho[i, j, k]:.8f}")
