"""Intensities of layer-stacking models computed from the physics with
python3-numpy and python3-scipy, for the kernel's tests.

    /usr/bin/python3 tools/laminar/make_physics_fixtures.py \
        > programs/laminar/kernel/tests/data/physics_models.txt

The model is written here from first principles, not from the kernel:
- the reciprocal metric is the inverse of the real metric tensor;
- a layer's form factor is the sum over its atoms (and their inversion
  partners for a centrosymmetric layer) of occupancy, scattering factor,
  Debye-Waller factor and phase exp(+2 pi i H.r);
- a transition i -> j carries alpha_ij, the damping 0.999, the phase of its
  stacking vector and the Gaussian uncertainty exp(-u.M.u/4) with
  u = (h|a*|, k|b*|, l|c*|) and M built from C11..C23 (the C12 term enters
  with the opposite sign, as the model's factors are defined);
- an infinite stack: the averaged wavefunctions solve Psi = F + T Psi, and
  the intensity per layer is sum_i g_i (2 Re(F_i* Psi_i) - |F_i|^2), g the
  stationary vector of the transition matrix (numpy's eigenvector);
- a finite stack of N layers: the pair sum over layer separations d,
  sum_i g_i |F_i|^2 + (2/N) Re sum_d (N - d) g.(F* (T^d F));
- a small finite stack also by brute force over all its sequences with
  their probabilities;
- an explicit sequence: the sum of the layers' waves with the phases of the
  accumulated stacking vectors, |Psi|^2 / N;
- X-ray intensities carry the polarisation factor (1 + cos^2 2theta)/2.
Integrals along l are scipy.integrate.quad of the same intensity without
the polarisation factor (the integrators of the kernel leave it to their
callers).

Each model is a block of lines read by the kernel's tests (see
programs/laminar/kernel/tests/physics_test.cpp)."""
import itertools
import os
import sys

import numpy as np
from scipy import integrate

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from fixture_header import header  # noqa: E402

SPECIES = {  # Z, neutron length (10^-12 cm), a1 b1 a2 b2 a3 b3 a4 b4 c (data/data.sfc)
    "C": (6, 0.6646, [2.31, 20.8439, 1.02, 10.2075, 1.5886, 0.5687, 0.865, 51.6512, 0.2156]),
    "O": (8, 0.5803, [3.0485, 13.2771, 2.2868, 5.7011, 1.5463, 0.3239, 0.867, 32.9089, 0.2508]),
    "S": (16, 0.2847, [6.9053, 1.4679, 5.2034, 22.2151, 1.4379, 0.2536, 1.5863, 56.172, 0.8669]),
    "FE": (26, 0.945, [11.7695, 4.7611, 7.3573, 0.3072, 3.5222, 15.3535, 2.3045, 76.8805, 1.0369]),
    "ZN": (30, 0.568, [14.0743, 3.2655, 7.0318, 0.2333, 5.1652, 10.3163, 2.41, 58.7097, 1.3041]),
    "MO": (42, 0.6715, [3.7025, 0.2772, 17.2356, 1.0958, 12.8876, 11.004, 3.7429, 61.6584, 4.3875]),
}
XRAY, NEUTRON, ELECTRON = 0, 1, 2


