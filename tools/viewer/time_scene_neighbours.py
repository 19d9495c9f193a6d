#!/usr/bin/python3
"""Times gemmi's NeighborSearch beside bench/viewer_bench.cpp: the pairs
within 3.5 angstrom in a P1 supercell of nx x ny x nz conventional cells of
rock salt (8 nx ny nz atoms, a = 5.6402), the search built (populate) and
asked once per atom; the viewer's peer does the same with a CONN rule on
reloading its scene.

With --serve it prints "ready", then answers each line "nx ny nz" with
"seconds pairs": one search timed as the best of 3, and the pairs found
(each atom's neighbours, itself left out). Run alone, it prints the time for
5 x 5 x 10 cells (2000 atoms).

Run with /usr/bin/python3 (needs python3-gemmi).
"""
import sys
import timeit

import gemmi

A = 5.6402
BASE = (((0, 0, 0), "Na"), ((0, .5, .5), "Na"), ((.5, 0, .5), "Na"), ((.5, .5, 0), "Na"),
        ((.5, .5, .5), "Cl"), ((.5, 0, 0), "Cl"), ((0, .5, 0), "Cl"), ((0, 0, .5), "Cl"))


def rock_salt(nx, ny, nz):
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


def timed(nx, ny, nz, repeat):
    st = rock_salt(nx, ny, nz)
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
                nx, ny, nz = (int(v) for v in line.split())
                best, pairs = timed(nx, ny, nz, 3)
            except Exception:  # a request it cannot read gets no time
                best, pairs = 0.0, 0
            print(f"{best!r} {pairs}", flush=True)
        return
    best, pairs = timed(5, 5, 10, 5)
    print("2000 atoms %9.1f ms  %d pairs" % (best * 1e3, pairs))


if __name__ == "__main__":
    main()
