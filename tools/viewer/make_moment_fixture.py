#!/usr/bin/python3
"""Magnetic moments of the viewer files mno2.qst (qd2k's file for the MnO
example) and helix.qst, evaluated with numpy copy by copy.

For every magnetic atom: its position reduced into the cell, the phases of
its terms referred to it; for every centring translation and operator its
copy, and the term's coefficient there, (M Re S + i M Im S) exp(-2 pi i
(k.delta + phi)) with delta the shift the reduction made; for every copy
and lattice translation t that keeps it in the box, the moment
Re(coeff exp(-2 pi i (k.t + phase))) of each term (their sum for a GROUP
atom), along the unit vectors of a, b and c.

Writes viewer/scene/tests/data/moments.txt:
    file <name>
    atom <label> <number of copies in the box>
    copy <h> <px> <py> <pz> <mx> <my> <mz> [...]   (h counts from 0)
"""
import os
import re
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from fixture_header import header  # noqa: E402

import numpy as np  # noqa: E402

DATA = os.path.join(os.path.dirname(os.path.abspath(__file__)), "../../viewer/scene/tests/data")
CENTRING = {"P": [(0, 0, 0)], "I": [(0, 0, 0), (.5, .5, .5)], "C": [(0, 0, 0), (.5, .5, 0)],
            "F": [(0, 0, 0), (0, .5, .5), (.5, 0, .5), (.5, .5, 0)]}


def operator(text, letters):
    """Rotation and translation of a text such as -x+1/2,y,z (letters xyz or uvw)."""
    parts = text.split(",")[:3]
    r, t = np.zeros((3, 3)), np.zeros(3)
    for i, part in enumerate(parts):
        for sign, body in re.findall(r"([+-]?)([^+-]+)", part.replace(" ", "")):
            s = -1.0 if sign == "-" else 1.0
            if body in letters:
                r[i, letters.index(body)] = s
            else:
                num, _, den = body.partition("/")
                t[i] += s * float(num) / (float(den) if den else 1.0)
    return r, t


def reduce(x):
    return (x + 10.0) - np.trunc(x + 10.0)


def read(path):
    lattice, ks, symm, msym, atoms, box = "P", [], [], [], [], (-0.15, 1.15) * 3
    box = [-0.15, 1.15, -0.15, 1.15, -0.15, 1.15]
    for line in open(path):
        w = line.split()
        if not w or w[0][0] in "!#":
            continue
        key = w[0].upper()
        if key == "BOX":
            box = [float(v) for v in w[1:7]]
        elif key == "LATTICE":
            lattice = w[1][-1].upper()
        elif key == "K":
            ks.append(np.array([float(v) for v in w[1:4]]))
        elif key == "SYMM":
            symm.append(w[1])
            msym.append([])
        elif key == "MSYM":
            msym[-1].append(w[1])
        elif key == "MATOM":
            atoms.append({"label": w[1], "x": np.array([float(v) for v in w[3:6]]), "group": "GROUP" in line.upper(),
                          "terms": []})
        elif key == "SKP":
            v = [float(x) for x in w[1:10]]
            atoms[-1]["terms"].append((int(v[0]), int(v[1]), np.array(v[2:5]) + 1j * np.array(v[5:8]), v[8]))
    return lattice, ks, symm, msym, atoms, box


def atom_copies(atom, lattice, ks, symm, msym):
    """The atom's terms (k vector, k index, MSYM set, coefficient, phase
    referred to the reduced position) and its copies (position, the
    coefficient of each term there), by centring translation and operator."""
    xyz = reduce(atom["x"])
    d0 = xyz - atom["x"]
    terms = [(ks[k - 1], k, s, sk, phase + ks[k - 1] @ d0) for k, s, sk, phase in atom["terms"]]
    copies = []
    for c in CENTRING[lattice]:
        for i, text in enumerate(symm):
            r, t = operator(text, "xyz")
            q = r @ xyz + t
            p = reduce(q + np.array(c))
            delta = p - q
            coeffs = []
            for k, _, s, sk, _ in terms:
                m, _ = operator(msym[i][s - 1], "uvw")
                phi = float(msym[i][s - 1].split(",")[3])
                coeffs.append((m @ sk.real + 1j * (m @ sk.imag)) * np.exp(-2j * np.pi * (k @ delta + phi)))
            copies.append((p, coeffs))
    return terms, copies


def main():
    lines = [header("tools/viewer/make_moment_fixture.py", ["python3-numpy"])]
    for name in ("mno2.qst", "helix.qst"):
        lattice, ks, symm, msym, atoms, box = read(os.path.join(DATA, name))
        lines.append(f"file {name}")
        lo, hi = np.array(box[0::2]), np.array(box[1::2])
        for atom in atoms:
            terms, copies = atom_copies(atom, lattice, ks, symm, msym)
            rows = []
            for h, (p, coeffs) in enumerate(copies):
                ranges = [range(int(np.trunc(lo[a])) - 1, int(np.trunc(hi[a])) + 2) for a in range(3)]
                for tx in ranges[0]:
                    for ty in ranges[1]:
                        for tz in ranges[2]:
                            t = np.array([tx, ty, tz], dtype=float)
                            q = p + t
                            if np.any(q < lo) or np.any(q > hi):
                                continue
                            ms = [(cf * np.exp(-2j * np.pi * (k @ t + phase))).real
                                  for cf, (k, _, _, _, phase) in zip(coeffs, terms)]
                            if atom["group"]:
                                ms = [sum(ms)]
                            rows.append(f"copy {h} " + " ".join(f"{v:.6f}" for v in q) + " " +
                                        " ".join(f"{v:.6f}" for m in ms for v in m))
            lines.append(f"atom {atom['label']} {len(rows)}")
            lines += rows
    with open(os.path.join(DATA, "moments.txt"), "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