class Model:
    def __init__(self, name, radiation, lam, cell, layers, alpha, R, recursive=True, infinite=True,
                 n=1, C=None, equiv=None, sequence=None):
        self.name, self.radiation, self.lam, self.cell = name, radiation, lam, cell
        self.layers = layers  # list of (centrosymmetric, [(species, x, y, z, B, occ)])
        self.alpha = np.array(alpha, dtype=float)
        self.R = np.array(R, dtype=float)
        self.recursive, self.infinite, self.n = recursive, infinite, n
        self.nt = len(alpha)
        self.C = np.zeros((self.nt, self.nt, 6)) if C is None else np.array(C, dtype=float)
        self.equiv = list(range(1, self.nt + 1)) if equiv is None else equiv
        self.sequence = sequence
        a, b, c, gamma = cell
        g = np.radians(gamma)
        G = np.array([[a * a, a * b * np.cos(g), 0], [a * b * np.cos(g), b * b, 0], [0, 0, c * c]])
        self.Gstar = np.linalg.inv(G)
        self.species = sorted({atom[0] for _, atoms in layers for atom in atoms})

    def q2(self, h, k, l):
        H = np.array([h, k, l], dtype=float)
        return H @ self.Gstar @ H

    def f_species(self, sp, q2):
        Z, b, c = SPECIES[sp]
        s2 = q2 / 4.0
        if self.radiation == NEUTRON:
            return b
        fx = sum(c[2 * i] * np.exp(-c[2 * i + 1] * s2) for i in range(4)) + c[8]
        if self.radiation == XRAY:
            return fx
        return 0.023934 * (Z - fx) / s2

    def form_factors(self, h, k, l):
        q2 = self.q2(h, k, l)
        unique = []
        for centro, atoms in self.layers:
            F = 0j
            for sp, x, y, z, B, occ in atoms:
                amp = occ * self.f_species(sp, q2) * np.exp(-B * q2 / 4.0)
                F += amp * np.exp(2j * np.pi * (h * x + k * y + l * z))
                if centro:
                    F += amp * np.exp(-2j * np.pi * (h * x + k * y + l * z))
            unique.append(F)
        return np.array([unique[e - 1] for e in self.equiv])

    def transitions(self, h, k, l):
        u = np.array([h * np.sqrt(self.Gstar[0, 0]), k * np.sqrt(self.Gstar[1, 1]), l * np.sqrt(self.Gstar[2, 2])])
        T = np.zeros((self.nt, self.nt), dtype=complex)
        for i in range(self.nt):
            for j in range(self.nt):
                if self.alpha[i, j] < 1e-7:
                    continue
                c11, c22, c33, c12, c13, c23 = self.C[i, j]
                M = np.array([[c11, -c12, c13], [-c12, c22, c23], [c13, c23, c33]])
                phase = np.exp(2j * np.pi * (np.array([h, k, l]) @ self.R[i, j]))
                T[i, j] = self.alpha[i, j] * 0.999 * phase * np.exp(-0.25 * (u @ M @ u))
        return T

    def stationary(self):
        w, v = np.linalg.eig(self.alpha.T)
        g = np.real(v[:, np.argmin(abs(w - 1.0))])
        return g / g.sum()

    def polarisation(self, h, k, l):
        if self.radiation != XRAY:
            return 1.0
        theta = np.arcsin(0.5 * self.lam * np.sqrt(self.q2(h, k, l)))
        return 0.5 * (1.0 + np.cos(2 * theta) ** 2)

    def intensity(self, h, k, l):
        return self.unpolarised(h, k, l) * self.polarisation(h, k, l)

    def unpolarised(self, h, k, l):
        F = self.form_factors(h, k, l)
        if not self.recursive:
            psi, shift = 0j, np.zeros(3)
            seq = self.sequence
            for m, s in enumerate(seq):
                if m > 0:
                    shift = shift + self.R[seq[m - 1] - 1, s - 1]
                psi += F[s - 1] * np.exp(2j * np.pi * (np.array([h, k, l]) @ shift))
            return abs(psi) ** 2 / len(seq)
        T = self.transitions(h, k, l)
        g = self.stationary()
        if self.infinite:
            psi = np.linalg.solve(np.eye(self.nt) - T, F)
            value = np.sum(g * (2 * np.real(np.conj(F) * psi) - abs(F) ** 2))
        else:
            N = self.n
            value = np.sum(g * abs(F) ** 2)
            TdF = F.copy()
            for d in range(1, N):
                TdF = T @ TdF
                value += 2.0 / N * (N - d) * np.real(np.sum(g * np.conj(F) * TdF))
        return value

    def brute_force(self, h, k, l):
        """A finite stack without uncertainty factors, averaged over every sequence."""
        F = self.form_factors(h, k, l)
        g = self.stationary()
        H = np.array([h, k, l])
        total = 0.0
        for seq in itertools.product(range(self.nt), repeat=self.n):
            p = g[seq[0]]
            for a, b in zip(seq, seq[1:]):
                p *= self.alpha[a, b]
            if p == 0.0:
                continue
            shifts = [np.zeros(3)]
            for a, b in zip(seq, seq[1:]):
                shifts.append(shifts[-1] + self.R[a, b])
            waves = [F[s] * np.exp(2j * np.pi * (H @ r)) for s, r in zip(seq, shifts)]
            pair = 0.0
            for m in range(self.n):
                for q in range(self.n):
                    pair += np.real(np.conj(waves[m]) * waves[q]) * 0.999 ** abs(q - m)
            total += p * pair / self.n
        return total * self.polarisation(h, k, l)


