#!/usr/bin/python3
"""The moment listing of the viewer file mno2.qst (qd2k's file for the MnO
example), the moments and their totals evaluated with numpy as in
make_moment_fixture.py and laid out as the viewer lists them: the set-up,
then for every magnetic atom, copy and lattice translation inside the box
the moment of each term, their sum and its Cartesian length (Mtot; the
cell of mno2.qst is cubic).

Writes viewer/scene/tests/data/mno2_listing.txt: the header line, then the
listing line by line.
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, ".."))
sys.path.insert(0, HERE)
from fixture_header import header  # noqa: E402
from make_moment_fixture import DATA, atom_copies, read  # noqa: E402

import numpy as np  # noqa: E402


def f(values, w=9, d=3):
    return "".join(f"{v:{w}.{d}f}" for v in values)


def main():
    lattice, ks, symm, msym, atoms, box = read(os.path.join(DATA, "mno2.qst"))
    out = [f" Magnetic lattice type : {lattice}", " ", " Magnetic k-vectors :"]
    out += [f(k, 8, 3) for k in ks]
    out += [" ", " Symmetry operations :"]
    for i, text in enumerate(symm):
        out.append(("SYMM " + text).ljust(85))
        out += [m.ljust(80) for m in msym[i]]
    out.append(" ")
    lo, hi = np.array(box[0::2]), np.array(box[1::2])
    for atom in atoms:
        species = "Mn"
        out.append("Atom : " + atom["label"].ljust(10) + species.ljust(2))
        out.append("-" * 84)
        out.append("        x        y        z        Translation    k MSYM     m(a)     m(b)     m(c)     Mtot")
        terms, copies = atom_copies(atom, lattice, ks, symm, msym)
        for p, coeffs in copies:
            out.append(f(p))
            ranges = [range(int(np.trunc(lo[a])) - 1, int(np.trunc(hi[a])) + 2) for a in range(3)]
            for tx in ranges[0]:
                for ty in ranges[1]:
                    for tz in ranges[2]:
                        tr = np.array([tx, ty, tz], dtype=float)
                        q = p + tr
                        if np.any(q < lo) or np.any(q > hi):
                            continue
                        out.append(" " * 30 + f"({tx:4d},{ty:4d},{tz:4d})".ljust(80))
                        total = np.zeros(3)
                        for cf, (k, ki, s, _, phase) in zip(coeffs, terms):
                            mj = (cf * np.exp(-2j * np.pi * (k @ tr + phase))).real
                            total += mj
                            out.append(" " * 46 + f"{ki:5d}{s:5d}" + f(mj))
                        out.append(" " * 56 + "-" * 36)
                        out.append(" " * 56 + f(total) + f([np.linalg.norm(total)]))
    with open(os.path.join(DATA, "mno2_listing.txt"), "w") as fh:
        fh.write(header("tools/viewer/make_listing_fixture.py", ["python3-numpy"]) + "\n")
        fh.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
