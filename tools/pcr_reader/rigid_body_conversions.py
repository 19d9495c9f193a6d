#!/usr/bin/python3
"""Writes the internal coordinates and angles that the reader of rigid-body
atom lines must give for head atoms of every conversion code KIND and angle
unit DEG (refinement/pcr_reader/tests/data/rigid_body_conversions.txt),
computed with numpy in double precision.

Line layout: KIND DEG u v w theta phi chi as in the file, then KIND and DEG
after reading and u v w theta phi chi as stored."""
import os
import sys

import numpy as np

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from fixture_header import header  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "..", "refinement", "pcr_reader", "tests", "data", "rigid_body_conversions.txt")


def sph_to_cart(r, t, p):
    return np.array([r * np.sin(t) * np.cos(p), r * np.sin(t) * np.sin(p), r * np.cos(t)])


def cart_to_sph(v):
    r = np.linalg.norm(v)
    if r == 0.0:
        return np.array([0.0, 0.0, 0.0])
    return np.array([r, np.arccos(np.clip(v[2] / r, -1.0, 1.0)), np.arctan2(v[1], v[0])])


def cyl_to_cart(r, p, z):
    return np.array([r * np.cos(p), r * np.sin(p), z])


def cart_to_cyl(v):
    return np.array([np.hypot(v[0], v[1]), np.arctan2(v[1], v[0]), v[2]])


TARGET = {-1: 1, -21: 1, -10: 0, -20: 0, -2: 2, -12: 2}


def convert(kind, deg, u):
    """Slots 9-11 after the conversion of KIND, in the unit DEG asks for."""
    f = np.pi / 180.0 if deg >= 1 else 1.0  # angles of the file in this unit
    g = 180.0 / np.pi if deg >= 1 else 1.0
    u = np.array(u, dtype=float)
    if kind == -1:
        return sph_to_cart(u[0], u[1] * f, u[2] * f)
    if kind == -2:
        c = cart_to_cyl(sph_to_cart(u[0], u[1] * f, u[2] * f))
        return np.array([c[0], c[1] * g, c[2]])
    if kind == -10:
        s = cart_to_sph(u)
        return np.array([s[0], s[1] * g, s[2] * g])
    if kind == -12:
        c = cart_to_cyl(u)
        return np.array([c[0], c[1] * g, c[2]])
    if kind == -20:
        s = cart_to_sph(cyl_to_cart(u[0], u[1] * f, u[2]))
        return np.array([s[0], s[1] * g, s[2] * g])
    if kind == -21:
        return cyl_to_cart(u[0], u[1] * f, u[2])
    return u


def to_degrees_slots(kind):
    """Internal slots (0-based within 9-11) that a negative DEG turns into degrees."""
    if kind in (-20, -10, 0, 3):
        return (1, 2)
    if kind in (-12, -2, 2):
        return (1,)
    return ()


CASES = [
    (-10, 1, (0.0, 0.0, 2.0)),
    (-10, 1, (1.0, 1.0, 1.0)),
    (-10, 0, (-0.5, 1.5, -2.0)),
    (-10, -1, (0.3, -1.2, 0.7)),
    (-1, 1, (1.5, 60.0, 30.0)),
    (-1, 0, (1.5, 1.0471976, 0.5235988)),
    (-1, -1, (2.0, 0.5, -2.5)),
    (-2, 1, (1.2, 45.0, 120.0)),
    (-2, -1, (1.2, 0.8, 2.1)),
    (-12, 1, (1.0, -1.0, 0.5)),
    (-12, -1, (-2.0, -0.5, 1.5)),
    (-20, 1, (1.4, 150.0, 0.8)),
    (-20, -1, (1.4, -2.0, -0.3)),
    (-21, 1, (1.4, 210.0, 0.8)),
    (-21, 0, (0.9, 2.5, -1.1)),
    (0, -1, (1.54, 1.2, 0.3)),
    (3, -1, (1.39, 2.0944, 3.1416)),
    (2, -1, (1.1, 0.7, 0.4)),
    (1, -1, (0.5, 0.25, 0.125)),
    (-3, 1, (0.5, 0.25, 0.125)),
]

ANGLES = (0.5, 1.0, -0.25)  # theta, phi, chi of the group as in the file


def main():
    lines = [header("tools/pcr_reader/rigid_body_conversions.py", ["python3-numpy"])]
    lines.append("# KIND DEG u v w theta phi chi | KIND DEG u v w theta phi chi")
    for kind, deg, u in CASES:
        out = convert(kind, deg, u)
        ang = np.array(ANGLES, dtype=float)
        if deg < 0:
            ang = ang * 180.0 / np.pi
            for k in to_degrees_slots(kind):
                out[k] = out[k] * 180.0 / np.pi
        after_kind = TARGET.get(kind, kind)
        vals = " ".join(f"{x:.9g}" for x in (*u, *ANGLES))
        res = " ".join(f"{x:.9g}" for x in (*out, *ang))
        lines.append(f"{kind} {deg} {vals} | {after_kind} {abs(deg)} {res}")
    with open(OUT, "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