def gauss16(f, l0, l1):
    x, w = np.polynomial.legendre.leggauss(16)
    hw, c = 0.5 * (l1 - l0), 0.5 * (l1 + l0)
    return hw * sum(wi * f(c + hw * xi) for xi, wi in zip(x, w))


def write_model(m):
    print(f"model {m.name}")
    print(f"radiation {m.radiation} {m.lam!r}")
    print("cell " + " ".join(repr(float(v)) for v in m.cell))
    print(f"stack {int(m.recursive)} {int(m.infinite)} {m.n}")
    for sp in m.species:
        Z, b, c = SPECIES[sp]
        print(f"species {sp} {Z} {b!r} " + " ".join(repr(v) for v in c))
    print(f"layers {m.nt} {len(m.layers)} " + " ".join(str(e) for e in m.equiv))
    for i, (centro, atoms) in enumerate(m.layers, 1):
        print(f"layer {i} {int(centro)}")
        for sp, x, y, z, B, occ in atoms:
            print(f"atom {i} {sp} {x!r} {y!r} {z!r} {B!r} {occ!r}")
    for i in range(m.nt):
        for j in range(m.nt):
            print(f"pair {i + 1} {j + 1} {m.alpha[i, j]!r} " + " ".join(repr(float(v)) for v in m.R[i, j])
                  + " " + " ".join(repr(float(v)) for v in m.C[i, j]))
    print("stationary " + " ".join(repr(float(v)) for v in m.stationary()))
    if m.sequence is not None:
        print(f"sequence {len(m.sequence)} " + " ".join(str(s) for s in m.sequence))


def points(m, rng, count, lmax=3.0):
    out = []
    while len(out) < count:
        h, k = int(rng.integers(-2, 3)), int(rng.integers(-2, 3))
        l = float(rng.uniform(-lmax, lmax))
        if m.radiation == XRAY and 0.5 * m.lam * np.sqrt(m.q2(h, k, l)) > 0.95:
            continue
        out.append((h, k, l))
    return out


