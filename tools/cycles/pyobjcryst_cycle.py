#!/usr/bin/python3
"""One least-squares cycle of python3-pyobjcryst on the PbSO4 neutron pattern
of the examples, for the cycle benchmark (bench/cycles_bench.cpp).

The model is the one of examples/pbso4/pbso4.pcr: Pnma, a = 8.482, b = 5.398,
c = 6.959, the five atoms with their positions and B, neutrons of 1.909 A, a
pseudo-Voigt of the control file's U, V, W and eta, and an interpolated
background. Refined: positions, B, cell lengths, scale, widths, background
and the zero shift. With --serve the script prints "ready" and then answers
each line it reads with the seconds of one LSQ cycle (best of 3, or one
when it takes more than 5 s): a line
"cycle" on the example's pattern, a line "cycle PATH" on the pattern of the
free-format file PATH (the same model on a cut or thinned pattern, built
once per file), a line "cycle PATH CONTROL" on that pattern with the cell,
group and atoms of the control file CONTROL (a benchmark's P 1 cells): the
positions its codes fix (0) fixed, and an element's B fixed when no atom of
it has its B refined; the other positions and B refined.

    /usr/bin/python3 tools/cycles/pyobjcryst_cycle.py examples/pbso4/neutron.dat
"""
import os
import sys
import time

import numpy as np
import pyobjcryst.refinableobj as ro
from pyobjcryst.atom import Atom
from pyobjcryst.crystal import Crystal
from pyobjcryst.general import RadiationType
from pyobjcryst.lsq import LSQ
from pyobjcryst.powderpattern import PowderPattern, ReflectionProfileType
from pyobjcryst.scatteringpower import ScatteringPowerAtom

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from peer_common import quiet, read_control  # noqa: E402


def read_free_format(path):
    """The free format of the example: "Thmin Step Thmax title", then counts."""
    with open(path) as f:
        head = f.readline().split()
        counts = np.array([float(v) for line in f for v in line.split()])
    start, step, stop = (float(v) for v in head[:3])
    n = int(round((stop - start) / step)) + 1
    return start, step, counts[:n]


def read_atom_codes(path):
    """The codes of x, y, z and B of each atom of a control file written by a
    benchmark, from the line after the atom's line (0: fixed)."""
    lines = open(path).read().splitlines()
    codes, in_atoms = [], False
    for i, ln in enumerate(lines):
        if ln.startswith("!Atom"):
            in_atoms = True
        elif in_atoms and ln.startswith("!"):
            in_atoms = False
        elif in_atoms and ln[:1].isalpha():
            codes.append([float(v) for v in lines[i + 1].split()[:4]])
    return codes


def build(data, control=None):
    if control is None:
        c = Crystal(8.482, 5.398, 6.959, "Pnma")
        atoms = (("Pb", "Pb", .188, .25, .167), ("S", "S", .063, .25, .684), ("O1", "O", .908, .25, .595),
                 ("O2", "O", .194, .25, .543), ("O3", "O", .081, .027, .809))
        biso = {"Pb": 1.4, "S": 0.4, "O": 1.5}
    else:
        cell, group, read = read_control(control)
        c = Crystal(cell[0], cell[1], cell[2], group.replace(" ", ""))
        atoms = [(name, el, xyz[0], xyz[1], xyz[2]) for name, el, xyz, _, _ in read]
        biso = {el: b for _, el, _, b, _ in read}
    powers = {}
    for el, b in biso.items():
        powers[el] = ScatteringPowerAtom(el, el, b / (8 * np.pi ** 2))
        c.AddScatteringPower(powers[el])
    for name, el, x, y, z in atoms:
        c.AddScatterer(Atom(x, y, z, name, powers[el]))
    p = PowderPattern()
    p.SetWavelength(1.909)
    p.SetRadiationType(RadiationType.RAD_NEUTRON)
    start, step, y = read_free_format(data)
    p.SetPowderPatternPar(np.deg2rad(start), np.deg2rad(step), len(y))
    p.SetPowderPatternObs(y)
    bk = p.AddPowderPatternBackground()
    # The interpolation points inside the pattern, with its last abscissa.
    stop = start + step * (len(y) - 1)
    points = [(t, v) for t, v in ((10.0, 200.0), (40.0, 210.0), (80.0, 205.0), (120.0, 210.0)) if t < stop]
    points.append((156.0, 220.0) if stop > 155.0 else (stop, 210.0))
    bk.SetInterpPoints(np.deg2rad(np.array([t for t, _ in points])), np.array([v for _, v in points]))
    d = p.AddPowderPatternDiffraction(c)
    r2 = np.deg2rad(1.0) ** 2
    d.SetReflectionProfilePar(ReflectionProfileType.PROFILE_PSEUDO_VOIGT, 0.43 * r2, 0.16 * r2, -0.43 * r2,
                              0.35, 0.0)
    p.FitScaleFactorForRw()
    lsq = LSQ()
    lsq.SetRefinedObj(p, 0, True, True)
    lsq.PrepareRefParList(True)
    for t in (ro.refpartype_scatt_transl, ro.refpartype_scattpow_temperature, ro.refpartype_unitcell_length,
              ro.refpartype_scattdata_scale, ro.refpartype_scattdata_profile_width,
              ro.refpartype_scattdata_background, ro.refpartype_scattdata_corr_pos):
        lsq.SetParIsFixed(t, False)
    if control is not None:
        # What the control file fixes (the origin of P 1 held by its first
        # atom among it) is fixed here too.
        refined_b = set()
        for k, ((_, el, _, _, _), code) in enumerate(zip(atoms, read_atom_codes(control))):
            for par, value in zip("xyz", code[:3]):
                if value == 0.0:
                    lsq.SetParIsFixed(c.GetScatterer(k).GetPar(par), True)
            if code[3] != 0.0:
                refined_b.add(el)
        for el, power in powers.items():
            if el not in refined_b:
                lsq.SetParIsFixed(power.GetPar("Biso"), True)
    return c, p, lsq


def one_cycle(lsq):
    """Best of 3 cycles; a cycle of more than 5 s (the large cells) is timed
    once."""
    best = 1e9
    for _ in range(3):
        start = time.perf_counter()
        lsq.Refine(1, True, False)
        best = min(best, time.perf_counter() - start)
        if best > 5.0:
            break
    return best


def main():
    args = [a for a in sys.argv[1:] if a != "--serve"]
    root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    data = args[0] if args else os.path.join(root, "examples", "pbso4", "neutron.dat")
    with quiet():
        models = {(data, None): build(data)}
    if "--serve" in sys.argv[1:]:
        print("ready", flush=True)
        for line in sys.stdin:
            words = line.split()
            path = words[1] if len(words) > 1 else data
            control = words[2] if len(words) > 2 else None
            key = (path, control)
            with quiet():
                if key not in models:
                    models[key] = build(path, control)
                t = one_cycle(models[key][2])
            print("%.6e" % t, flush=True)
    else:
        with quiet():
            t = one_cycle(models[(data, None)][2])
        print("one LSQ cycle: %.4f s" % t)


if __name__ == "__main__":
    main()
