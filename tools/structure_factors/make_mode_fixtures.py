#!/usr/bin/python3
"""Writes refinement/structure_factors/tests/data/mode_cctbx.txt: squared
structure factors of structures distorted by symmetry-mode amplitudes,
computed by python3-cctbx on the positions displaced by hand
(r = r0 + sum of A(Nm) Coeff V over the records of the atom), for the
symmetry-mode kernel.

Scattering data, occupancies and the Friedel mean as in
make_sf_fixtures.py (whose tables this script reuses). The atom lines give
the reference positions; the mode and amplitude lines what displaces them.

Record layout (the structure file of make_sf_fixtures.py, plus):
  mode <Nm> <atom label> <Coeff> <Vx> <Vy> <Vz>
  amp <k> <value>

Run once from the repository root:
    /usr/bin/python3 tools/structure_factors/make_mode_fixtures.py
"""
import os
import sys

from cctbx import adptbx, crystal, miller, xray
from cctbx.array_family import flex

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from fixture_header import header  # noqa: E402
from make_sf_fixtures import scatterer_data  # noqa: E402

OUT = "refinement/structure_factors/tests/data/mode_cctbx.txt"
STOL_MAX = 0.45

# A perovskite in P n m a on its undistorted positions, moved by two
# amplitudes along directions that keep the group (Ca and O1 on 4c move in
# x and z, O2 on 8d anywhere); the second amplitude has two records on O2.
PEROVSKITE = ("perovskite_modes", "neutron", "P n m a", (5.44, 7.64, 5.38, 90, 90, 90), [
    ("Ca", "CA", 0.0, 0.25, 0.0, 0.6, 0.5),
    ("Ti", "TI", 0.0, 0.0, 0.5, 0.3, 1.0),
    ("O1", "O", 0.0, 0.25, 0.5, 0.7, 0.5),
    ("O2", "O", 0.25, 0.0, 0.75, 0.7, 1.0)],
    [(1, "Ca", 0.5, 0.04, 0.0, -0.02), (1, "O2", 0.5, 0.03, 0.02, 0.01),
     (2, "O1", 1.0, -0.05, 0.0, 0.03), (2, "O2", 0.7, 0.0, -0.02, 0.04), (2, "O2", 0.3, 0.02, 0.0, 0.0)],
    [0.8, -0.6])

# Acentric X-ray phase in P 21 21 21, one amplitude moving two atoms.
ACENTRIC = ("acentric_modes", "xray", "P 21 21 21", (5.1, 6.3, 7.4, 90, 90, 90), [
    ("Fe1", "FE+3", 0.11, 0.23, 0.37, 0.6, 1.0),
    ("Se1", "SE", 0.41, 0.07, 0.83, 0.9, 1.0),
    ("O1", "O-1", 0.71, 0.52, 0.16, 1.1, 1.0)],
    [(1, "Fe1", 1.0, 0.02, -0.01, 0.03), (1, "O1", 0.5, -0.04, 0.02, 0.0)],
    [1.3])


def main():
    out = [header("tools/structure_factors/make_mode_fixtures.py", ["python3-cctbx"])]
    for name, radiation, symbol, cell, atoms, modes, amps in (PEROVSKITE, ACENTRIC):
        cs = crystal.symmetry(unit_cell=cell, space_group_symbol=symbol)
        order_z = cs.space_group().order_z()
        sps = cs.special_position_settings()
        scatterers, registry = [], {}
        out.append("structure %s %s %s|%s" % (name, radiation, symbol, " ".join("%.9g" % v for v in cell)))
        for label, species, x, y, z, biso, occ in atoms:
            r = [x, y, z]
            for nm, atm, coeff, vx, vy, vz in modes:
                if atm == label:
                    for c, v in enumerate((vx, vy, vz)):
                        r[c] += amps[nm - 1] * coeff * v
            mult = sps.site_symmetry(tuple(r)).multiplicity()
            gauss, fp, fdp = scatterer_data(radiation, species)
            registry["T" + label] = gauss
            sc = xray.scatterer(label=label, site=tuple(r), u=adptbx.b_as_u(biso),
                                occupancy=occ * order_z / mult, scattering_type="T" + label)
            sc.fp, sc.fdp = fp, fdp
            scatterers.append(sc)
            out.append("atom %s %s %.9g %.9g %.9g %.9g %.9g 0 0 0 0 0 0" % (label, species, x, y, z, biso, occ))
        for nm, atm, coeff, vx, vy, vz in modes:
            out.append("mode %d %s %.9g %.9g %.9g %.9g" % (nm, atm, coeff, vx, vy, vz))
        for k, a in enumerate(amps):
            out.append("amp %d %.9g" % (k + 1, a))
        xs = xray.structure(special_position_settings=sps)
        xs.add_scatterers(flex.xray_scatterer(scatterers))
        xs.scattering_type_registry(custom_dict=registry)
        ms = miller.build_set(cs, anomalous_flag=False, d_min=1.0 / (2.0 * STOL_MAX))
        both = flex.miller_index(list(ms.indices()) + [tuple(-i for i in h) for h in ms.indices()])
        fc = miller.set(cs, both, anomalous_flag=True).structure_factors_from_scatterers(
            xs, algorithm="direct").f_calc().data()
        n = ms.size()
        for i, (h, d) in enumerate(zip(ms.indices(), ms.d_spacings().data())):
            f2 = (abs(fc[i]) ** 2 + abs(fc[n + i]) ** 2) / 2.0
            out.append("refl %d %d %d %.10g %.10g" % (h + (1.0 / (4.0 * d * d), f2)))
        out.append("end")
    with open(OUT, "w") as fh:
        fh.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