def main():
    print(header("tools/laminar/make_physics_fixtures.py", ["python3-numpy", "python3-scipy"]))
    rng = np.random.default_rng(20161)
    third, two_thirds = 1.0 / 3.0, 2.0 / 3.0
    C_A = np.zeros((2, 2, 6))
    C_A[0, 1] = [0.03, 0.03, 0.04, 0.01, 0.005, 0.0]
    C_A[1, 0] = [0.01, 0.01, 0.02, 0.0, 0.0, 0.004]
    models = [
        Model("xray_graphite_faulted", XRAY, 1.5406, (2.46, 2.46, 6.7, 120.0),
              [(False, [("C", 0.0, 0.0, 0.0, 0.5, 1.0), ("C", third, two_thirds, 0.0, 0.5, 1.0)]),
               (False, [("C", 0.0, 0.0, 0.0, 0.4, 1.0), ("C", two_thirds, third, 0.02, 0.7, 0.9)])],
              [[0.8, 0.2], [0.35, 0.65]],
              [[[two_thirds, third, 1.0], [third, two_thirds, 1.0]], [[0.0, 0.0, 1.02], [third, two_thirds, 1.0]]],
              C=C_A),
        Model("neutron_finite_centro", NEUTRON, 1.2, (3.1, 4.2, 5.5, 90.0),
              [(True, [("FE", 0.0, 0.0, 0.0, 0.3, 1.0), ("O", 0.5, 0.5, 0.21, 0.3, 1.0)]),
               (True, [("FE", 0.5, 0.0, 0.0, 0.6, 1.0), ("O", 0.0, 0.5, 0.18, 0.8, 0.5)])],
              [[0.6, 0.4], [0.7, 0.3]],
              [[[0.0, 0.0, 1.0], [0.5, 0.0, 1.0]], [[0.0, 0.5, 0.95], [0.25, 0.25, 1.0]]],
              infinite=False, n=12),
        Model("electron_mos2_like", ELECTRON, 0.0251, (3.16, 3.16, 6.15, 120.0),
              [(True, [("MO", 0.0, 0.0, 0.0, 0.4, 1.0), ("S", third, two_thirds, 0.25, 0.6, 1.0)]),
               (False, [("MO", 0.0, 0.0, 0.0, 0.4, 1.0), ("S", two_thirds, third, 0.25, 0.6, 1.0)])],
              [[0.3, 0.7], [0.5, 0.5]],
              [[[third, two_thirds, 1.0], [0.0, 0.0, 1.0]], [[two_thirds, third, 1.0], [third, two_thirds, 1.0]]],
              C=[[[0, 0, 0.03, 0, 0, 0]] * 2] * 2),
        Model("xray_three_types", XRAY, 1.0, (3.5, 3.5, 7.0, 90.0),
              [(False, [("ZN", 0.0, 0.0, 0.0, 0.5, 1.0), ("S", 0.5, 0.5, 0.1, 0.5, 1.0)]),
               (False, [("ZN", 0.5, 0.0, 0.0, 0.5, 1.0), ("S", 0.0, 0.5, 0.12, 0.5, 1.0)]),
               (False, [("O", 0.25, 0.25, 0.05, 1.0, 1.0)])],
              [[0.5, 0.3, 0.2], [0.2, 0.6, 0.2], [0.4, 0.4, 0.2]],
              [[[0.0, 0.0, 1.0], [0.5, 0.0, 1.0], [0.25, 0.25, 0.6]],
               [[0.0, 0.5, 1.0], [0.0, 0.0, 1.0], [0.25, 0.75, 0.6]],
               [[0.5, 0.5, 0.4], [0.0, 0.5, 0.4], [0.0, 0.0, 0.3]]]),
        Model("neutron_explicit", NEUTRON, 1.5, (3.0, 3.0, 4.0, 120.0),
              [(False, [("FE", 0.0, 0.0, 0.0, 0.2, 1.0), ("FE", third, two_thirds, 0.3, 0.2, 1.0),
                        ("O", two_thirds, third, 0.6, 0.2, 1.0)])],
              [[0.5, 0.5], [0.5, 0.5]],
              [[[third, two_thirds, 1.0], [0.0, 0.0, 1.0]], [[two_thirds, third, 1.0], [third, two_thirds, 1.0]]],
              recursive=False, infinite=False, n=10, equiv=[1, 1],
              sequence=[int(s) for s in rng.integers(1, 3, 10)]),
    ]
    for m in models:
        write_model(m)
        for h, k, l in points(m, rng, 100):
            print(f"point {h} {k} {l!r} {m.intensity(h, k, l)!r}")
        for h, k in [(0, 0), (1, 0), (1, 1)]:
            chosen = 0
            for l0 in np.arange(0.5, 3.0, 0.15):
                l0 = float(l0)
                l1 = l0 + 0.1
                value = integrate.quad(lambda x: m.unpolarised(h, k, x), l0, l1, epsabs=1e-12, epsrel=1e-11,
                                       limit=400)[0]
                # A 16-point rule holds only where the intensity is smooth on
                # the interval (no sharp peak inside it).
                if abs(gauss16(lambda x: m.unpolarised(h, k, x), l0, l1) - value) > 1e-5 * abs(value):
                    continue
                print(f"glq16 {h} {k} {l0!r} {l1!r} {value!r}")
                chosen += 1
                if chosen == 2:
                    break
            value = integrate.quad(lambda x: m.unpolarised(h, k, x), 0.05, 2.05, epsabs=1e-12, epsrel=1e-11,
                                   limit=1000, points=[1.0, 2.0])[0]
            print(f"aglq16 {h} {k} 0.05 2.05 {value!r}")
        print("end")
    small = Model("neutron_four_layers", NEUTRON, 1.2, (3.1, 3.1, 5.0, 90.0),
                  [(False, [("FE", 0.0, 0.0, 0.0, 0.3, 1.0), ("O", 0.5, 0.5, 0.3, 0.3, 1.0)]),
                   (False, [("O", 0.0, 0.5, 0.1, 0.5, 1.0)])],
                  [[0.6, 0.4], [0.7, 0.3]],
                  [[[0.0, 0.0, 1.0], [0.5, 0.0, 1.0]], [[0.0, 0.5, 0.95], [0.25, 0.25, 1.0]]],
                  infinite=False, n=4)
    write_model(small)
    for h, k, l in points(small, rng, 20):
        print(f"point {h} {k} {l!r} {small.brute_force(h, k, l)!r}")
    print("end")


if __name__ == "__main__":
    main()
