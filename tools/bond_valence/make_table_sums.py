#!/usr/bin/python3
"""Bond-valence sums of four oxides with the parameters of I. D. Brown's
accumulated table (the selected line of each pair of
../shared/data/bond-valence/bvparm2011sel.cif), formed with python3-numpy,
and the valenz jobs of the same structures:

  programs/valenz/tests/data/{quartz,corundum,forsterite,rutile}_table.vdf
  programs/valenz/tests/data/table_sums.txt

and the selected lines themselves, for the check of the built-in table:

  library/bond_valence/tests/data/accumulated_pairs.txt

The structures: alpha-quartz as python3-pymatgen's test structure SiO2
refines it (P 32 2 1); corundum in R -3 c (a 4.7589, c 12.991, Al 0 0
0.35216, O 0.30624 0 1/4); forsterite in P b n m (a 4.7535, b 10.1943,
c 5.9807) at room-temperature positions; rutile from the TiO2_rutile.cif of
python3-pyobjcryst that programs/valenz/tests/data holds, read by
python3-cctbx (iotbx.cif). Every job lists the operators of its group as
python3-cctbx gives them, so that no setting is left to a symbol.

Per structure the fixture holds one "pair" line per cation-anion pair (d0,
B0 and the reference of the selected line) and one "site" line per atom of
the asymmetric unit: its label, the number of counter-ions of its first
shell (those within 2.5 A; no counter-ion of any site lies within 0.25 A
of that cut-off) and their bond-valence sum sum exp((d0 - d) / B0), in
double precision, then the longest bond and the next distance.

accumulated_pairs.txt holds one line per selected line of the table whose
anion has a negative charge: cation, anion, d0, B0, the reference's id and
its place (1-based) in the table's list of references.

Run once from the repository root (QS_SHARED names the shared directory
when it is not beside the repository):
    /usr/bin/python3 tools/bond_valence/make_table_sums.py
"""
import math
import os
import re
import sys
import warnings

import numpy as np
from cctbx import sgtbx
from iotbx import cif

sys.path.insert(0, os.path.join(os.path.dirname(__file__), ".."))
from fixture_header import header  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.join(HERE, "..", "..")
OUT = os.path.join(ROOT, "programs", "valenz", "tests", "data")
SHARED = os.environ.get("QS_SHARED", os.path.join(ROOT, "..", "shared"))
TABLE = os.path.join(SHARED, "data", "bond-valence", "bvparm2011sel.cif")
SCRIPT = "tools/bond_valence/make_table_sums.py"
HEADER = header(SCRIPT, ["python3-numpy", "python3-cctbx", "python3-pymatgen"], comment="!")
# The first shell of counter-ions ends at this distance (A), and no
# counter-ion lies within MARGIN of it.
SHELL_CUTOFF = 2.5
MARGIN = 0.25


def selected_pairs():
    """{(cation, anion): (d0, b0, ref)} of the lines not commented out,
    keys as "SI+4", "O-2", in the table's order; and the ids of its
    references in their order."""
    form = re.compile(r"^([A-Z][a-z]?|NH)\s+(\d+)\s+([A-Z][a-z]?)\s+(-\d+)\s+(\S+)\s+(\S+)\s+([a-z]{1,2})\s")
    pairs, refs = {}, []
    with open(TABLE) as f:
        for line in f:
            r = re.match(r"^\s*([a-z]{1,2}) '", line)
            if r:
                refs.append(r.group(1))
            m = form.match(line)
            if m:
                cat, qc, an, qa, d0, b0, ref = m.groups()
                pairs[(cat.upper() + "+" + qc, an.upper() + qa)] = (d0, b0, ref)
    return pairs, refs


def quartz():
    from pymatgen.symmetry.analyzer import SpacegroupAnalyzer
    from pymatgen.util.testing import PymatgenTest
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")
        s = SpacegroupAnalyzer(PymatgenTest.get_structure("SiO2"), symprec=1e-3).get_refined_structure()
    sym = SpacegroupAnalyzer(s).get_symmetrized_structure()
    assert SpacegroupAnalyzer(s).get_space_group_symbol() == "P3_221"
    atoms = []
    for group in sym.equivalent_sites:
        el = group[0].specie.symbol
        atoms.append((el + "1", el, 4 if el == "Si" else -2, tuple(group[0].frac_coords)))
    assert len(atoms) == 2
    return "quartz", "P 32 2 1", s.lattice.abc + s.lattice.angles, atoms


def corundum():
    return "corundum", "R -3 c :H", (4.7589, 4.7589, 12.991, 90.0, 90.0, 120.0), [
        ("Al1", "Al", 3, (0.0, 0.0, 0.35216)), ("O1", "O", -2, (0.30624, 0.0, 0.25))]


def forsterite():
    return "forsterite", "P b n m", (4.7535, 10.1943, 5.9807, 90.0, 90.0, 90.0), [
        ("Mg1", "Mg", 2, (0.0, 0.0, 0.0)), ("Mg2", "Mg", 2, (0.99150, 0.27740, 0.25)),
        ("Si1", "Si", 4, (0.42620, 0.09400, 0.25)), ("O1", "O", -2, (0.76570, 0.09130, 0.25)),
        ("O2", "O", -2, (0.22150, 0.44740, 0.25)), ("O3", "O", -2, (0.27770, 0.16280, 0.03310))]


