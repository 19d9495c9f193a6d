#!/usr/bin/env python3
"""Expected values of the single-crystal geometry module: the goniometer
rotations against scipy's rotations, B matrices and cells against cctbx's
metrics, UB matrices of crystals oriented so that two reflections (or a
zone axis) meet the recording conditions, and a set of random reflections
with their bisecting angles from an independent numpy chain
Omega(omega) X(chi) Phi(phi) U B h. Writes
library/sxtal_geometry/tests/data/geometry.txt: one record a line, a
keyword and its numbers (matrices row by row):

    rotation a Phi(9) X(9) Psi(9)
    cell a b c alpha beta gamma G*(9) U(9) direct(6) reciprocal(6)
    two cell(6) wave h1(3) h2(3) omega UB(9)
    zone cell(6) wave uvw(3) h1(3) omega UB(9) axis up, UB(9) axis down
    crystal cell(6) wave UB(9)
    h h k l [2theta omega chi phi]   (bisecting angles when in reach)

    /usr/bin/python3 tools/sxtal_geometry/make_geometry.py
"""
import math
import os
import sys

import numpy as np
from cctbx import uctbx
from scipy.spatial.transform import Rotation

sys.path.insert(0, os.path.join(os.path.dirname(__file__), ".."))
from fixture_header import header  # noqa: E402

SCRIPT = "tools/sxtal_geometry/make_geometry.py"
OUT = os.path.join(os.path.dirname(__file__), "..", "..", "library", "sxtal_geometry", "tests", "data")
HEAD = header(SCRIPT, ["python3-numpy", "python3-scipy", "python3-cctbx"])
rng = np.random.default_rng(20261219)
D = math.pi / 180


def flat(m):
    """Row by row."""
    return [float(x) for x in np.asarray(m).reshape(9)]


def random_cell():
    while True:
        p = list(rng.uniform(3.0, 15.0, 3)) + list(rng.uniform(65.0, 125.0, 3))
        try:
            uc = uctbx.unit_cell(p)
        except RuntimeError:
            continue
        if uc.volume() > 0.3 * p[0] * p[1] * p[2]:
            return [round(x, 4) for x in p]


def b_matrix(params):
    """Busing-Levy B (a* along x) from cctbx's reciprocal cell."""
    uc = uctbx.unit_cell(params)
    ra, rb, rc, ral, rbe, rga = uc.reciprocal_parameters()
    c, al = params[2], params[3]
    return np.array([[ra, rb * math.cos(rga * D), rc * math.cos(rbe * D)],
                     [0, rb * math.sin(rga * D), -rc * math.sin(rbe * D) * math.cos(al * D)],
                     [0, 0, 1 / c]])


def gstar(params):
    g11, g22, g33, g12, g13, g23 = uctbx.unit_cell(params).reciprocal_metrical_matrix()
    return [[g11, g12, g13], [g12, g22, g23], [g13, g23, g33]]


def rz(a):
    return Rotation.from_euler("z", a, degrees=True).as_matrix()


def omega_m(a):
    return rz(-a)


def chi_m(a):
    return Rotation.from_euler("y", a, degrees=True).as_matrix()


def align(v, target):
    """The rotation taking the direction of v onto that of target (Rodrigues)."""
    v = v / np.linalg.norm(v)
    t = target / np.linalg.norm(target)
    axis = np.cross(v, t)
    s, c = np.linalg.norm(axis), float(np.dot(v, t))
    if s < 1e-12:
        return np.eye(3) if c > 0 else Rotation.from_rotvec(math.pi * np.array([1.0, 0, 0])).as_matrix()
    return Rotation.from_rotvec(axis / s * math.atan2(s, c)).as_matrix()


def azimuth(v):
    return math.degrees(math.atan2(v[1], v[0]))


def two_reflections():
    out = []
    while len(out) < 6:
        params = random_cell()
        b = b_matrix(params)
        wave = float(rng.uniform(0.7, 2.4))
        h1, h2 = (rng.integers(-3, 4, 3) for _ in range(2))
        if np.linalg.norm(np.cross(h1, h2)) == 0:
            continue
        s = [np.linalg.norm(b @ h) for h in (h1, h2)]
        if max(s) * wave / 2 >= 0.95 or min(s) == 0:
            continue
        theta2 = math.degrees(math.asin(wave * s[1] / 2))
        r = align(np.cross(b @ h2, b @ h1), np.array([0.0, 0, 1]))
        omega = float(rng.uniform(-150, 150))
        u = rz(omega - theta2 - azimuth(r @ b @ h2)) @ r
        out.append({"cell": params, "wave": wave, "h1": h1.tolist(), "h2": h2.tolist(), "omega": omega,
                    "ub": flat(u @ b)})
    return out


