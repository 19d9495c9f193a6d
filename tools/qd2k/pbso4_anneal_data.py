"""Single-crystal neutron F^2 of PbSO4 for the simulated-annealing search of
qd2k: the structure factors of cctbx (direct summation, the scattering
lengths and isotropic displacements of the annealing-cost fixture) of every
unique reflection with d >= 1 A that is not systematically absent,
observed exactly, sigma = 0.02 F2 + 0.5.

Writes examples/pbso4_anneal/:
  pbso4_anneal.int   the observations
  pbso4_anneal.pcr   the control file of the search: the eleven free
                     coordinates boxed over [0, 1) with periodic boundaries,
                     a random start, T_ini 20, Anneal 0.9, NumTemps 120,
                     NCyclM 40, NumThCyc 3, Accept 0.001, the scale factor
                     following the observations
and programs/qd2k/tests/data/pbso4_anneal_expected.txt: the known
positions ("atom label x y z") and the operators of P n m a ("op" and the
twelve numbers of the rotation rows and translation).

    /usr/bin/python3 tools/qd2k/pbso4_anneal_data.py
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, ".."))
from fixture_header import header  # noqa: E402
from pcr_text import (ATOM_HEADING, anneal_schedule, cycles_head, limits, pattern_block, phase_head,  # noqa: E402
                      space_group)

from cctbx import adptbx, crystal, miller, xray  # noqa: E402
from cctbx.array_family import flex  # noqa: E402
from cctbx.eltbx import xray_scattering  # noqa: E402

SCRIPT = "tools/qd2k/pbso4_anneal_data.py"
PACKAGES = ["python3-cctbx"]
ROOT = os.path.join(HERE, "..", "..")
OUT = os.path.join(ROOT, "examples", "pbso4_anneal")
EXPECTED = os.path.join(ROOT, "programs", "qd2k", "tests", "data", "pbso4_anneal_expected.txt")
CELL = (8.482, 5.398, 6.959, 90.0, 90.0, 90.0)
LAMBDA = 0.8
D_MIN = 1.0
LENGTHS = {"PB": 0.9405, "S": 0.2847, "O": 0.5803}
ATOMS = [("Pb", "PB", 0.1880, 0.25, 0.1670, 1.48), ("S", "S", 0.0650, 0.25, 0.6840, 0.69),
         ("O1", "O", 0.9080, 0.25, 0.5950, 1.83), ("O2", "O", 0.1940, 0.25, 0.5430, 1.65),
         ("O3", "O", 0.0810, 0.0280, 0.8090, 1.40)]


def structure():
    cs = crystal.symmetry(unit_cell=CELL, space_group_symbol="P n m a")
    sc = flex.xray_scatterer()
    for label, t, x, y, z, b in ATOMS:
        sc.append(xray.scatterer(label=label, site=(x, y, z), u=adptbx.b_as_u(b), occupancy=1.0, scattering_type=t))
    xs = xray.structure(crystal_symmetry=cs, scatterers=sc)
    xs.scattering_type_registry(custom_dict={k: xray_scattering.gaussian(v) for k, v in LENGTHS.items()})
    return xs


def calculated_f():
    """The structure factors of every unique reflection with d >= D_MIN that is
    not systematically absent."""
    xs = structure()
    ms = miller.build_set(xs.crystal_symmetry(), anomalous_flag=False, d_min=D_MIN)
    sg = xs.space_group()
    ms = ms.select(flex.bool([not sg.is_sys_absent(h) for h in ms.indices()]))
    return ms.structure_factors_from_scatterers(xs, algorithm="direct").f_calc()


def write_expected(path, script, packages):
    """The known positions ("atom label x y z") and the operators of P n m a
    ("op", the rotation rows and the translation)."""
    with open(path, "w") as fh:
        fh.write(header(script, packages) + "\n")
        for label, _, x, y, z, _ in ATOMS:
            fh.write(f"atom {label} {x} {y} {z}\n")
        for op in structure().space_group().all_ops():
            r = op.r().as_double()
            t = op.t().as_double()
            fh.write("op " + " ".join(f"{v:g}" for v in r) + " " + " ".join(f"{v:g}" for v in t) + "\n")


def main():
    os.makedirs(OUT, exist_ok=True)
    f = calculated_f()
    with open(os.path.join(OUT, "pbso4_anneal.int"), "w") as fh:
        fh.write(header(SCRIPT, PACKAGES, comment="!") + "\n")
        fh.write("(3i4,2f14.4,i4,3f8.4)\n")
        fh.write(f"{LAMBDA:8.4f} 0 0\n")
        for h, v in zip(f.indices(), f.data()):
            obs = abs(v) ** 2
            fh.write(f"{h[0]:4d}{h[1]:4d}{h[2]:4d}{obs:14.4f}{0.02 * obs + 0.5:14.4f}   1  0.0000  0.0000  0.0000\n")
    free = []  # (label, axis)
    for label, _, _, _, _, _ in ATOMS:
        free += [(label, "X"), (label, "Y"), (label, "Z")] if label == "O3" else [(label, "X"), (label, "Z")]
    number = {k: i + 1 for i, k in enumerate(free)}
    code = lambda label, axis: 10.0 * number[(label, axis)] + 1.0 if (label, axis) in number else 0.0  # noqa: E731
    lines = [
        "COMM PbSO4 single crystal: simulated annealing of the eleven free coordinates",
        header(SCRIPT, PACKAGES, comment="!"),
        "!Job Npr Nph Nba Nex Nsc Nor Dum Iwg Ilo Ias Res Ste Nre Cry Uni Cor Opt Aut",
        f"   1   0   1   0   0   0   0   0   0   0   0   0   0  {len(free):2d}   3   0   0   0   0",
        "!",
        "!Ipr Ppl Ioc Mat Pcr Ls1 Ls2 Ls3 NLI Prf Ins Rpa Sym Hkl Fou Sho Ana",
        "   0   0   1   0   1   0   0   0   0   1   0   0   0   0   0   0   0",
        *cycles_head(1, len(free)),
        *phase_head("PbSO4", 5),
        space_group(),
        ATOM_HEADING,
    ]
    for label, t, x, y, z, b in ATOMS:
        occ = 0.5 if label != "O3" else 1.0
        # The random start replaces the coordinates: the lines hold the cell centre.
        sx, sy, sz = 0.5, (y if label != "O3" else 0.5), 0.5
        lines.append(f"{label:<6} {t:<6} {sx:8.5f} {sy:8.5f} {sz:8.5f} {b:8.5f} {occ:9.5f}   0   0   0    0")
        lines.append(f"              {code(label, 'X'):8.2f} {code(label, 'Y'):8.2f} {code(label, 'Z'):8.2f}"
                     "     0.00      0.00")
    lines += pattern_block(CELL)
    lines += limits([(f"{axis}_{label}", 0.0, 1.0, 0.1, 1) for label, axis in number])
    lines += anneal_schedule()
    with open(os.path.join(OUT, "pbso4_anneal.pcr"), "w") as fh:
        fh.write("\n".join(lines) + "\n")
    write_expected(EXPECTED, SCRIPT, PACKAGES)


if __name__ == "__main__":
    main()