def rutile():
    xs = list(cif.reader(file_path=os.path.join(OUT, "TiO2_rutile.cif")).build_crystal_structures().values())[0]
    atoms = []
    for sc in xs.scatterers():
        el = "Ti" if sc.scattering_type.startswith("Ti") else "O"
        atoms.append((sc.label, el, 4 if el == "Ti" else -2, tuple(sc.site)))
    hall = xs.space_group_info().type().hall_symbol()
    return "rutile", "Hall: " + hall, xs.unit_cell().parameters(), atoms


def orthogonal(cell):
    a, b, c, al, be, ga = cell
    al, be, ga = (math.radians(x) for x in (al, be, ga))
    v = math.sqrt(1 - math.cos(al) ** 2 - math.cos(be) ** 2 - math.cos(ga) ** 2
                  + 2 * math.cos(al) * math.cos(be) * math.cos(ga))
    return np.array([[a, b * math.cos(ga), c * math.cos(be)],
                     [0, b * math.sin(ga), c * (math.cos(al) - math.cos(be) * math.cos(ga)) / math.sin(ga)],
                     [0, 0, c * v / math.sin(ga)]])


def images(group, x):
    """The distinct images of x in the cell (coordinates in 0..1)."""
    out = []
    for op in group.all_ops():
        y = np.array(op * x) % 1.0
        if not any(np.all(np.abs((y - z + 0.5) % 1.0 - 0.5) < 1e-6) for z in out):
            out.append(y)
    return out


def structure_lines(name, symbol, cell, atoms, pairs):
    group = sgtbx.space_group_info(symbol).group()
    m = orthogonal(cell)
    cells = np.array([(i, j, k) for i in range(-2, 3) for j in range(-2, 3) for k in range(-2, 3)], float)
    expanded = [(a, images(group, a[3])) for a in atoms]
    job = [HEADER, f"Title  {name}, bond-valence sums of the tabulated parameters",
           "Cell   " + " ".join(f"{v:.5f}" for v in cell)]
    job += ["Symm  " + op.as_xyz() for op in group.all_ops()]
    fixture = [f"structure {name}"]
    used = set()
    sites = []
    for (label, el, q, x), imgs in expanded:
        share = len(imgs) / group.order_z()
        job.append(f"Atom {label:<5} {el:<3} {x[0]:.6f} {x[1]:.6f} {x[2]:.6f} 0.5 {share:.6f} 0.0 {q:.1f}")
        here = m @ np.array(x)
        bonds = []
        for (_l2, el2, q2, _x2), imgs2 in expanded:
            if q2 * q > 0:
                continue
            key = (f"{el.upper()}+{q}", f"{el2.upper()}{q2}") if q > 0 else (f"{el2.upper()}+{q2}", f"{el.upper()}{q}")
            for y in imgs2:
                d = np.linalg.norm((cells + y) @ m.T - here, axis=1)
                bonds += [(float(t), key) for t in d if t > 1e-6]
        bonds.sort()
        dist = np.array([b[0] for b in bonds])
        assert not np.any(np.abs(dist - SHELL_CUTOFF) < MARGIN), (name, label)
        gap = int(np.sum(dist < SHELL_CUTOFF))
        shell = bonds[:gap]
        total = 0.0
        for d, key in shell:
            d0, b0, _ref = pairs[key]
            total += math.exp((float(d0) - d) / float(b0))
            used.add(key)
        sites.append(f"site {label} {len(shell)} {total:.6f} {dist[gap - 1]:.4f} {dist[gap]:.4f}")
    for key in sorted(used):
        d0, b0, ref = pairs[key]
        fixture.append(f"pair {key[0]} {key[1]} {d0} {b0} {ref}")
    job.append("DMAX   3.2  0.0")
    return job, fixture + sites


def main():
    pairs, refs = selected_pairs()
    listed = [header(SCRIPT, [], source="from ../shared/data/bond-valence/bvparm2011sel.cif"),
              "# <cation> <anion> <d0> <B0> <reference> <place of the reference in the table's list>"]
    for (cat, an), (d0, b0, ref) in pairs.items():
        listed.append(f"{cat} {an} {d0} {b0} {ref} {refs.index(ref) + 1}")
    with open(os.path.join(ROOT, "library", "bond_valence", "tests", "data", "accumulated_pairs.txt"), "w") as f:
        f.write("\n".join(listed) + "\n")
    fixture = [HEADER.replace("!", "#", 1),
               "# structure <name>; pair <cation> <anion> <d0> <B0> <reference>;",
               "# site <label> <bonds of the first shell> <sum> <last bond> <next distance>"]
    for make in (quartz, corundum, forsterite, rutile):
        name, symbol, cell, atoms = make()
        if symbol.startswith("Hall: "):
            symbol = "Hall: " + symbol[6:].strip()
        job, lines = structure_lines(name, symbol, cell, atoms, pairs)
        with open(os.path.join(OUT, name + "_table.vdf"), "w") as f:
            f.write("\n".join(job) + "\n")
        fixture += lines
    with open(os.path.join(OUT, "table_sums.txt"), "w") as f:
        f.write("\n".join(fixture) + "\n")
    print("wrote", OUT)


if __name__ == "__main__":
    main()