def zone_axes():
    out = []
    while len(out) < 6:
        params = random_cell()
        b = b_matrix(params)
        wave = float(rng.uniform(0.7, 2.4))
        uvw = rng.integers(-2, 3, 3)
        h1 = np.cross(uvw, rng.integers(-2, 3, 3))
        if not uvw.any() or not h1.any() or math.gcd(*[int(x) for x in h1]) != 1:
            continue
        s1 = np.linalg.norm(b @ h1)
        if s1 * wave / 2 >= 0.95:
            continue
        theta1 = math.degrees(math.asin(wave * s1 / 2))
        axis = np.linalg.inv(b).T @ uvw
        omega = float(rng.uniform(-150, 150))
        cands = []
        for up in (1.0, -1.0):
            r = align(axis, np.array([0, 0, up]))
            u = rz(omega - theta1 - azimuth(r @ b @ h1)) @ r
            cands.append(flat(u @ b))
        out.append({"cell": params, "wave": wave, "uvw": uvw.tolist(), "h1": h1.tolist(), "omega": omega,
                    "ub_up": cands[0], "ub_down": cands[1]})
    return out


def main():
    os.makedirs(OUT, exist_ok=True)
    out = {}
    angles = [float(a) for a in rng.uniform(-360, 360, 6)]
    out["rotations"] = [{"a": a, "phi": flat(rz(-a)), "chi": flat(chi_m(a)),
                         "psi": flat(Rotation.from_euler("x", a, degrees=True).as_matrix())} for a in angles]
    cells = []
    for _ in range(8):
        params = random_cell()
        uc = uctbx.unit_cell(params)
        u = Rotation.random(random_state=int(rng.integers(1 << 30))).as_matrix()
        cells.append({"cell": params, "gstar": flat(gstar(params)), "u": flat(u),
                      "dcell": list(uc.parameters()), "rcell": list(uc.reciprocal_parameters())})
    out["cells"] = cells
    out["two_reflections"] = two_reflections()
    out["zone_axes"] = zone_axes()
    # Random reflections of one crystal with their bisecting angles.
    params = [5.431, 7.12, 9.87, 88.5, 101.25, 93.0]
    u = Rotation.random(random_state=7).as_matrix()
    ub = u @ b_matrix(params)
    wave = 1.2
    hs = rng.integers(-8, 9, (10000, 3))
    # Bisecting angles of the first 1000; the chain checks take all.
    bis = []
    for h in hs[:1000]:
        z = ub @ h
        n = np.linalg.norm(z)
        if n < 1e-4 or wave * n / 2 > 1:
            bis.append(None)
            continue
        th = math.degrees(math.asin(wave * n / 2))
        phi = math.degrees(math.atan2(z[1], z[0]))
        chi = math.degrees(math.atan2(z[2], math.hypot(z[0], z[1])))
        # The setting puts z on the bisecting position.
        z4 = omega_m(th) @ chi_m(chi) @ rz(-phi) @ z
        assert np.allclose(z4, 2 * math.sin(th * D) / wave * np.array([math.cos(th * D), -math.sin(th * D), 0]))
        bis.append([round(x, 6) for x in (2 * th, th, chi, phi)])
    out["reflections"] = {"cell": params, "wave": wave, "ub": flat(ub), "h": hs.tolist(), "bisecting": bis}
    lines = [HEAD]
    num = lambda v: " ".join(repr(float(x)) for x in v)  # noqa: E731
    for r in out["rotations"]:
        lines.append("rotation %s" % num([r["a"]] + r["phi"] + r["chi"] + r["psi"]))
    for c in out["cells"]:
        lines.append("cell %s" % num(c["cell"] + c["gstar"] + c["u"] + c["dcell"] + c["rcell"]))
    for t in out["two_reflections"]:
        lines.append("two %s" % num(t["cell"] + [t["wave"]] + t["h1"] + t["h2"] + [t["omega"]] + t["ub"]))
    for z in out["zone_axes"]:
        lines.append("zone %s" % num(z["cell"] + [z["wave"]] + z["uvw"] + z["h1"] + [z["omega"]] + z["ub_up"] +
                                     z["ub_down"]))
    r = out["reflections"]
    lines.append("crystal %s" % num(r["cell"] + [r["wave"]] + r["ub"]))
    for k, h in enumerate(r["h"]):
        b = r["bisecting"][k] if k < len(r["bisecting"]) else None
        lines.append("h %d %d %d" % tuple(h) + ("" if b is None else " " + " ".join("%.6f" % x for x in b)))
    with open(os.path.join(OUT, "geometry.txt"), "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
