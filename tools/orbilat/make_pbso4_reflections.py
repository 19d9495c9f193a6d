"""Systematic absences and structure factors of the PbSO4 job, for the tests
of the job reader's generated reflection list.

Writes programs/orbilat/job/tests/data/pbso4_reflections.txt: one line per
h k l with |h|, |k|, |l| <= 4 (origin excluded):
    h k l absent |F|^2
absent is cctbx's sys_absent_flags (1 absent); |F|^2 is cctbx's neutron
structure factor (its neutron scattering lengths, isotropic B) of the job's
atoms in (1e-12 cm)^2 (cctbx's lengths are in fm), 0 for absent reflections. Neutrons, so that no anomalous terms of a
wavelength enter the comparison.

Run with /usr/bin/python3 from the source root.
"""
import os
import sys

from cctbx import crystal, miller, xray
from cctbx.array_family import flex

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from fixture_header import header  # noqa: E402

OUT = "programs/orbilat/job/tests/data/pbso4_reflections.txt"
ATOMS = [("Pb", "Pb", (0.188, 0.25, 0.167), 0.5), ("S", "S", (0.063, 0.25, 0.684), 0.5),
         ("O1", "O", (0.908, 0.25, 0.595), 0.5), ("O2", "O", (0.194, 0.25, 0.543), 0.5),
         ("O3", "O", (0.081, 0.027, 0.809), 0.5)]


def main():
    sym = crystal.symmetry(unit_cell=(8.482, 5.398, 6.959, 90, 90, 90), space_group_symbol="P n m a")
    scatterers = flex.xray_scatterer()
    for label, el, site, b in ATOMS:
        scatterers.append(xray.scatterer(label=label, site=site, b=b, scattering_type=el))
    structure = xray.structure(crystal_symmetry=sym, scatterers=scatterers)
    structure.scattering_type_registry(table="neutron")
    idx = flex.miller_index([(h, k, l) for h in range(-4, 5) for k in range(-4, 5) for l in range(-4, 5)
                             if (h, k, l) != (0, 0, 0)])
    ms = miller.set(sym, idx, anomalous_flag=True)
    absent = ms.sys_absent_flags().data()
    f = ms.structure_factors_from_scatterers(structure, algorithm="direct").f_calc().data()
    with open(OUT, "w") as out:
        out.write(header("tools/orbilat/make_pbso4_reflections.py", ["python3-cctbx"]) + "\n")
        for i, hkl in enumerate(idx):
            f2 = 0.0 if absent[i] else abs(f[i]) ** 2 / 100.0
            out.write(f"{hkl[0]} {hkl[1]} {hkl[2]} {int(absent[i])} {f2:.4f}\n")


if __name__ == "__main__":
    main()
