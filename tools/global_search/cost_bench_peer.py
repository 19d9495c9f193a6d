#!/usr/bin/python3
"""The Python peers of bench/anneal_cost_bench.cpp: one cost evaluation of a
search move on single-crystal intensities, timed here for
python3-pyobjcryst (DiffractionDataSingleCrystal: the calculated intensities
after the move, then its R factor with the fitted scale) and for
python3-cctbx (direct structure factors of the moved structure, then the
agreement with the scale from the sums).

With --serve the script prints "ready" and then answers each request line
"<control file> <intensity file> [moved atoms]" with two numbers, the
seconds of one evaluation of pyobjcryst and of cctbx (each the best of
three batches of 200 moves of the x coordinate of the first atom, or of
the first moved atoms, 1 if not given); "quit" ends it. A peer that cannot be
imported answers 0 in its place. The control file gives the cell on the
line after "!     a ", the space group on the line of "<--Space group
symbol" and one line per atom (label, type, x, y, z, B, occupancy) after
"!Atom"; the intensity file gives the wavelength on its third line and the
reflections from its fourth (h k l F2 sigma). Neutron radiation."""
import os
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from peer_common import best_of_three, quiet, read_control, serve  # noqa: E402

# Neutron scattering lengths (10^-12 cm) of the suite's table.
LENGTHS = {"Pb": 0.9405, "S": 0.2847, "O": 0.5803}
MOVES = 200


def read_intensities(path):
    lines = open(path).read().splitlines()
    wavelength = float(lines[2].split()[0])
    refl = []
    for ln in lines[3:]:
        w = ln.split()
        if len(w) < 5:
            continue
        h = tuple(int(v) for v in w[:3])
        refl.append((h, float(w[3]), float(w[4])))
    return wavelength, refl


def per_move(move):
    """Seconds of one move: the best of three batches of MOVES moves."""

    def batch():
        for m in range(MOVES):
            move(m)

    return best_of_three(batch) / MOVES


def pyobjcryst_time(control, intensities, moved):
    from pyobjcryst.atom import Atom
    from pyobjcryst.crystal import Crystal
    from pyobjcryst.diffractiondatasinglecrystal import DiffractionDataSingleCrystal
    from pyobjcryst.general import RadiationType
    from pyobjcryst.scatteringpower import ScatteringPowerAtom

    cell, group, atoms = read_control(control)
    wavelength, refl = read_intensities(intensities)
    with quiet():
        c = Crystal(*cell, group.replace(" ", ""))
        keep = []
        for label, t, xyz, b, occ in atoms:
            sp = ScatteringPowerAtom(label, t, b)
            c.AddScatteringPower(sp)
            a = Atom(xyz[0], xyz[1], xyz[2], label, sp, occ)
            c.AddScatterer(a)
            keep += [sp, a]
        d = DiffractionDataSingleCrystal(c)
        d.SetWavelength(wavelength)
        d.GetRadiation().SetRadiationType(RadiationType.RAD_NEUTRON)
        with tempfile.NamedTemporaryFile("w", suffix=".hkl", delete=False) as f:
            for (h, k, l), f2, s in refl:
                f.write("%d %d %d %.6f %.6f\n" % (h, k, l, f2, s))
            name = f.name
        try:
            d.ImportHklIobsSigma(name, len(refl), 0)
        finally:
            os.remove(name)
        moving = [c.GetScatterer(i) for i in range(moved)]
        x0 = [a.X for a in moving]

        def move(m):
            for a, x in zip(moving, x0):
                a.X = x + 0.001 * (m % 7)
            d.GetIcalc()  # the intensities of the moved structure (GetR alone keeps the last ones)
            d.GetR()

        return per_move(move)


def cctbx_time(control, intensities, moved):
    from cctbx import crystal, miller, xray
    from cctbx.array_family import flex
    from cctbx.eltbx import xray_scattering

    cell, group, atoms = read_control(control)
    _, refl = read_intensities(intensities)
    cs = crystal.symmetry(unit_cell=cell, space_group_symbol=group)
    sc = flex.xray_scatterer()
    for label, t, xyz, b, occ in atoms:
        sc.append(xray.scatterer(label=label, site=xyz, b=b, occupancy=occ, scattering_type=t))
    xs = xray.structure(crystal_symmetry=cs, scatterers=sc)
    xs.scattering_type_registry(custom_dict={k: xray_scattering.gaussian(v) for k, v in LENGTHS.items()})
    ms = miller.set(cs, flex.miller_index([h for h, _, _ in refl]), anomalous_flag=False)
    fo = flex.double([f2 for _, f2, _ in refl])
    sum_fo = flex.sum(fo)
    sites = xs.sites_frac()

    def move(m):
        s = sites.deep_copy()
        for i in range(moved):
            s[i] = (sites[i][0] + 0.001 * (m % 7), sites[i][1], sites[i][2])
        xs.set_sites_frac(s)
        fc = ms.structure_factors_from_scatterers(xs, algorithm="direct").f_calc()
        ic = flex.norm(fc.data())
        k = sum_fo / max(flex.sum(ic), 1e-30)
        flex.sum(flex.abs(fo - k * ic)) / sum_fo

    return per_move(move)


def timed(control, intensities, moved):
    out = []
    for peer in (pyobjcryst_time, cctbx_time):
        try:
            out.append(peer(control, intensities, moved))
        except Exception:  # noqa: BLE001 -- a missing peer answers 0
            out.append(0.0)
    return out


if __name__ == "__main__":
    serve(__doc__, lambda w: "%.9f %.9f" % tuple(timed(w[0], w[1], int(w[2]) if len(w) > 2 else 1)))
