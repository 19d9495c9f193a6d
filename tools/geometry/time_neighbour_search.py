#!/usr/bin/python3
"""Times gemmi's NeighborSearch beside bench/neighbours_bench.cpp: all pairs
within 3.5 angstrom in a P1 supercell of n x n x n conventional cells of
rock salt (8 n^3 atoms, a = 5.6402), the search built (populate) and asked
once per atom.

Run alone, it prints the best of 5 runs for a few sizes. With --serve it is
the benchmark's peer: it prints "ready", then answers each line "n" with
"seconds pairs": one search timed as the best of 3, and the pairs found
(each atom's neighbours, itself left out).

Run with /usr/bin/python3 (needs python3-gemmi).
"""
import sys
import timeit

import gemmi

A = 5.6402
BASE = (((0, 0, 0), "Na"), ((0, .5, .5), "Na"), ((.5, 0, .5), "Na"), ((.5, .5, 0), "Na"),
        ((.5, .5, .5), "Cl"), ((.5, 0, 0), "Cl"), ((0, .5, 0), "Cl"), ((0, 0, .5), "Cl"))


def rock_salt(n, ny=None, nz=None):
    """n x n x n cells, or n x ny x nz."""
    nx, ny, nz = n, ny or n, nz or n
    st = gemmi.Structure()
    st.cell = gemmi.UnitCell(A * nx, A * ny, A * nz, 90, 90, 90)
    st.spacegroup_hm = "P 1"
    model, chain, res = gemmi.Model("1"), gemmi.Chain("A"), gemmi.Residue()
    res.name = "X"
    res.seqid = gemmi.SeqId(1, " ")
    for i in range(nx):
        for j in range(ny):
            for k in range(nz):
                for (x, y, z), el in BASE:
                    at = gemmi.Atom()
                    at.name = el
                    at.element = gemmi.Element(el)
                    at.pos = gemmi.Position((x + i) * A, (y + j) * A, (z + k) * A)
                    res.add_atom(at)
    chain.add_residue(res)
    model.add_chain(chain)
    st.add_model(model)
    return st


def timed(n, repeat, ny=None, nz=None):
    st = rock_salt(n, ny, nz)
    atoms = list(st[0][0][0])
    pairs = [0]

    def run():
        ns = gemmi.NeighborSearch(st[0], st.cell, 5).populate()
        pairs[0] = sum(len(ns.find_atoms(at.pos, "\0", radius=3.5)) - 1 for at in atoms)

    best = min(timeit.repeat(run, number=1, repeat=repeat))
    return best, pairs[0]


def main():
    if "--serve" in sys.argv[1:]:
        print("ready", flush=True)
        for line in sys.stdin:
            try:
                best, pairs = timed(int(line.strip()), 3)
            except Exception:  # a request it cannot read gets no time
                best, pairs = 0.0, 0
            print(f"{best!r} {pairs}", flush=True)
        return
    for n in (5, 7, 9, 11):
        best, pairs = timed(n, 5)
        print("%6d atoms %9.1f ms  %d pairs" % (8 * n ** 3, best * 1e3, pairs))


if __name__ == "__main__":
    main()
